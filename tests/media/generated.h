// What the generated-file tests share: reading a file whole, and fresh runs of mkmedia.
#pragma once

#include <cstdlib>  // Required for: std::system
#include <fstream>  // Required for: std::ifstream
#include <iterator> // Required for: std::istreambuf_iterator
#include <string>   // Required for: std::string
#include <unistd.h> // Required for: mkdtemp

// The whole file; empty when it cannot be read.
inline std::string read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs mkmedia with options (none, or "--samples") into a new temporary folder; the folder, or
// an empty string when it could not be made or mkmedia failed.
inline std::string run_mkmedia(const std::string &options) {
    char dir[] = "/tmp/skerrow-mkmedia-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        return "";
    }
    const std::string command = std::string("'") + MKMEDIA_PATH + "' " + options + " '" + dir + "'";
    if (std::system(command.c_str()) != 0) {
        return "";
    }
    return dir;
}

// Removes a folder that run_mkmedia made; true when it is gone.
inline bool remove_run(const std::string &dir) {
    return std::system(("rm -rf '" + dir + "'").c_str()) == 0;
}
