// The game's images: the drawing kit, the small sprites and the list of files written.

#include "tools/mkmedia/mkmedia.h"
#include "tools/mkmedia/paint.h"

#include <algorithm>         // Required for: std::max, std::min
#include <cmath>             // Required for: std::sqrt, std::exp, std::floor, std::fabs
#include <stb_image_write.h> // Required for: stbi_write_tga, stbi_write_tga_with_rle

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// Transparent texels are filled from neighbours this many texels deep; deeper ones get the
// image's mean colour, which only the smallest mipmaps ever see.
static constexpr int BLEED_PASSES = 24;

// An opaque dark blue with straight, not premultiplied, channels. The satellite lowers its alpha
// through with_alpha, while the pointer uses it as it stands.
const Rgba OUTLINE = {0.03f, 0.05f, 0.13f, 1.0f};

// ----------------------------------------------------------------------------------------------
// Drawing kit
// ----------------------------------------------------------------------------------------------

float clampf(float x, float lo, float hi) {
    // A NaN fails both comparisons and comes back unchanged.
    return x < lo ? lo : (x > hi ? hi : x);
}

// t is not clamped, so values outside 0 to 1 extrapolate past a or b; callers whose t can stray
// clamp it first.
float mixf(float a, float b, float t) {
    return a + (b - a) * t;
}

