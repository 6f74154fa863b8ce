// Byte strings that the format writers build, and writing one to a file.
#pragma once

#include <cstdint> // Required for: uint8_t
#include <cstdio>  // Required for: FILE, fopen(), fwrite(), fclose()
#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

using Bytes = std::vector<uint8_t>;

// Writes bytes to path, replacing the file; false when it cannot be written whole.
inline bool write_file(const std::string &path, const Bytes &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    size_t n = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0 && n == bytes.size();
}
