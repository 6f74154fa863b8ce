// The lettered images: the glyph sheet and the title logo, rasterised from DejaVu fonts.

#include "tools/mkmedia/paint.h"

#include <algorithm>      // Required for: std::min, std::max
#include <cmath>          // Required for: std::sqrt, std::floor, std::exp, std::cos, std::sin
#include <cstdio>         // Required for: std::fopen, std::fread, std::fclose, std::fprintf
#include <cstring>        // Required for: std::strlen
#include <stb_truetype.h> // Required for: stbtt_InitFont, stbtt_MakeCodepointBitmapSubpixel

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int SHEET_SIZE = 512;
static constexpr int CELL = SHEET_SIZE / 16;
// The font advances 28 of a cell's 32 units: ink stays inside the middle 24, so neighbours keep
// a gap of at least 4.
static constexpr float CELL_INK_WIDTH = CELL * 24.0f / 32.0f;
static constexpr float CELL_INK_HEIGHT = CELL * 30.0f / 32.0f;

// The logo is drawn 372 x 284 from a square texture: it is designed in those screen pixels and
// squeezed into the texture, so on screen it shows undistorted.
static constexpr int LOGO_SIZE = 512;
static constexpr float LOGO_W = 372.0f;
static constexpr float LOGO_H = 284.0f;
// Supersampling of the logo's lettering mask, per design pixel.
static constexpr int LOGO_MASK_SCALE = 4;

static constexpr float BIG = 1e20f;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
};

static bool load_font(Font &font, const char *name) {
    const std::string path = std::string(SKERROW_FONT_DIR) + "/" + name;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "mkmedia: cannot open the font %s\n", path.c_str());
        return false;
    }
    unsigned char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        font.data.insert(font.data.end(), buffer, buffer + got);
    }
    std::fclose(f);
    return stbtt_InitFont(&font.info, font.data.data(), 0) != 0;
}

// Squared distance to the nearest feature along one line (Felzenszwalb and Huttenlocher).
static void distance_1d(const double *f, int n, double *d, int *v, double *z) {
    int k = 0;
    v[0] = 0;
    z[0] = -BIG;
    z[1] = BIG;
    for (int q = 1; q < n; ++q) {
        double s = ((f[q] + 1.0 * q * q) - (f[v[k]] + 1.0 * v[k] * v[k])) / (2.0 * q - 2.0 * v[k]);
        while (s <= z[k]) {
            --k;
            s = ((f[q] + 1.0 * q * q) - (f[v[k]] + 1.0 * v[k] * v[k])) / (2.0 * q - 2.0 * v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = BIG;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) {
            ++k;
        }
        d[q] = (q - v[k]) * 1.0 * (q - v[k]) + f[v[k]];
    }
}

// Distance in texels from every texel to the nearest one where inside is set.
static std::vector<float> distance_to(const std::vector<char> &inside, int w, int h) {
    const int n = std::max(w, h);
    std::vector<double> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    std::vector<double> grid(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < grid.size(); ++i) {
        grid[i] = inside[i] ? 0.0 : BIG;
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            f[y] = grid[static_cast<size_t>(y) * w + x];
        }
        distance_1d(f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y) {
            grid[static_cast<size_t>(y) * w + x] = d[y];
        }
    }
    for (int y = 0; y < h; ++y) {
        distance_1d(&grid[static_cast<size_t>(y) * w], w, d.data(), v.data(), z.data());
        for (int x = 0; x < w; ++x) {
            grid[static_cast<size_t>(y) * w + x] = d[x];
        }
    }
    std::vector<float> out(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        out[i] = static_cast<float>(std::sqrt(grid[i]));
    }
    return out;
}

// Signed distance (negative inside) of a coverage mask, in texels of the mask; the coverage
// itself refines it to below a texel along the edges.
static std::vector<float> signed_distance(const std::vector<float> &cov, int w, int h) {
    std::vector<char> in(cov.size()), out(cov.size());
    for (size_t i = 0; i < cov.size(); ++i) {
        in[i] = cov[i] >= 0.5f;
        out[i] = !in[i];
    }
    const std::vector<float> to_in = distance_to(in, w, h);
    const std::vector<float> to_out = distance_to(out, w, h);
    std::vector<float> sd(cov.size());
    for (size_t i = 0; i < cov.size(); ++i) {
        const float edge = 0.5f - cov[i];
        sd[i] = in[i] ? edge - to_out[i] + 0.5f : to_in[i] - 0.5f + edge;
    }
    return sd;
}

