// Test support: what a folder holds and which file a name stands for.
#pragma once

#include <algorithm>  // Required for: std::sort
#include <dirent.h>   // Required for: opendir, readdir, closedir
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
