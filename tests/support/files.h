// Test support: what a folder holds, which file a name stands for, and whole files as text.
#pragma once

#include <algorithm>  // Required for: std::sort
#include <dirent.h>   // Required for: opendir, readdir, closedir
#include <fstream>    // Required for: std::ifstream, std::ofstream
#include <sstream>    // Required for: std::stringstream
#include <string>     // Required for: std::string
#include <sys/stat.h> // Required for: stat
#include <vector>     // Required for: std::vector

// The names in folder, "." and ".." left out, sorted; none when it cannot be read.
inline std::vector<std::string> names_in(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The inode path names, following links; 0 when there is none.
inline ino_t inode_of(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The file's bytes; empty when it cannot be read.
inline std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file with text.
inline void write_text(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}
