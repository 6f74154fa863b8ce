// FMP to TMX: a tile map as Tiled's orthogonal map, its graphics as one tileset image.

#include "tools/convert/convert.h"

#include "skerrow/tilemap.h"

#include <algorithm>         // Required for: std::max, std::min
#include <cstring>           // Required for: std::memcpy
#include <memory>            // Required for: std::unique_ptr
#include <stb_image_write.h> // Required for: stbi_write_png_to_func

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// Tiles per row of the tileset image.
static constexpr int TILESET_COLUMNS = 16;
// TMX's flip bits of a gid, for the blocks' flip flags.
static constexpr uint32_t GID_FLIP_H = 0x80000000u;
static constexpr uint32_t GID_FLIP_V = 0x40000000u;
// The viewers step the animations 10 times a second.
static constexpr int TICK_MS = 100;
// Frames (of animated tiles) the TMX may hold: far beyond real maps, short of a file that a
// map of a few kilobytes, whose animations all span a long frame list, would make enormous.
static constexpr long MAX_TILED_FRAMES = 1000000;
// The tileset image's pixels, in bytes: as many as the map's graphics take twice over (which
// leaves room for the last row's blank tiles), or this many for a map of few or no graphics...
static constexpr long long MIN_IMAGE_BYTES_LIMIT = 64LL << 20;
// ... and never more than the PNG writer can take.
static constexpr long long MAX_IMAGE_BYTES = 1LL << 30;
// The tile layers of each group, as Tiled's own maps name them, the same in every group: the
// flat drawing's two levels, then the cells' blocks.
static const char *const LAYER_NAMES[3] = {"base", "overlay", "blocks"};

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// How Tiled shows one animation, from its restart.
struct TiledAnim {
    std::vector<int> frames; // frame_list indices in the order shown, each for duration_ms
    int duration_ms = TICK_MS;
    bool carried = true; // false: Tiled shows the current frame only
    uint32_t flips = 0;  // gid flip bits, those of the first frame's block
    bool flips_differ = false;
};

// The map being converted and how its parts become tiles.
struct TmxPlan {
    skr_tilemap *map = nullptr;
    std::vector<skr_anim> original; // the animations as the file holds them
    std::vector<TiledAnim> anims;
    int graphics = 0;   // graphics the map holds
    bool empty = false; // a transparent tile after the last graphic is needed
    // The block records lie 0 bytes apart: every one is the bytes of record 0, written once.
    bool records_shared = false;
    int slots = 0; // tiles of the tileset image
    int columns = 0, rows = 0;
    uint32_t first_graphics = 1, first_blocks = 0, first_anims = 0;
};

struct MapDeleter {
    void operator()(skr_tilemap *map) const {
        skr_tilemap_free(map);
    }
};

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static const char *mode_name(int mode) {
    switch (mode) {
        case SKR_ANIM_LIST_END:
            return "list end";
        case SKR_ANIM_STILL:
            return "still";
        case SKR_ANIM_LOOP_FORWARD:
            return "loop forward";
        case SKR_ANIM_LOOP_BACKWARD:
            return "loop backward";
        case SKR_ANIM_ONCE:
            return "run once";
        case SKR_ANIM_ONCE_HOLD:
            return "run once and hold";
        case SKR_ANIM_PINGPONG_UP:
            return "bounce from the first frame";
        case SKR_ANIM_PINGPONG_DOWN:
            return "bounce from the last frame";
        case SKR_ANIM_PINGPONG_DOWN_RETURNING:
            return "bounce from the last frame, returning";
        case SKR_ANIM_PINGPONG_UP_RETURNING:
            return "bounce from the first frame, returning";
        case SKR_ANIM_ONCE_DONE:
            return "run once, finished";
        default:
            return "unknown";
    }
}

static bool held(const TmxPlan &plan, int graphic) {
    return skr_tilemap_graphic(plan.map, graphic) != nullptr;
}

// The block animation a shows on frame_list index frame, as the reader resolves it; null for
// none.
static const skr_block *block_on_frame(const TmxPlan &plan, int a, int frame) {
    skr_anim &anim = plan.map->anims[a];
    const int32_t current = anim.current;
    anim.current = frame;
    const skr_block *block = skr_tilemap_block_of(plan.map, -(a + 1));
    anim.current = current;
    return block;
}