// The edges may be given in falling order, which turns the ramp round: with edges 3.2 and 1.2, x =
// 2.2 gives t = 0.5 and the result 0.5, and anything at or below 1.2 gives 1. The shapes here rely
// on this to be solid inside and fade outwards. Equal edges would divide by zero.
float smoothstepf(float e0, float e1, float x) {
    const float t = clampf((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Rgba mix_rgba(Rgba a, Rgba b, float t) {
    return Rgba{mixf(a.r, b.r, t), mixf(a.g, b.g, t), mixf(a.b, b.b, t), mixf(a.a, b.a, t)};
}

Rgba rgb8(int r, int g, int b) {
    return Rgba{r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// Four floats per texel, row after row, all zero and so fully transparent. The colours held are
// premultiplied by alpha, which canvas_over keeps up and canvas_write_tga undoes.
Canvas canvas_make(int w, int h) {
    Canvas cv;
    cv.width = w;
    cv.height = h;
    cv.px.assign(static_cast<size_t>(w) * h * 4, 0.0f);
    return cv;
}

// Takes a straight colour and blends it into the premultiplied canvas: white at coverage 0.5 on an
// empty texel stores 0.5 in all four channels. Texels outside the canvas are ignored, so shapes
// may hang over its edges.
void canvas_over(Canvas &cv, int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= cv.width || y >= cv.height) {
        return;
    }
    const float a = clampf(c.a * coverage, 0.0f, 1.0f);
    float *p = &cv.px[(static_cast<size_t>(y) * cv.width + x) * 4];
    p[0] = c.r * a + p[0] * (1.0f - a);
    p[1] = c.g * a + p[1] * (1.0f - a);
    p[2] = c.b * a + p[2] * (1.0f - a);
    p[3] = a + p[3] * (1.0f - a);
}

// Rounds to the nearest step, so 0.5 becomes 128. The clamp has to come first, because converting
// a float outside the byte's range is undefined.
unsigned char to_byte(float v) {
    return static_cast<unsigned char>(std::floor(clampf(v, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// channels must be 3 or 4: 3 drops alpha, and any other value takes the path that writes four
// bytes per texel. In that path fully transparent texels still need a sensible colour, since
// texture filtering mixes it into the visible edge. Returns false when the image writer reports
// failure.
bool canvas_write_tga(const Canvas &cv, const std::string &path, int channels) {
    const int w = cv.width;
    const int h = cv.height;
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<unsigned char> out(n * channels);
    if (channels == 3) {
        // Opaque images are the canvas composited over black.
        for (size_t i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) {
                out[i * 3 + k] = to_byte(cv.px[i * 4 + k]);
            }
        }
        return stbi_write_tga(path.c_str(), w, h, 3, out.data()) != 0;
    }

    // Straight colours where the texel will keep some alpha; the rest are filled from around.
    std::vector<float> rgb(n * 3, 0.0f);
    std::vector<char> known(n, 0);
    double sum[3] = {0, 0, 0};
    double weight = 0;
    for (size_t i = 0; i < n; ++i) {
        const float a = cv.px[i * 4 + 3];
        // The same limit at which to_byte rounds alpha up to 1 rather than 0. It also keeps the
        // division by a below away from zero.
        if (a * 255.0f >= 0.5f) {
            for (int k = 0; k < 3; ++k) {
                rgb[i * 3 + k] = cv.px[i * 4 + k] / a;
                // Adds the premultiplied value, so that sum / weight is a mean in which faint
                // texels count for little.
                sum[k] += cv.px[i * 4 + k];
            }
            weight += a;
            known[i] = 1;
        }
    }
    for (int pass = 0; pass < BLEED_PASSES; ++pass) {
        // Texels filled in this pass are marked only in the copy, so each pass grows the colour by
        // one texel in all directions. Marking them in known at once would let the fill run on in
        // scan order and smear right and down.
        std::vector<char> next = known;
        bool grew = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (known[i]) {
                    continue;
                }
                float acc[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Neighbours wrap, as the textures repeat when sampled.
                        const int nx = (x + dx + w) % w;
                        // Adding h keeps the remainder from going negative: y = 0 with dy = -1
                        // gives h - 1, the last row.
                        const int ny = (y + dy + h) % h;
                        const size_t j = static_cast<size_t>(ny) * w + nx;
                        if (known[j]) {
                            for (int k = 0; k < 3; ++k) {
                                acc[k] += rgb[j * 3 + k];
                            }
                            ++count;
                        }
                    }
                }
                if (count > 0) {
                    for (int k = 0; k < 3; ++k) {
                        rgb[i * 3 + k] = acc[k] / count;
                    }
                    next[i] = 1;
                    grew = true;
                }
            }
        }
        known.swap(next);
        // Nothing grew, so either every texel has a colour or the image had no visible texel to
        // start from.
        if (!grew) {
            break;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            // A wholly transparent image has no weight, and its texels become black instead of 0 /
            // 0.
            const float mean = weight > 0 ? static_cast<float>(sum[k] / weight) : 0.0f;
            out[i * 4 + k] = to_byte(known[i] ? rgb[i * 3 + k] : mean);
        }
        // Alpha comes straight from the canvas, so the filled colours stay invisible at full size.
        out[i * 4 + 3] = to_byte(cv.px[i * 4 + 3]);
    }
    return stbi_write_tga(path.c_str(), w, h, 4, out.data()) != 0;
}

// Xor-shifts and odd multipliers are each reversible, so different inputs always give different
// outputs. Zero maps to zero, which is why hash_lattice first xors the seed with a constant.
static uint32_t hash_mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Mixing between the coordinates makes their order count, so (1, 2, 0) and (2, 1, 0) are hashed
// differently. Negative coordinates wrap to unsigned, where overflow is well defined. Changing a
// constant here changes every picture that uses the noise.
static uint32_t hash_lattice(uint32_t seed, int x, int y, int z) {
    uint32_t h = hash_mix(seed ^ 0x9e3779b9u);
    h = hash_mix(h ^ static_cast<uint32_t>(x) * 0x8da6b343u);
    h = hash_mix(h ^ static_cast<uint32_t>(y) * 0xd8163841u);
    return hash_mix(h ^ static_cast<uint32_t>(z) * 0xcb1ab31fu);
}

// Gradient at a lattice corner dotted with the offset to it; the twelve cube-edge directions.
static float corner(uint32_t seed, int x, int y, int z, float dx, float dy, float dz) {
    static const float dirs[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                      {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                      {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
    // The choice depends only on the seed and the corner, so all the cells that share a corner see
    // the same gradient and the noise joins up across their borders.
    const float *g = dirs[hash_lattice(seed, x, y, z) % 12];
    return g[0] * dx + g[1] * dy + g[2] * dz;
}

// Runs from 0 to 1 with zero first and second derivatives at both ends, so no creases show at the
// cell borders; 0.5 gives 0.5.
static float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Gradient noise: the eight corners of the cell around the point each give a value, and these are
// blended by the faded offsets. At whole-number coordinates the result is 0, so callers scale
// their input by fractions. floor rather than a plain cast keeps negative input right: -0.25 lies
// in cell -1 at offset 0.75.
float noise3(uint32_t seed, float x, float y, float z) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float fz = std::floor(z);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const int iz = static_cast<int>(fz);
    const float dx = x - fx;
    const float dy = y - fy;
    const float dz = z - fz;
    const float u = fade(dx);
    const float v = fade(dy);
    const float w = fade(dz);
    float c[2][2][2];
    for (int k = 0; k < 2; ++k) {
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                // Indexed z, y, x. The offset is taken from each corner in turn, so it is dx for
                // the near corner and dx - 1 for the far one.
                c[k][j][i] = corner(seed, ix + i, iy + j, iz + k, dx - i, dy - j, dz - k);
            }
        }
    }
    // The blend goes along x first, then y, then z; the two digits in these names are the y and z
    // corners.
    const float x00 = mixf(c[0][0][0], c[0][0][1], u);
    const float x10 = mixf(c[0][1][0], c[0][1][1], u);
    const float x01 = mixf(c[1][0][0], c[1][0][1], u);
    const float x11 = mixf(c[1][1][0], c[1][1][1], u);
    return mixf(mixf(x00, x10, v), mixf(x01, x11, v), w);
}

// Sums octaves of noise3, each finer and scaled by gain, and divides by the total weight so that
// the strength does not grow with the octave count. Two octaves at gain 0.5 weigh 1 and 0.5 and
// are divided by 1.5. The final 1.6 stretches the average, so the result can pass 1. At least one
// octave is needed, or norm stays zero.
float fbm3(uint32_t seed, V3 p, int octaves, float gain) {
    float sum = 0.0f;
    float amp = 1.0f;
    float norm = 0.0f;
    float f = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        // Octaves are offset and not exactly doubled, so their lattices never line up.
        sum += amp * noise3(seed + 101u * o, p.x * f + 17.3f * o, p.y * f, p.z * f);
        norm += amp;
        amp *= gain;
        f *= 2.03f;
    }
    return sum / norm * 1.6f;
}

// Advances the caller's state and returns a number from 0 up to but not including 1. The shift
// leaves 24 bits, which a float holds exactly, so the largest value cannot round up to 1. The same
// starting state repeats the same sequence.
float scatter_next(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    return (hash_mix(state) >> 8) / 16777216.0f;
}

// Signed distance to a box with centre c and half-size h, negative inside; r rounds the corners
// within that size and should not exceed either half-size. The square root measures points outside
// the inner box, the min term those within it. For half-size 8.5 x 10.5 and r = 2.5, the centre
// gives -6 - 2.5 = -8.5, the distance to the nearer side.
float sd_round_box(V2 p, V2 c, V2 h, float r) {
    const float qx = std::fabs(p.x - c.x) - h.x + r;
    const float qy = std::fabs(p.y - c.y) - h.y + r;
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Signed distance to a closed polygon, negative inside, for either winding and for concave shapes.
// It keeps the least squared distance to an edge and flips the sign at each edge crossed by a
// horizontal ray from p. Neighbouring points must differ, or the edge's length divides by zero.
float sd_polygon(V2 p, const V2 *v, int n) {
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float s = 1.0f;
    // j trails i by one, starting at the last point so that the closing edge is covered; j must
    // take the old i before i moves on.
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        const V2 e = {v[j].x - v[i].x, v[j].y - v[i].y};
        const V2 w = {p.x - v[i].x, p.y - v[i].y};
        const float t = clampf((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
        const V2 b = {w.x - e.x * t, w.y - e.y * t};
        d = std::min(d, b.x * b.x + b.y * b.y);
        // One test includes the end point and the other excludes it, so a vertex level with p is
        // counted for one of two edges running through it, not both.
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            s = -s;
        }
    }
    return s * std::sqrt(d);
}

// The clamp holds the nearest point between the two ends, so subtracting a radius from the result
// gives a bar with round caps, as the satellite's mast does. a and b must differ.
float dist_segment(V2 p, V2 a, V2 b) {
    const V2 pa = {p.x - a.x, p.y - a.y};
    const V2 ba = {b.x - a.x, b.y - a.y};
    const float t = clampf((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
    const float dx = pa.x - ba.x * t;
    const float dy = pa.y - ba.y * t;
    return std::sqrt(dx * dx + dy * dy);
}

// ----------------------------------------------------------------------------------------------
// Small sprites
// ----------------------------------------------------------------------------------------------

Rgba over(Rgba dst, Rgba src) {
    // Both colours and the result are straight, unlike the canvas, hence the division by the
    // combined alpha. Half-transparent white over opaque black gives a = 1 and k = 0.5, so mid
    // grey.
    const float a = src.a + dst.a * (1.0f - src.a);
    // Two transparent colours would otherwise divide zero by zero.
    if (a <= 0.0f) {
        return Rgba{0, 0, 0, 0};
    }
    const float k = dst.a * (1.0f - src.a);
    return Rgba{(src.r * src.a + dst.r * k) / a, (src.g * src.a + dst.g * k) / a,
                (src.b * src.a + dst.b * k) / a, a};
}

// Multiplies the alpha already there instead of replacing it; only the factor is clamped.
Rgba with_alpha(Rgba c, float a) {
    return Rgba{c.r, c.g, c.b, c.a * clampf(a, 0.0f, 1.0f)};
}

// The capture ring: a bright line just inside the texture's edge with a soft glow on both sides.
// It is drawn from 60 to 160 pixels across, so the line is a few texels thick to survive the
// smaller mipmaps.
static bool write_ring(const std::string &dir) {
    const int size = 256;
    const float edge = size * 0.5f;
    const float line = edge - 6.0f;
    Canvas cv = canvas_make(size, size);
    canvas_shade(cv, 4, [&](float x, float y) {
        const float d = std::sqrt((x - edge) * (x - edge) + (y - edge) * (y - edge));
        const float core = smoothstepf(3.2f, 1.2f, std::fabs(d - line));
        // The glow reaches further inwards than outwards, because the line's centre lies only 6
        // texels from the edge.
        const float t = (d - line) / (d < line ? 10.0f : 3.5f);
        const float glow = std::exp(-t * t);
        // At the edge the exponential is still about 0.05; this brings it to zero, so the glow is
        // not cut off and the corners stay empty.
        const float fade_out = smoothstepf(edge, edge - 2.0f, d);
        Rgba c = with_alpha(Rgba{0.7f, 0.9f, 1.0f, 1.0f}, 0.55f * glow);
        c = over(c, with_alpha(Rgba{1.0f, 1.0f, 1.0f, 1.0f}, core));
        c.a *= fade_out;
        return c;
    });
    return canvas_write_tga(cv, dir + "/Ring.tga", 4);
}

// The satellite, seen from above: a gold-foil body with a dish, and a solar panel on each side;
// drawn 20 x 20, so every part is a few texels wide and outlined.
static bool write_satellite(const std::string &dir) {
    const int size = 64;
    Canvas cv = canvas_make(size, size);
    canvas_shade(cv, 6, [&](float x, float y) {
        const V2 p = {x, y};
        const V2 left_c = {12.0f, 32.0f};
        const V2 right_c = {52.0f, 32.0f};
        const V2 panel_h = {10.0f, 7.5f};
        const float d_left = sd_round_box(p, left_c, panel_h, 1.0f);
        const float d_right = sd_round_box(p, right_c, panel_h, 1.0f);
        // The strut runs from x = 18 to 46, so its ends lie under the panels and its middle under
        // the body, which are painted later.
        const float d_strut = sd_round_box(p, V2{32, 32}, V2{14, 1.3f}, 0.5f);
        const float d_body = sd_round_box(p, V2{32, 33}, V2{8.5f, 10.5f}, 2.5f);
        const float d_dish = std::sqrt((x - 32) * (x - 32) + (y - 17.5f) * (y - 17.5f)) - 6.0f;
        const float d_mast = dist_segment(p, V2{32, 17}, V2{32, 7.5f}) - 0.9f;
        const float d_lamp = std::sqrt((x - 32) * (x - 32) + (y - 6.5f) * (y - 6.5f)) - 2.0f;
        const float d_nozzle = sd_round_box(p, V2{32, 45.5f}, V2{4.0f, 2.5f}, 1.0f);
        // The least of the distances is the distance to the union of the parts, so the outline
        // follows the whole silhouette instead of circling each part.
        float d_all = std::min(std::min(d_left, d_right), std::min(d_strut, d_body));
        d_all = std::min(d_all, std::min(std::min(d_dish, d_mast), std::min(d_lamp, d_nozzle)));

        Rgba c = {0, 0, 0, 0};
        // The parts below overwrite this colour, each covering the ones before, so their order
        // decides what lies on top. The panels start 2 texels from the image's side, which leaves
        // room for the 1.6 of outline.
        if (d_all < 1.6f) {
            c = with_alpha(OUTLINE, 0.9f);
        }
        if (d_strut < 0) {
            c = rgb8(170, 176, 186);
        }
        if (d_left < 0 || d_right < 0) {
            const V2 pc = d_left < 0 ? left_c : right_c;
            const float u = (x - (pc.x - panel_h.x)) / (2 * panel_h.x);
            const float v = (y - (pc.y - panel_h.y)) / (2 * panel_h.y);
            // Deep blue cells, lighter towards the top, with a faint grid and a light frame.
            Rgba cell = mix_rgba(rgb8(70, 130, 225), rgb8(22, 48, 130), v);
            const float gx = std::fabs(u * 4.0f - std::floor(u * 4.0f + 0.5f));
            const float gy = std::fabs(v * 3.0f - std::floor(v * 3.0f + 0.5f));
            if (gx < 0.07f || gy < 0.08f) {
                cell = mix_rgba(cell, rgb8(150, 190, 255), 0.6f);
            }
            const float d_panel = d_left < 0 ? d_left : d_right;
            if (d_panel > -1.1f) {
                cell = rgb8(200, 206, 215);
            }
            c = cell;
        }
        if (d_nozzle < 0) {
            c = mix_rgba(rgb8(150, 150, 160), rgb8(80, 82, 92), (y - 43) / 5.0f);
        }
        if (d_body < 0) {
            // Gold foil: lit from the upper left, crinkled by a little noise.
            const float shade = clampf(1.05f - (x - 23.5f) / 17.0f * 0.45f, 0.0f, 1.2f);
            // The shade falls from 1.05 at the body's left side to 0.6 at its right, and the noise
            // shifts it by a little. Channels may pass 1 here; to_byte clamps them on writing.
            const float crinkle = 0.12f * noise3(7u, x * 0.45f, y * 0.45f, 0.5f);
            Rgba gold = rgb8(246, 190, 70);
            gold.r *= shade + crinkle;
            gold.g *= shade + crinkle;
            gold.b *= shade + crinkle;
            if (d_body > -1.2f) {
                gold = rgb8(255, 232, 150);
            }
            c = gold;
        }
        if (d_mast < 0) {
            c = rgb8(210, 214, 222);
        }
        if (d_dish < 0) {
            // Measured from a point up and to the left of the dish's centre, so its highlight
            // agrees with the light on the body. The far rim is over 7 away, hence the clamp.
            const float r = std::sqrt((x - 30.5f) * (x - 30.5f) + (y - 16.0f) * (y - 16.0f));
            c = mix_rgba(rgb8(250, 252, 255), rgb8(150, 160, 178), clampf(r / 7.0f, 0, 1));
            if (d_dish > -1.0f) {
                c = rgb8(120, 128, 145);
            }
        }
        if (d_lamp < 0) {
            c = rgb8(255, 70, 60);
        }
        return c;
    });
    return canvas_write_tga(cv, dir + "/Sat.tga", 4);
}

// The pointer: a classic arrow whose tip is the image's upper-left corner, light with a dark
// edge and a soft shadow, drawn 16 x 16 from 32 x 32.
static bool write_pointer(const std::string &dir) {
    const int size = 32;
    // In texels of the 32 x 32 image, with the tip exactly at the origin; moving it would shift
    // the visible tip off the corner.
    static const V2 arrow[] = {{0.0f, 0.0f},   {0.0f, 25.5f},  {6.8f, 19.6f}, {11.2f, 29.4f},
                               {15.8f, 27.3f}, {11.5f, 18.2f}, {20.0f, 18.2f}};
    const int n = static_cast<int>(sizeof arrow / sizeof arrow[0]);
    Canvas cv = canvas_make(size, size);
    canvas_shade(cv, 6, [&](float x, float y) {
        const float d = sd_polygon(V2{x, y}, arrow, n);
        // Sampling the shape up and to the left moves the shadow down and to the right.
        const float ds = sd_polygon(V2{x - 1.6f, y - 2.0f}, arrow, n);
        Rgba c = with_alpha(Rgba{0, 0, 0.05f, 1}, 0.4f * smoothstepf(2.5f, -1.0f, ds));
        if (d < 0) {
            // Within 2.3 texels of the border the arrow is dark, which leaves a little over one
            // pixel at the drawn size.
            c = d > -2.3f ? OUTLINE : mix_rgba(rgb8(255, 255, 255), rgb8(190, 225, 255), y / 30.0f);
        }
        return c;
    });
    return canvas_write_tga(cv, dir + "/mouse.tga", 4);
}

// Four projectile sprites side by side, 32 x 32 each: a plasma ball, a laser bolt, a fireball
// with its trail and an energy star.
static bool write_bullets(const std::string &dir) {
    Canvas cv = canvas_make(128, 32);
    canvas_shade(cv, 4, [&](float x, float y) {
        // Each cell is drawn about its own centre: x = 40 falls in cell 1 with lx = -8.
        const int cell = static_cast<int>(x / 32.0f);
        const float lx = x - cell * 32.0f - 16.0f;
        const float ly = y - 16.0f;
        const float r = std::sqrt(lx * lx + ly * ly);
        float glow = 0.0f;
        float core = 0.0f;
        Rgba tint = {1, 1, 1, 1};
        switch (cell) {
            case 0:
                tint = rgb8(80, 220, 255);
                core = smoothstepf(4.5f, 2.5f, r);
                glow = std::exp(-r * r / 30.0f);
                break;
            case 1: {
                tint = rgb8(255, 60, 50);
                // The bolt ends 11 from the centre and its core fades out 1.8 further on, at 12.8,
                // before the border fade starts at 13.5.
                const float d = dist_segment(V2{lx, ly}, V2{-11, 0}, V2{11, 0});
                core = smoothstepf(1.8f, 0.8f, d);
                glow = std::exp(-d * d / 8.0f);
                break;
            }
            case 2: {
                // A fireball: a hot head trailing a flickering tail that widens and reddens.
                tint = rgb8(255, 150, 40);
                const float head = std::sqrt((lx - 7) * (lx - 7) + ly * ly);
                // 0 from the head onwards, rising to 1 at lx = -13; it widens the tail from 1.5 to
                // 6 and shifts its colour to red.
                const float behind = clampf((7 - lx) / 20.0f, 0.0f, 1.0f);
                const float width = 1.5f + behind * 4.5f;
                const float flicker = 0.8f + 0.3f * noise3(3u, lx * 0.35f, ly * 0.5f, 2.0f);
                const float tail = lx < 7 ? smoothstepf(width, 0.0f, std::fabs(ly)) *
                                                smoothstepf(-14.0f, -3.0f, lx) * flicker
                                          : 0.0f;
                tint = mix_rgba(tint, rgb8(230, 60, 20), behind);
                core = smoothstepf(4.5f, 2.0f, head);
                // The larger of the two, not their sum, so the head does not brighten where the
                // tail starts.
                glow = std::max(std::exp(-head * head / 18.0f), tail);
                break;
            }
            default: {
                tint = rgb8(110, 255, 120);
                const float ang = std::atan2(ly, lx);
                // Divides the radius by 1 along the axes and by 0.35 on the diagonals, which pulls
                // the shape in there and leaves four points: a diagonal point at r = 4 counts as
                // about 11.4.
                const float star = r / (0.35f + 0.65f * std::pow(std::fabs(std::cos(2 * ang)), 6));
                core = smoothstepf(4.0f, 2.0f, star);
                glow = std::exp(-star * star / 40.0f) * 0.9f;
                break;
            }
        }
        // Nothing reaches the cell's border, so neighbours never bleed into each other.
        const float border = smoothstepf(15.5f, 13.5f, std::max(std::fabs(lx), std::fabs(ly)));
        Rgba c = with_alpha(tint, glow * border);
        c = over(c, with_alpha(Rgba{1, 1, 0.95f, 1}, core * border));
        return c;
    });
    return canvas_write_tga(cv, dir + "/bullets.tga", 4);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool write_images(const std::string &dir) {
    // Fixed, so the same sources always give the same bytes.
    stbi_write_tga_with_rle = 1;
    // Stops at the first failure, so later images are then not written and files already written
    // stay.
    return write_planets(dir) && write_ring(dir) && write_satellite(dir) && write_pointer(dir) &&
           write_bullets(dir) && write_font(dir) && write_logo(dir);
}
