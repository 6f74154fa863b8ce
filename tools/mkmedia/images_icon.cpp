// The program's icon: a planet in its capture ring with the satellite on the ring.

#include "tools/mkmedia/mkmedia.h"
#include "tools/mkmedia/paint.h"

#include <algorithm>         // Required for: std::max, std::min
#include <cmath>             // Required for: std::sqrt, std::fabs, std::cos, std::sin
#include <stb_image_write.h> // Required for: stbi_write_png
#include <vector>            // Required for: std::vector

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// The picture in icon units, 0..1 across, y downwards. The ring clears the planet and the edges
// with room for its outline; the satellite sits on the ring up and to the right.
static constexpr V2 PLANET_CENTRE = {0.46f, 0.54f};
static constexpr float PLANET_RADIUS = 0.26f;
static constexpr float RING_RADIUS = 0.38f;
static constexpr float SATELLITE_ANGLE = 0.70f; // radians above the ring's right-hand point

// Lines never thinner than these many pixels, so the 16 x 16 icon still shows the ring.
static constexpr float RING_MIN_PIXELS = 1.1f;
static constexpr float OUTLINE_MIN_PIXELS = 0.6f;

// The game's planet kind drawn: banded Jupiter reads as a planet at every size.
static constexpr int ICON_PLANET_KIND = 0;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static bool canvas_write_png(const Canvas &cv, const std::string &path) {
    const size_t n = static_cast<size_t>(cv.width) * cv.height;
    std::vector<unsigned char> out(n * 4, 0);
    for (size_t i = 0; i < n; ++i) {
        const float a = cv.px[i * 4 + 3];
        if (a > 0.0f) {
            for (int k = 0; k < 3; ++k) {
                out[i * 4 + k] = to_byte(cv.px[i * 4 + k] / a);
            }
        }
        out[i * 4 + 3] = to_byte(a);
    }
    return stbi_write_png(path.c_str(), cv.width, cv.height, 4, out.data(), cv.width * 4) != 0;
}

// The satellite seen from above, small: a gold body between two blue panels, outlined.
static Rgba satellite_at(V2 p, V2 centre, float unit, float outline) {
    const V2 body_h = {std::max(0.05f, 0.9f * unit), std::max(0.05f, 0.9f * unit)};
    const V2 panel_h = {std::max(0.055f, 0.9f * unit), std::max(0.035f, 0.6f * unit)};
    const float offset = body_h.x + panel_h.x + std::max(0.012f, 0.2f * unit);
    const float d_body = sd_round_box(p, centre, body_h, 0.3f * body_h.x);
    const float d_left = sd_round_box(p, V2{centre.x - offset, centre.y}, panel_h, 0.0f);
    const float d_right = sd_round_box(p, V2{centre.x + offset, centre.y}, panel_h, 0.0f);
    const float d_strut = sd_round_box(p, centre, V2{offset, 0.25f * panel_h.y}, 0.0f);
    const float d_all = std::min(std::min(d_body, d_strut), std::min(d_left, d_right));
    if (d_body < 0) {
        return mix_rgba(rgb8(255, 226, 120), rgb8(230, 160, 40),
                        clampf((p.x - centre.x) / body_h.x * 0.5f + 0.5f, 0.0f, 1.0f));
    }
    if (d_left < 0 || d_right < 0) {
        return rgb8(60, 120, 230);
    }
    if (d_strut < 0) {
        return rgb8(190, 196, 206);
    }
    if (d_all < outline) {
        return with_alpha(OUTLINE, 0.9f);
    }
    return Rgba{0, 0, 0, 0};
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool write_icon(int size, const std::string &path) {
    const float px = 1.0f / static_cast<float>(size);
    const float ring_half = std::max(0.022f, 0.5f * RING_MIN_PIXELS * px);
    const float outline = std::max(0.018f, OUTLINE_MIN_PIXELS * px);
    const V2 sat = {PLANET_CENTRE.x + RING_RADIUS * std::cos(SATELLITE_ANGLE),
                    PLANET_CENTRE.y - RING_RADIUS * std::sin(SATELLITE_ANGLE)};
    Canvas cv = canvas_make(size, size);
    // Small icons take more samples per pixel: their edges are most of what is seen.
    canvas_shade(cv, size <= 48 ? 8 : 4, [&](float x, float y) {
        const V2 p = {x * px, y * px};
        const float dx = (p.x - PLANET_CENTRE.x) / PLANET_RADIUS;
        const float dy = (PLANET_CENTRE.y - p.y) / PLANET_RADIUS;
        const float d = std::sqrt(dx * dx + dy * dy);
        Rgba c = {0, 0, 0, 0};
        if (d < 1.0f) {
            c = planet_surface(ICON_PLANET_KIND, V3{dx, dy, std::sqrt(1.0f - d * d)});
        }
        const float ring = std::fabs(d * PLANET_RADIUS - RING_RADIUS) - ring_half;
        if (ring < 0) {
            c = mix_rgba(rgb8(255, 255, 255), rgb8(150, 215, 255), -ring / ring_half);
        } else if (ring < outline) {
            c = with_alpha(OUTLINE, 0.8f);
        }
        const Rgba s = satellite_at(p, sat, px, outline);
        return s.a > 0 ? over(c, s) : c;
    });
    return canvas_write_png(cv, path);
}
