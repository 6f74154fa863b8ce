// The media generator's two halves.
#pragma once

#include <string>

// Writes the twelve TGA images into dir (which must exist); false on a write failure.
bool write_images(const std::string &dir);

// Writes the XM music module to path; false on a write failure.
bool write_music(const std::string &path);