// Bilinear sample of a field, clamped to its edge.
static float sample(const std::vector<float> &field, int w, int h, float x, float y) {
    x = clampf(x - 0.5f, 0.0f, w - 1.001f);
    y = clampf(y - 0.5f, 0.0f, h - 1.001f);
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    const float fx = x - ix;
    const float fy = y - iy;
    const float *row0 = &field[static_cast<size_t>(iy) * w + ix];
    const float *row1 = row0 + w;
    return mixf(mixf(row0[0], row0[1], fx), mixf(row1[0], row1[1], fx), fy);
}

// Rasterises one character into a coverage mask at (x, baseline) in mask texels, additively.
static void draw_char(const Font &font, int cp, float scale_x, float scale_y, float x,
                      float baseline, std::vector<float> &mask, int w, int h) {
    const float fx = std::floor(x);
    const float fy = std::floor(baseline);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(&font.info, cp, scale_x, scale_y, x - fx, baseline - fy,
                                        &x0, &y0, &x1, &y1);
    const int gw = x1 - x0;
    const int gh = y1 - y0;
    if (gw <= 0 || gh <= 0) {
        return;
    }
    std::vector<unsigned char> bitmap(static_cast<size_t>(gw) * gh);
    stbtt_MakeCodepointBitmapSubpixel(&font.info, bitmap.data(), gw, gh, gw, scale_x, scale_y,
                                      x - fx, baseline - fy, cp);
    for (int j = 0; j < gh; ++j) {
        for (int i = 0; i < gw; ++i) {
            const int mx = static_cast<int>(fx) + x0 + i;
            const int my = static_cast<int>(fy) + y0 + j;
            if (mx >= 0 && my >= 0 && mx < w && my < h) {
                float &m = mask[static_cast<size_t>(my) * w + mx];
                m = std::min(1.0f, m + bitmap[static_cast<size_t>(j) * gw + i] / 255.0f);
            }
        }
    }
}

// The ink box of the printable characters at scale 1 (font units, y down), over every glyph.
static void ink_extent(const Font &font, int &left, int &top, int &right, int &bottom,
                       int &widest) {
    left = top = 1 << 20;
    right = bottom = -(1 << 20);
    widest = 0;
    for (int cp = 33; cp < 127; ++cp) {
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&font.info, cp, 1.0f, 1.0f, &x0, &y0, &x1, &y1);
        left = std::min(left, x0);
        top = std::min(top, y0);
        right = std::max(right, x1);
        bottom = std::max(bottom, y1);
        widest = std::max(widest, x1 - x0);
    }
}

