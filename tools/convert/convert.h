// What the converter's parts share: a conversion's files and notes, and the text of its outputs.
#pragma once

#include <cstddef> // Required for: size_t
#include <cstdint> // Required for: uint8_t
#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

// One file a conversion makes, whole in memory.
struct ConvertedFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

// What a conversion made: its files, in the order they are to be put in place (the file the
// command line named last), and one line for each kind of thing it could not carry over; or why
// it could not convert at all.
struct Conversion {
    std::vector<ConvertedFile> files;
    std::vector<std::string> notes;
    std::string error; // empty when the conversion succeeded
};

// Reads the FMP map at in and makes the TMX map tmx_path with its tileset image png_path (in the
// same folder, named in the TMX by its last part). False with out->error set when the reader
// refuses the map or TMX cannot hold it.
bool convert_map(const char *in, const std::string &tmx_path, const std::string &png_path,
                 Conversion *out);

// Where and how a glTF asset is written.
struct MeshOutput {
    std::string path;         // the asset's own file
    bool binary = true;       // .glb, else .gltf
    bool embed = true;        // the textures' images inside the asset, else files beside it
    std::string image_folder; // where those files go: the asset's own folder
};

// Reads the 3DS mesh at in and makes one glTF 2.0 asset: binary (.glb), or JSON with its buffer
// inside as a data URI, and the images of its textures inside it or beside it (before it in
// out->files). False with out->error set when the reader refuses the file, a position or mapping
// pair is not a finite number, or no object has vertices and faces.
bool convert_mesh(const char *in, const MeshOutput &output, Conversion *out);

// The bytes as UTF-8 text: as they are when they are UTF-8 already, else each byte taken as the
// Latin-1 character of its value (as names in old files were written).
std::string convert_utf8(const char *bytes, size_t length);

// True when text is UTF-8 without control characters, which XML and file names share.
bool convert_is_plain_utf8(const std::string &text);

// Appends text to out as XML attribute text (UTF-8 without control characters).
void convert_append_xml(std::string *out, const std::string &text);

// Appends UTF-8 text to out as a quoted JSON string.
void convert_append_json(std::string *out, const std::string &text);

// UTF-8 text as a URI reference of one path segment: every byte but letters, digits and "-._~"
// percent-encoded.
std::string convert_uri(const std::string &text);

// The shortest decimal that reads back as exactly value (a finite number).
std::string convert_number(double value);

// The last part of a path.
std::string convert_base_name(const std::string &path);