static uint32_t flips_of(const skr_block *block) {
    uint32_t flips = 0;
    if (block != nullptr && (block->flags & SKR_BLOCK_FLIP_H) != 0) {
        flips |= GID_FLIP_H;
    }
    if (block != nullptr && (block->flags & SKR_BLOCK_FLIP_V) != 0) {
        flips |= GID_FLIP_V;
    }
    return flips;
}

// The frames Tiled shows for animation a, from where a restart puts it (restarted): the tile map
// steps an animation 10 times a second and changes its frame every delay + 1 steps; loops run
// through their frames forwards or backwards, bounces there and back without showing an end
// frame twice in a row. Tiled loops every animation, so one that runs once keeps its current
// frame (from the file); one that never changes frame shows where a restart puts it.
static TiledAnim tiled_anim(const TmxPlan &plan, int a, const skr_anim &restarted) {
    const skr_anim &file = plan.original[static_cast<size_t>(a)];
    TiledAnim t;
    t.duration_ms = (restarted.delay + 1) * TICK_MS;
    const int first = restarted.first, end = restarted.end;
    const bool runs_once = file.mode == SKR_ANIM_ONCE || file.mode == SKR_ANIM_ONCE_HOLD ||
                           file.mode == SKR_ANIM_ONCE_DONE;
    const bool moves =
        restarted.mode == SKR_ANIM_LOOP_FORWARD || restarted.mode == SKR_ANIM_LOOP_BACKWARD ||
        restarted.mode == SKR_ANIM_PINGPONG_UP || restarted.mode == SKR_ANIM_PINGPONG_DOWN;
    if (runs_once || (moves && first > end)) {
        // first past end runs off the frame list: no loop either.
        t.carried = false;
        t.frames.push_back(file.current);
    } else if (!moves || first == end) {
        t.frames.push_back(restarted.current);
    } else if (restarted.mode == SKR_ANIM_LOOP_FORWARD) {
        for (int f = first; f < end; f++) {
            t.frames.push_back(f);
        }
    } else if (restarted.mode == SKR_ANIM_LOOP_BACKWARD) {
        for (int f = end - 1; f >= first; f--) {
            t.frames.push_back(f);
        }
    } else if (restarted.mode == SKR_ANIM_PINGPONG_UP) {
        for (int f = first; f < end; f++) {
            t.frames.push_back(f);
        }
        for (int f = end - 2; f > first; f--) {
            t.frames.push_back(f);
        }
    } else {
        for (int f = end - 1; f >= first; f--) {
            t.frames.push_back(f);
        }
        for (int f = first + 1; f < end - 1; f++) {
            t.frames.push_back(f);
        }
    }
    // A Tiled cell flips all its frames alike.
    t.flips = flips_of(block_on_frame(plan, a, t.frames[0]));
    for (const int f : t.frames) {
        const skr_block *block = block_on_frame(plan, a, f);
        if (block != nullptr && flips_of(block) != t.flips) {
            t.flips_differ = true;
        }
    }
    return t;
}

// The tile of the blocks tileset that holds block record b.
static uint32_t block_tile(const TmxPlan &plan, int32_t b) {
    return plan.first_blocks + static_cast<uint32_t>(plan.records_shared ? 0 : b);
}

// The tile of the tileset image that shows a block's graphic at a level (0 base, 1 overlay); the
// transparent one after the last graphic when the map holds no such graphic.
static int graphic_tile(TmxPlan *plan, const skr_block *block, int level) {
    if (block != nullptr && held(*plan, block->graphic[level])) {
        return block->graphic[level];
    }
    plan->empty = true;
    return plan->graphics;
}

