// The FMP reader's chunk and value readers, for the reader itself and its tests.
#pragma once

#include <cstdint>

#include "tilemap/tilemap.h"

// Chunk readers run by tilemap_parse on one chunk's data; 0, or -1 with tile_map.error set.
int tilemap_read_header(const uint8_t *data, uint32_t length);
int tilemap_read_palette(const uint8_t *data, uint32_t length);
int tilemap_read_blocks(const uint8_t *data, uint32_t length);
int tilemap_read_anims(const uint8_t *data, uint32_t length);
int tilemap_read_graphics(const uint8_t *data, uint32_t length);
int tilemap_read_layer(const uint8_t *data, uint32_t length, int layer);

// Four bytes, most significant first.
uint32_t tilemap_be32(const uint8_t *p);
// Two bytes in the map's byte order (tile_map.little_endian), 0..65535.
uint32_t tilemap_u16(const uint8_t *p);
// Four bytes in the map's byte order.
uint32_t tilemap_u32(const uint8_t *p);
