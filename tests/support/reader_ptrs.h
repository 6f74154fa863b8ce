// Test support: the readers' meshes and maps held by pointers that free them.
#pragma once

#include <memory> // Required for: std::unique_ptr

#include "skerrow/mesh.h"
#include "skerrow/tilemap.h"

struct MeshDeleter {
    void operator()(skr_mesh *m) const {
        skr_mesh_free(m);
    }
};
struct MapDeleter {
    void operator()(skr_tilemap *m) const {
        skr_tilemap_free(m);
    }
};
using MeshPtr = std::unique_ptr<skr_mesh, MeshDeleter>;
using MapPtr = std::unique_ptr<skr_tilemap, MapDeleter>;