// Works out the animations and the tilesets. False with error set when the map's animations
// would need more frames than a TMX should hold.
static bool plan_tiles(TmxPlan *plan, std::string *error) {
    skr_tilemap *map = plan->map;
    plan->graphics = map->graphics != nullptr ? map->graphic_count : 0;
    plan->records_shared =
        map->blocks != nullptr && map->block_count > 1 && map->block_record_size == 0;
    for (int a = 0; a < map->anim_count; a++) {
        plan->original.push_back(map->anims[a]);
    }
    skr_tilemap_restart_anims(map);
    long frames = 0;
    for (int a = 0; a < map->anim_count; a++) {
        plan->anims.push_back(tiled_anim(*plan, a, map->anims[a]));
        frames += 2 * static_cast<long>(plan->anims.back().frames.size());
        if (frames > MAX_TILED_FRAMES) {
            *error = "its animations would need more than " + std::to_string(MAX_TILED_FRAMES) +
                     " frames in Tiled";
            return false;
        }
    }
    // Whether a tile must show nothing, which needs a transparent tile of the image.
    for (int b = 0; b < map->block_count && map->blocks != nullptr; b++) {
        graphic_tile(plan, &map->blocks[b], 0);
    }
    for (int a = 0; a < map->anim_count; a++) {
        for (const int f : plan->anims[static_cast<size_t>(a)].frames) {
            for (int level = 0; level < 2; level++) {
                graphic_tile(plan, block_on_frame(*plan, a, f), level);
            }
        }
    }
    plan->slots = std::max(plan->graphics + (plan->empty ? 1 : 0), 1);
    plan->columns = std::min(plan->slots, TILESET_COLUMNS);
    plan->rows = (plan->slots + plan->columns - 1) / plan->columns;
    const uint32_t image_tiles = static_cast<uint32_t>(plan->columns * plan->rows);
    const uint32_t block_tiles =
        static_cast<uint32_t>(map->blocks != nullptr ? map->block_count : 0);
    // Each tileset's gids run as far as its image's tiles or its own tiles reach.
    plan->first_blocks = plan->first_graphics + image_tiles;
    plan->first_anims = plan->first_blocks + std::max(image_tiles, block_tiles);
    return true;
}

