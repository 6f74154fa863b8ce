// Reads a 3DS mesh and an FMP tile map with Skerrow's readers and says what they hold.
#include <stdio.h>

#include <skerrow/mesh.h>
#include <skerrow/tilemap.h>

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s MESH.3ds MAP.fmp\n", argv[0]);
        return 2;
    }
    skr_error error;
    skr_mesh *mesh = skr_mesh_load(argv[1], &error);
    // Skipping the map after a failed mesh load keeps error describing that first failure, and
    // leaves map NULL so one branch handles both.
    skr_tilemap *map = mesh != NULL ? skr_tilemap_load(argv[2], &error) : NULL;
    if (map == NULL) {
        // A NULL mesh picks argv[1]; otherwise the map failed and argv[2] is named.
        fprintf(stderr, "%s: %s\n", argv[mesh == NULL ? 1 : 2], error.message);
        skr_mesh_free(mesh);
        return 1;
    }
    for (size_t i = 0; i < mesh->object_count; i++) {
        const skr_mesh_object *o = &mesh->objects[i];
        printf("object %s: %zu vertices, %zu faces\n", o->name, o->vertex_count, o->face_count);
    }
    printf("map: %d x %d cells, %d blocks, %d animations\n", map->map_width, map->map_height,
           map->block_count, map->anim_count);
    // The names printed above belong to the mesh, so it must outlive the loop.
    skr_mesh_free(mesh);
    skr_tilemap_free(map);
    return 0;
}
