// Drawing kit shared by the image painters of the media generator.
#pragma once

#include <cstdint> // Required for: uint32_t
#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

// A colour with straight (not premultiplied) alpha, components 0..1.
struct Rgba {
    float r, g, b, a;
};

// A float image, top row first, premultiplied RGBA: layers composite with source-over.
struct Canvas {
    int width;
    int height;
    std::vector<float> px;
};

// A plane point or direction.
struct V2 {
    float x, y;
};

// A unit-sphere point, view or body space.
struct V3 {
    float x, y, z;
};

// Clamps x into lo..hi.
float clampf(float x, float lo, float hi);
// Linear blend from a (t = 0) to b (t = 1).
float mixf(float a, float b, float t);
// Hermite step from 0 at e0 to 1 at e1 (e0 > e1 runs it downwards).
float smoothstepf(float e0, float e1, float x);
// Component-wise linear blend of two colours.
Rgba mix_rgba(Rgba a, Rgba b, float t);
// Colour from 0..255 components, opaque.
Rgba rgb8(int r, int g, int b);
// A 0..1 component as a byte, rounded, clamped.
unsigned char to_byte(float v);
// Source-over of one straight-alpha colour onto another, both straight.
Rgba over(Rgba dst, Rgba src);
// The colour with its alpha scaled by a (clamped to 0..1).
Rgba with_alpha(Rgba c, float a);

// The dark edge that keeps the small sprites readable on any background.
extern const Rgba OUTLINE;

// A transparent canvas of w x h.
Canvas canvas_make(int w, int h);
// Composites colour c (straight alpha) over texel (x, y) with weight coverage; off-canvas is
// ignored.
void canvas_over(Canvas &cv, int x, int y, Rgba c, float coverage);
// Paints every texel with shader(x, y) averaged over n x n sample points inside the texel; the
// shader returns a straight-alpha colour at a point of texel space (texel centres at +0.5).
template <class Shader> void canvas_shade(Canvas &cv, int n, Shader shader) {
    for (int y = 0; y < cv.height; ++y) {
        for (int x = 0; x < cv.width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const Rgba c = shader(x + (sx + 0.5f) / n, y + (sy + 0.5f) / n);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const float inv = 1.0f / (n * n);
            if (a > 0) {
                canvas_over(cv, x, y, Rgba{r / a, g / a, b / a, a * inv}, 1.0f);
            }
        }
    }
}
// Writes the canvas as an uncompressed or RLE TGA (per stbi_write_tga_with_rle) of 3 or 4
// channels. Transparent texels take the colour of their nearest neighbours, so mipmaps and
// linear filtering do not pull dark fringes into the edges.
bool canvas_write_tga(const Canvas &cv, const std::string &path, int channels);

// Seeded gradient noise in 3D, about -1..1.
float noise3(uint32_t seed, float x, float y, float z);
// Sum of octaves of noise3, each at twice the frequency and gain times the weight; about -1..1.
float fbm3(uint32_t seed, V3 p, int octaves, float gain);
// A small deterministic generator for scattering features: next value in 0..1.
float scatter_next(uint32_t &state);

// Signed distance from p to a rounded box with centre c, half sizes h and corner radius r.
float sd_round_box(V2 p, V2 c, V2 h, float r);
// Signed distance from p to a closed polygon of n vertices (negative inside).
float sd_polygon(V2 p, const V2 *v, int n);
// Distance from p to the segment a..b.
float dist_segment(V2 p, V2 a, V2 b);

// Shades a sphere point for the planet painters: kind 0..5 is jupiter, mars, mercury, neptune,
// pluto, venus; n is the view-space unit normal (x right, y up, z towards the viewer).
Rgba planet_surface(int kind, V3 n);

// The image painters; each writes its files into dir, false on a write failure.
bool write_planets(const std::string &dir);
bool write_font(const std::string &dir);
bool write_logo(const std::string &dir);