// The tileset image: every graphic in graphic order, TILESET_COLUMNS to a row, transparent
// around them. False with error set when it would be too large.
static bool tileset_image(const TmxPlan &plan, std::vector<uint8_t> *png, std::string *error) {
    const skr_tilemap *map = plan.map;
    const long long width = static_cast<long long>(plan.columns) * map->block_width;
    const long long height = static_cast<long long>(plan.rows) * map->block_height;
    const long long graphic_bytes =
        static_cast<long long>(map->block_width) * map->block_height * 4;
    const long long limit = std::min(
        std::max(2 * graphic_bytes * plan.graphics, MIN_IMAGE_BYTES_LIMIT), MAX_IMAGE_BYTES);
    if (width * height * 4 > limit) {
        *error = "its tileset image would be " + std::to_string(width) + " x " +
                 std::to_string(height) + " pixels, more than its graphics can fill";
        return false;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0);
    const size_t graphic_row = static_cast<size_t>(map->block_width) * 4;
    for (int g = 0; g < plan.graphics; g++) {
        const uint8_t *from = skr_tilemap_graphic(map, g);
        const size_t x = static_cast<size_t>(g % plan.columns) * graphic_row;
        const size_t y =
            static_cast<size_t>(g / plan.columns) * static_cast<size_t>(map->block_height);
        for (int row = 0; row < map->block_height; row++) {
            std::memcpy(
                &pixels[(y + static_cast<size_t>(row)) * static_cast<size_t>(width) * 4 + x],
                from + static_cast<size_t>(row) * graphic_row, graphic_row);
        }
    }
    auto append = [](void *context, void *data, int size) {
        std::vector<uint8_t> *bytes = static_cast<std::vector<uint8_t> *>(context);
        const uint8_t *p = static_cast<const uint8_t *>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    if (stbi_write_png_to_func(append, png, static_cast<int>(width), static_cast<int>(height), 4,
                               pixels.data(), static_cast<int>(width * 4)) == 0) {
        // The encoder fails only when its memory runs out.
        *error = "out of memory for its tileset image";
        return false;
    }
    return true;
}

static void property(std::string *x, const char *indent, const char *name, const char *type,
                     const std::string &value) {
    *x += indent;
    *x += "<property name=\"";
    *x += name;
    *x += "\"";
    if (type != nullptr) {
        *x += " type=\"";
        *x += type;
        *x += "\"";
    }
    *x += " value=\"";
    convert_append_xml(x, value);
    *x += "\"/>\n";
}

static void int_property(std::string *x, const char *indent, const char *name, long long value) {
    property(x, indent, name, "int", std::to_string(value));
}

static void bool_property(std::string *x, const char *indent, const char *name, bool value) {
    property(x, indent, name, "bool", value ? "true" : "false");
}

// The header's values, the palette and the frame list: what the tiles do not hold.
static void map_properties(const skr_tilemap *map, std::string *x) {
    const char *in = "  ";
    *x += " <properties>\n";
    bool_property(x, in, "little_endian", map->little_endian != 0);
    int_property(x, in, "block_depth", map->block_depth);
    int_property(x, in, "block_record_size", map->block_record_size);
    int_property(x, in, "block_count", map->block_count);
    int_property(x, in, "graphic_count", map->graphic_count);
    int_property(x, in, "anim_count", map->anim_count);
    std::string frames;
    for (int i = 0; i < map->frame_count; i++) {
        frames += (i > 0 ? "," : "") + std::to_string(map->frame_list[i]);
    }
    property(x, in, "frame_list", nullptr, frames);
    if (map->palette != nullptr) {
        static const char HEX[] = "0123456789abcdef";
        std::string palette;
        for (size_t i = 0; i < map->palette_size; i++) {
            palette += HEX[map->palette[i] >> 4];
            palette += HEX[map->palette[i] & 15];
        }
        property(x, in, "palette", nullptr, palette);
    }
    *x += " </properties>\n";
}

static void tileset_head(const TmxPlan &plan, const char *name, uint32_t first_gid,
                         const std::string &image, std::string *x) {
    const skr_tilemap *map = plan.map;
    const std::string w = std::to_string(map->block_width), h = std::to_string(map->block_height);
    *x += " <tileset firstgid=\"" + std::to_string(first_gid) + "\" name=\"" + name +
          "\" tilewidth=\"" + w + "\" tileheight=\"" + h + "\" tilecount=\"" +
          std::to_string(plan.columns * plan.rows) + "\" columns=\"" +
          std::to_string(plan.columns) + "\">\n";
    *x += "  <image source=\"";
    convert_append_xml(x, image);
    *x += "\" width=\"" + std::to_string(plan.columns * map->block_width) + "\" height=\"" +
          std::to_string(plan.rows * map->block_height) + "\"/>\n";
}

// One tile per block record, each showing its base graphic (a one-frame animation of it, as the
// tile's own place in the image is another graphic's) with the record's values.
static void blocks_tileset(TmxPlan *plan, const std::string &image, std::string *x) {
    const skr_tilemap *map = plan->map;
    tileset_head(*plan, "blocks", plan->first_blocks, image, x);
    const int records = plan->records_shared ? 1 : map->block_count;
    for (int b = 0; b < records && map->blocks != nullptr; b++) {
        const skr_block &block = map->blocks[b];
        const char *in = "    ";
        *x += "  <tile id=\"" + std::to_string(b) + "\">\n   <properties>\n";
        int_property(x, in, "flags", block.flags);
        bool_property(x, in, "raised", (block.flags & SKR_BLOCK_RAISED) != 0);
        bool_property(x, in, "flip_h", (block.flags & SKR_BLOCK_FLIP_H) != 0);
        bool_property(x, in, "flip_v", (block.flags & SKR_BLOCK_FLIP_V) != 0);
        static const char *const GRAPHICS[4] = {"graphic0", "graphic1", "graphic2", "graphic3"};
        for (int k = 0; k < 4; k++) {
            int_property(x, in, GRAPHICS[k], block.graphic[k]);
        }
        int_property(x, in, "extra1", block.extra1);
        int_property(x, in, "extra2", block.extra2);
        int_property(x, in, "extra3", block.extra3);
        int_property(x, in, "extra4", block.extra4);
        int_property(x, in, "extra5", block.extra5);
        int_property(x, in, "extra6", block.extra6);
        int_property(x, in, "extra7", block.extra7);
        *x += "   </properties>\n   <animation>\n    <frame tileid=\"" +
              std::to_string(graphic_tile(plan, &block, 0)) + "\" duration=\"" +
              std::to_string(TICK_MS) + "\"/>\n   </animation>\n  </tile>\n";
    }
    *x += " </tileset>\n";
}

// Two tiles per animation, its base graphics (tile 2a) and its overlay graphics (tile 2a + 1),
// each with the animation's values as the file holds them.
static void anims_tileset(TmxPlan *plan, const std::string &image, std::string *x) {
    const skr_tilemap *map = plan->map;
    tileset_head(*plan, "animations", plan->first_anims, image, x);
    for (int a = 0; a < map->anim_count; a++) {
        const skr_anim &file = plan->original[static_cast<size_t>(a)];
        const TiledAnim &t = plan->anims[static_cast<size_t>(a)];
        for (int level = 0; level < 2; level++) {
            const char *in = "    ";
            *x += "  <tile id=\"" + std::to_string(2 * a + level) + "\">\n   <properties>\n";
            int_property(x, in, "animation", a);
            property(x, in, "level", nullptr, LAYER_NAMES[level]);
            int_property(x, in, "mode", file.mode);
            property(x, in, "mode_name", nullptr, mode_name(file.mode));
            int_property(x, in, "delay", file.delay);
            int_property(x, in, "countdown", file.countdown);
            int_property(x, in, "extra", file.extra);
            int_property(x, in, "current", file.current);
            int_property(x, in, "first", file.first);
            int_property(x, in, "end", file.end);
            if (!t.carried) {
                property(x, in, "not_carried", nullptr,
                         "Tiled loops every animation: this tile shows the current frame only");
            }
            *x += "   </properties>\n   <animation>\n";
            for (const int f : t.frames) {
                *x += "    <frame tileid=\"" +
                      std::to_string(graphic_tile(plan, block_on_frame(*plan, a, f), level)) +
                      "\" duration=\"" + std::to_string(t.duration_ms) + "\"/>\n";
            }
            *x += "   </animation>\n  </tile>\n";
        }
    }
    *x += " </tileset>\n";
}

// A cell's gids in a group's three tile layers (base, overlay, blocks), 0 for none; false when
// the cell names no block or animation the map holds.
static bool cell_gids(const TmxPlan &plan, int32_t value, uint32_t gids[3]) {
    const skr_tilemap *map = plan.map;
    gids[0] = gids[1] = gids[2] = 0;
    if (value < 0) {
        const int a = -(value + 1);
        if (a >= map->anim_count) {
            return false;
        }
        const uint32_t tile = plan.first_anims + 2u * static_cast<uint32_t>(a);
        const uint32_t flips = plan.anims[static_cast<size_t>(a)].flips;
        gids[0] = tile | flips;
        gids[1] = (tile + 1) | flips;
        gids[2] = tile;
        return true;
    }
    const skr_block *block = skr_tilemap_block_of(map, value);
    if (block == nullptr) {
        return false;
    }
    for (int level = 0; level < 2; level++) {
        if (held(plan, block->graphic[level])) {
            gids[level] = (plan.first_graphics + static_cast<uint32_t>(block->graphic[level])) |
                          flips_of(block);
        }
    }
    gids[2] = block_tile(plan, value);
    return true;
}

// Every layer of the map as a group of its three tile layers; counts the cells that name
// nothing the map holds.
static void layer_groups(const TmxPlan &plan, std::string *x, int *next_id, long *dangling) {
    const skr_tilemap *map = plan.map;
    const std::string w = std::to_string(map->map_width), h = std::to_string(map->map_height);
    const size_t cells = static_cast<size_t>(map->map_width) * static_cast<size_t>(map->map_height);
    for (int n = 0; n < SKR_TILEMAP_LAYERS; n++) {
        if (map->layers[n] == nullptr) {
            continue;
        }
        std::vector<uint32_t> gids[3];
        for (auto &level : gids) {
            level.reserve(cells);
        }
        for (int y = 0; y < map->map_height; y++) {
            for (int cx = 0; cx < map->map_width; cx++) {
                uint32_t cell[3];
                if (!cell_gids(plan, skr_tilemap_cell(map, n, cx, y), cell)) {
                    (*dangling)++;
                }
                for (int k = 0; k < 3; k++) {
                    gids[k].push_back(cell[k]);
                }
            }
        }
        const std::string group = "layer " + std::to_string(n);
        *x += " <group id=\"" + std::to_string((*next_id)++) + "\" name=\"" + group + "\">\n";
        for (int k = 0; k < 3; k++) {
            *x += "  <layer id=\"" + std::to_string((*next_id)++) + "\" name=\"" + LAYER_NAMES[k] +
                  "\" width=\"" + w + "\" height=\"" + h + "\"" + (k == 2 ? " visible=\"0\"" : "") +
                  ">\n   <data encoding=\"csv\">\n";
            for (size_t i = 0; i < cells; i++) {
                *x += std::to_string(gids[k][i]);
                if (i + 1 < cells) {
                    *x += (i + 1) % static_cast<size_t>(map->map_width) == 0 ? ",\n" : ",";
                }
            }
            *x += "\n   </data>\n  </layer>\n";
        }
        *x += " </group>\n";
    }
}

// What the TMX cannot carry over, one line each.
static void notes(const TmxPlan &plan, long dangling, std::vector<std::string> *out) {
    std::string once, flips;
    for (size_t a = 0; a < plan.anims.size(); a++) {
        if (!plan.anims[a].carried) {
            once += (once.empty() ? "" : ", ") + std::to_string(a) + " (" +
                    mode_name(plan.original[a].mode) + ")";
        }
        if (plan.anims[a].flips_differ) {
            flips += (flips.empty() ? "" : ", ") + std::to_string(a);
        }
    }
    if (!once.empty()) {
        out->push_back("animations " + once +
                       " keep their current frame: Tiled loops every animation");
    }
    if (!flips.empty()) {
        out->push_back("animations " + flips +
                       " flip their frames differently: their cells take the first frame's flips");
    }
    if (dangling > 0) {
        out->push_back(std::to_string(dangling) +
                       " cells name a block or animation the map does not hold: they are empty");
    }
    if (plan.records_shared) {
        out->push_back("block records 1 to " + std::to_string(plan.map->block_count - 1) +
                       " lie 0 bytes apart, each the bytes of record 0: only record 0's tile is "
                       "written, and their cells name it");
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool convert_map(const char *in, const std::string &tmx_path, const std::string &png_path,
                 Conversion *out) {
    skr_error error;
    std::unique_ptr<skr_tilemap, MapDeleter> map(skr_tilemap_load(in, &error));
    if (map == nullptr) {
        out->error = error.message;
        return false;
    }
    if (map->block_width < 1 || map->block_height < 1) {
        out->error = "its blocks are " + std::to_string(map->block_width) + " x " +
                     std::to_string(map->block_height) + " pixels: a tile needs at least 1 x 1";
        return false;
    }
    const std::string name = convert_base_name(png_path);
    // TMX names the image by its file name, which XML must be able to hold.
    if (!convert_is_plain_utf8(name)) {
        out->error = "the tileset image's name " + name + " cannot stand in a TMX file";
        return false;
    }
    // Tiled takes a reference with a colon before any slash ("level:1.png") for a URL of that
    // scheme; "./" keeps it a file beside the map.
    const std::string image = name.find(':') != std::string::npos ? "./" + name : name;
    TmxPlan plan;
    plan.map = map.get();
    ConvertedFile png{png_path, {}};
    if (!plan_tiles(&plan, &out->error) || !tileset_image(plan, &png.bytes, &out->error)) {
        return false;
    }

    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
         std::to_string(map->map_width) + "\" height=\"" + std::to_string(map->map_height) +
         "\" tilewidth=\"" + std::to_string(map->block_width) + "\" tileheight=\"" +
         std::to_string(map->block_height) + "\" infinite=\"0\" nextlayerid=\"";
    const size_t next_layer_at = x.size();
    x += "\" nextobjectid=\"1\">\n";
    map_properties(map.get(), &x);
    tileset_head(plan, "graphics", plan.first_graphics, image, &x);
    x += " </tileset>\n";
    blocks_tileset(&plan, image, &x);
    anims_tileset(&plan, image, &x);
    int next_id = 1;
    long dangling = 0;
    layer_groups(plan, &x, &next_id, &dangling);
    x += "</map>\n";
    x.insert(next_layer_at, std::to_string(next_id));

    notes(plan, dangling, &out->notes);
    out->files.push_back(std::move(png));
    out->files.push_back({tmx_path, std::vector<uint8_t>(x.begin(), x.end())});
    return true;
}
