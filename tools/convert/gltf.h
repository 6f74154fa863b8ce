// What the glTF writer's parts give each other: the images of the textures a 3DS mesh names
// (gltf_images.cpp), for the asset that gltf.cpp builds.
#pragma once

#include <cstdint> // Required for: uint8_t
#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

// A texture's image as the asset holds it.
struct GltfImage {
    std::string map_name;        // the name's last part, as the 3DS file gives it
    bool found = false;          // read beside the input, as PNG or JPEG
    std::vector<uint8_t> bytes;  // its PNG or JPEG file, when found
    const char *mime = "";       // "image/png" or "image/jpeg", when found
    std::string source_path;     // the file found
    std::string file_name;       // its name beside the asset, when found and not embedded
    bool beside_already = false; // that file is the one found: nothing to write
};

// The image the map name names beside the input file in, in any letter case: read, and made PNG
// unless it is PNG or JPEG already. Not found (or not readable as an image, *why saying so):
// found is false.
GltfImage gltf_find_image(const std::string &in, const std::string &map_name, std::string *why);

// Gives each found image a file name beside the asset in folder, each its own in any letter
// case: the found file's own name, with .png in place of its extension when it was made PNG.
// An image found in that folder already keeps its name and is not written again.
void gltf_name_images(std::vector<GltfImage> *images, const std::string &folder);