// One glyph set into rows first_row.. of the sheet: each printable character centred in its cell
// on a shared baseline, widened by stretch and squeezed where it would still be too wide. style 0
// is plain; style 1 adds a soft glow around each glyph, for the banner set.
static void draw_glyph_set(const Font &font, int first_row, int style, float stretch,
                           Canvas &sheet) {
    int left, top, right, bottom, widest;
    ink_extent(font, left, top, right, bottom, widest);
    const float margin = style == 1 ? 2.5f : 0.0f;
    const float max_width = CELL_INK_WIDTH - 2 * margin;
    const float scale_y = (CELL_INK_HEIGHT - 2 * margin) / (bottom - top);
    // The shared baseline puts the tallest and the deepest ink equally far from the cell edges.
    const float baseline = (CELL - (bottom - top) * scale_y) * 0.5f - top * scale_y;
    const int s = 4;
    const int mw = CELL * s;

    for (int cp = 33; cp < 127; ++cp) {
        const int glyph = cp - 32;
        const int cx = (glyph % 16) * CELL;
        const int cy = (first_row + glyph / 16) * CELL;
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&font.info, cp, 1.0f, 1.0f, &x0, &y0, &x1, &y1);
        if (x1 <= x0) {
            continue;
        }
        const float scale_x = std::min(scale_y * stretch, max_width / (x1 - x0));
        // Centre the ink, since the cells are wider than most glyphs.
        const float pen = (CELL - (x1 - x0) * scale_x) * 0.5f - x0 * scale_x;
        std::vector<float> mask(static_cast<size_t>(mw) * mw, 0.0f);
        draw_char(font, cp, scale_x * s, scale_y * s, pen * s, baseline * s, mask, mw, mw);
        const std::vector<float> sd = signed_distance(mask, mw, mw);
        for (int y = 0; y < CELL; ++y) {
            for (int x = 0; x < CELL; ++x) {
                float value = 0.0f;
                for (int sy = 0; sy < s; ++sy) {
                    for (int sx = 0; sx < s; ++sx) {
                        const float d = sd[static_cast<size_t>(y * s + sy) * mw + x * s + sx] / s;
                        // The banner set is emboldened by growing every stroke.
                        const float grow = style == 1 ? 0.8f : 0.0f;
                        const float body = clampf(0.5f - d + grow, 0.0f, 1.0f);
                        const float dg = d - grow;
                        const float glow =
                            style == 1 && dg > 0 ? 0.45f * std::exp(-dg * dg / 2.0f) : 0;
                        value += std::max(body, glow);
                    }
                }
                canvas_over(sheet, cx + x, cy + y, Rgba{1, 1, 1, 1}, value / (s * s));
            }
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool write_font(const std::string &dir) {
    Font font;
    if (!load_font(font, "DejaVuSansMono-Bold.ttf")) {
        return false;
    }
    Canvas sheet = canvas_make(SHEET_SIZE, SHEET_SIZE);
    draw_glyph_set(font, 0, 0, 1.4f, sheet);
    draw_glyph_set(font, 8, 1, 1.4f, sheet);
    return canvas_write_tga(sheet, dir + "/Font.tga", 3);
}

bool write_logo(const std::string &dir) {
    Font font;
    if (!load_font(font, "DejaVuSansCondensed-Bold.ttf")) {
        return false;
    }
    const char *word = "SKERROW";
    const int s = LOGO_MASK_SCALE;
    const int mw = static_cast<int>(LOGO_W) * s;
    const int mh = static_cast<int>(LOGO_H) * s;

    // Lettering: condensed capitals drawn taller than the face, a little apart, whose ink spans
    // the design width less room for the outline.
    const float ink_width = LOGO_W - 30.0f;
    const float stretch_y = 1.34f;
    const float tracking = 2.0f;
    const float baseline = 154.0f;
    float unit_pen = 0.0f;
    float ink_left = 0.0f;
    float ink_right = 0.0f;
    for (const char *c = word; *c; ++c) {
        int advance, bearing, x0, y0, x1, y1;
        stbtt_GetCodepointHMetrics(&font.info, *c, &advance, &bearing);
        stbtt_GetCodepointBox(&font.info, *c, &x0, &y0, &x1, &y1);
        if (c == word) {
            ink_left = static_cast<float>(x0);
        }
        ink_right = unit_pen + x1;
        unit_pen += advance + (c[1] ? stbtt_GetCodepointKernAdvance(&font.info, c[0], c[1]) : 0);
    }
    const float gaps = tracking * (std::strlen(word) - 1);
    const float scale_x = (ink_width - gaps) / (ink_right - ink_left);
    const float scale_y = scale_x * stretch_y;
    int cap_x0, cap_y0, cap_x1, cap_y1;
    stbtt_GetCodepointBox(&font.info, 'E', &cap_x0, &cap_y0, &cap_x1, &cap_y1);
    const float cap_height = cap_y1 * scale_y;
    const float text_top = baseline - cap_height;

    std::vector<float> mask(static_cast<size_t>(mw) * mh, 0.0f);
    float pen = (LOGO_W - ink_width) * 0.5f - ink_left * scale_x;
    for (const char *c = word; *c; ++c) {
        draw_char(font, *c, scale_x * s, scale_y * s, pen * s, baseline * s, mask, mw, mh);
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&font.info, *c, &advance, &bearing);
        pen += advance * scale_x + tracking;
        if (c[1]) {
            pen += stbtt_GetCodepointKernAdvance(&font.info, c[0], c[1]) * scale_x;
        }
    }
    std::vector<float> sd = signed_distance(mask, mw, mh);
    for (float &d : sd) {
        d /= s;
    }

    // A planet rising behind the word, and a tilted orbit around both with a satellite on it.
    const V2 planet_c = {186.0f, 96.0f};
    const float planet_r = 80.0f;
    const V2 orbit_c = {186.0f, 122.0f};
    const float orbit_rx = 172.0f;
    const float orbit_ry = 36.0f;
    const float orbit_tilt = -0.09f;
    const float sat_angle = 0.55f;
    static const float sparkles[][3] = {
        {40, 30, 7}, {330, 22, 8}, {300, 62, 4}, {22, 70, 4},
        {92, 12, 5}, {262, 8, 4},  {356, 96, 5},
    };
    const float ct = std::cos(orbit_tilt);
    const float st = std::sin(orbit_tilt);
    const V2 sat = {
        orbit_c.x + ct * orbit_rx * std::cos(sat_angle) - st * orbit_ry * std::sin(sat_angle),
        orbit_c.y + st * orbit_rx * std::cos(sat_angle) + ct * orbit_ry * std::sin(sat_angle)};

    Canvas cv = canvas_make(LOGO_SIZE, LOGO_SIZE);
    canvas_shade(cv, 4, [&](float tx, float ty) {
        const float x = tx * LOGO_W / LOGO_SIZE;
        const float y = ty * LOGO_H / LOGO_SIZE;
        Rgba c = {0, 0, 0, 0};
        auto layer = [&](Rgba col, float a) {
            a = clampf(a, 0.0f, 1.0f) * col.a;
            if (a <= 0.0f) {
                return;
            }
            const float out = a + c.a * (1.0f - a);
            const float k = c.a * (1.0f - a);
            c = Rgba{(col.r * a + c.r * k) / out, (col.g * a + c.g * k) / out,
                     (col.b * a + c.b * k) / out, out};
        };
        auto flare = [&](float fx, float fy, float size) {
            const float dx = std::fabs(x - fx);
            const float dy = std::fabs(y - fy);
            const float core = std::exp(-(dx * dx + dy * dy) / (0.12f * size * size));
            const float rays = std::exp(-dx / (0.06f * size) - dy / size) +
                               std::exp(-dy / (0.06f * size) - dx / size);
            layer(Rgba{0.85f, 0.95f, 1.0f, 1}, core + 0.8f * rays);
        };

        for (const auto &k : sparkles) {
            flare(k[0], k[1], k[2]);
        }

        // The orbit: distance to the tilted ellipse; its far half passes behind everything.
        const float ox = ct * (x - orbit_c.x) + st * (y - orbit_c.y);
        const float oy = -st * (x - orbit_c.x) + ct * (y - orbit_c.y);
        const float f =
            (ox * ox) / (orbit_rx * orbit_rx) + (oy * oy) / (orbit_ry * orbit_ry) - 1.0f;
        const float gx = 2 * ox / (orbit_rx * orbit_rx);
        const float gy = 2 * oy / (orbit_ry * orbit_ry);
        const float od = std::fabs(f) / std::sqrt(gx * gx + gy * gy + 1e-12f);
        const bool front = oy > 0.0f;
        auto draw_orbit = [&]() {
            layer(Rgba{0.02f, 0.06f, 0.16f, 1}, 0.75f * smoothstepf(3.6f, 2.2f, od));
            layer(Rgba{0.50f, 0.82f, 1.0f, 1}, smoothstepf(2.1f, 1.1f, od));
            layer(Rgba{1, 1, 1, 1}, 0.85f * smoothstepf(1.1f, 0.3f, od));
        };
        if (!front) {
            draw_orbit();
        }

        // The planet, with a thin bright halo of air.
        const float pdx = (x - planet_c.x) / planet_r;
        const float pdy = (planet_c.y - y) / planet_r;
        const float pd = std::sqrt(pdx * pdx + pdy * pdy);
        if (pd > 1.0f) {
            const float t = (pd - 1.0f) * planet_r;
            layer(Rgba{0.55f, 0.82f, 1.0f, 1}, 0.5f * std::exp(-t * t / 18.0f));
        } else {
            const V3 n = {pdx, pdy, std::sqrt(std::max(0.0f, 1.0f - pd * pd))};
            layer(planet_surface(3, n), clampf((1.0f - pd) * planet_r * 1.5f, 0.0f, 1.0f));
        }

        // Lettering: a soft drop shadow, a dark outline, then the fill.
        const float d = sample(sd, mw, mh, x * s, y * s);
        const float dshadow = sample(sd, mw, mh, (x - 3.0f) * s, (y - 4.5f) * s);
        layer(Rgba{0.0f, 0.03f, 0.10f, 1}, 0.55f * smoothstepf(7.0f, 0.0f, dshadow));
        layer(Rgba{0.03f, 0.07f, 0.18f, 1}, smoothstepf(5.0f, 4.0f, d));
        if (d < 0.5f) {
            // Warm metal: pale at the top, gold at the middle, orange below, with a bright
            // line just inside the edge that reads as a bevel.
            const float v = clampf((y - text_top) / cap_height, 0.0f, 1.0f);
            static const Rgba top = {1.0f, 0.98f, 0.86f, 1};
            static const Rgba mid = {1.0f, 0.80f, 0.30f, 1};
            static const Rgba low = {0.93f, 0.40f, 0.08f, 1};
            Rgba fill =
                v < 0.5f ? mix_rgba(top, mid, v / 0.5f) : mix_rgba(mid, low, (v - 0.5f) / 0.5f);
            const float bevel = clampf(1.0f - std::fabs(d + 1.5f) / 0.8f, 0.0f, 1.0f);
            fill = mix_rgba(fill, Rgba{1, 1, 0.95f, 1}, 0.5f * bevel * (1.0f - 0.6f * v));
            layer(fill, clampf(0.5f - d, 0.0f, 1.0f));
        }

        if (front) {
            draw_orbit();
        }
        // The satellite riding the near side of the orbit.
        const float sd_sat = std::sqrt((x - sat.x) * (x - sat.x) + (y - sat.y) * (y - sat.y));
        layer(Rgba{0.02f, 0.06f, 0.16f, 1}, 0.7f * smoothstepf(5.5f, 4.0f, sd_sat));
        flare(sat.x, sat.y, 11.0f);
        return c;
    });
    return canvas_write_tga(cv, dir + "/logo.tga", 4);
}
