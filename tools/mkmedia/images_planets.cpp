// The six planet images: lit, limb-darkened spheres with procedural surfaces.

#include "tools/mkmedia/paint.h"

#include "math/pi.h"

#include <algorithm> // Required for: std::min, std::max
#include <cmath> // Required for: std::sqrt, std::asin, std::atan2, std::acos, std::pow, std::cos

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int PLANET_SIZE = 256;

enum PlanetKind { JUPITER, MARS, MERCURY, NEPTUNE, PLUTO, VENUS, PLANET_KINDS };

// How each planet is turned towards the viewer and how its light falls: the roll of its axis on
// screen, the tilt of its north pole towards the viewer, the longitude facing us (radians); the
// terminator's softness, the limb darkening, the strength of relief, and the haze at the rim.
struct PlanetLook {
    const char *file;
    float roll, pitch, spin;
    float wrap, limb, bump;
    Rgba haze;
    float haze_strength;
    uint32_t seed;
};

static const PlanetLook LOOKS[PLANET_KINDS] = {
    {"jupiter.tga", 0.05f, 0.05f, 0.0f, 0.18f, 0.55f, 0.0f, {1.0f, 0.92f, 0.8f, 1}, 0.25f, 101u},
    {"mars.tga", -0.25f, -0.55f, 0.6f, 0.08f, 0.30f, 5.0f, {1.0f, 0.7f, 0.55f, 1}, 0.15f, 202u},
    {"Mercury.tga", 0.1f, 0.1f, 0.0f, 0.02f, 0.20f, 4.0f, {0, 0, 0, 1}, 0.0f, 303u},
    {"Neptune.tga", 0.22f, 0.0f, 0.0f, 0.25f, 0.50f, 0.0f, {0.6f, 0.8f, 1.0f, 1}, 0.45f, 404u},
    {"Pluto.tga", -0.15f, 0.15f, 0.0f, 0.04f, 0.25f, 4.0f, {0.8f, 0.85f, 1.0f, 1}, 0.12f, 505u},
    {"Venus.tga", 0.3f, 0.1f, 0.0f, 0.30f, 0.35f, 0.0f, {1.0f, 0.97f, 0.85f, 1}, 0.40f, 606u},
};

// The light comes from the upper left and a little in front.
static const V3 LIGHT = {-0.62f, 0.50f, 0.55f};

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static V3 v3(float x, float y, float z) {
    return V3{x, y, z};
}

static float dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

static V3 scale(V3 a, float s) {
    return V3{a.x * s, a.y * s, a.z * s};
}

static V3 add(V3 a, V3 b) {
    return V3{a.x + b.x, a.y + b.y, a.z + b.z};
}

static V3 normalize(V3 a) {
    return scale(a, 1.0f / std::sqrt(dot(a, a)));
}

static V3 cross(V3 a, V3 b) {
    return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

static Rgba mul(Rgba c, float k) {
    return Rgba{c.r * k, c.g * k, c.b * k, c.a};
}

// View space to body space: undo the roll on screen, then the tilt, then turn to the longitude.
static V3 to_body(const PlanetLook &look, V3 n) {
    const float cr = std::cos(look.roll);
    const float sr = std::sin(look.roll);
    V3 p = {cr * n.x + sr * n.y, -sr * n.x + cr * n.y, n.z};
    const float cp = std::cos(look.pitch);
    const float sp = std::sin(look.pitch);
    p = V3{p.x, cp * p.y - sp * p.z, sp * p.y + cp * p.z};
    const float cs = std::cos(look.spin);
    const float ss = std::sin(look.spin);
    return V3{cs * p.x + ss * p.z, p.y, -ss * p.x + cs * p.z};
}

// Where p lies relative to a feature at latitude lat0, longitude lon0: east and north offsets in
// radians along the surface.
static V2 local_offset(V3 p, float lat0, float lon0) {
    const float lat = std::asin(clampf(p.y, -1.0f, 1.0f));
    float dlon = std::atan2(p.x, p.z) - lon0;
    while (dlon > MATH_PI_F) {
        dlon -= 2 * MATH_PI_F;
    }
    while (dlon < -MATH_PI_F) {
        dlon += 2 * MATH_PI_F;
    }
    return V2{dlon * std::cos(lat), lat - lat0};
}

// A piecewise colour ramp over stops sorted by position.
struct Stop {
    float at;
    Rgba c;
};

static Rgba ramp(const Stop *s, int n, float t) {
    if (t <= s[0].at) {
        return s[0].c;
    }
    for (int i = 1; i < n; ++i) {
        if (t <= s[i].at) {
            return mix_rgba(s[i - 1].c, s[i].c, smoothstepf(s[i - 1].at, s[i].at, t));
        }
    }
    return s[n - 1].c;
}

// A field of impact craters scattered over the sphere by a seed.
struct Crater {
    V3 c;
    float radius, cos_reach, depth;
    bool bright;
};

static constexpr int MAX_CRATERS = 200;

struct CraterField {
    Crater craters[MAX_CRATERS];
    int count;
};

static CraterField make_craters(uint32_t seed, int count, float smallest, float largest) {
    CraterField f;
    f.count = count;
    uint32_t s = seed;
    for (int i = 0; i < count; ++i) {
        const float z = scatter_next(s) * 2.0f - 1.0f;
        const float a = scatter_next(s) * 2.0f * MATH_PI_F;
        const float r = std::sqrt(1.0f - z * z);
        Crater &k = f.craters[i];
        k.c = V3{r * std::cos(a), z, r * std::sin(a)};
        const float u = scatter_next(s);
        // Many small craters, few large ones.
        k.radius = smallest + (largest - smallest) * u * u * u;
        k.cos_reach = std::cos(k.radius * 2.2f);
        k.depth = 0.6f + 0.4f * scatter_next(s);
        k.bright = scatter_next(s) < 0.25f;
    }
    return f;
}

// Adds the craters' relief to height and their tone to shade at the body point p.
static void apply_craters(const CraterField &f, V3 p, float &height, float &shade) {
    for (int i = 0; i < f.count; ++i) {
        const Crater &k = f.craters[i];
        const float cd = dot(p, k.c);
        if (cd < k.cos_reach) {
            continue;
        }
        const float t = std::acos(clampf(cd, -1.0f, 1.0f)) / k.radius;
        const float size = k.radius * k.depth;
        // A flat floor with steep walls, and a rounded rim thrown up around it.
        if (t < 1.0f) {
            const float t2 = t * t;
            height -= (1.0f - t2 * t2) * size * 0.45f;
            shade *= 0.9f;
        }
        const float rim = (t - 1.0f) / 0.28f;
        height += std::exp(-rim * rim) * size * 0.18f;
        if (k.bright && t > 0.9f) {
            shade *= 1.0f + 0.22f * smoothstepf(2.2f, 1.0f, t);
        }
    }
}

// Scattered once, on the first use of any planet surface.
static CraterField mercury_craters;
static CraterField mars_craters;
static CraterField pluto_craters;
static bool craters_ready = false;

static void init_craters() {
    if (craters_ready) {
        return;
    }
    mercury_craters = make_craters(LOOKS[MERCURY].seed, 150, 0.02f, 0.22f);
    mars_craters = make_craters(LOOKS[MARS].seed, 40, 0.02f, 0.14f);
    pluto_craters = make_craters(LOOKS[PLUTO].seed, 28, 0.02f, 0.10f);
    craters_ready = true;
}

// The surface of each planet at body point p: its colour and its height for the relief.
static Rgba surface(int kind, V3 p, float &height) {
    const uint32_t seed = LOOKS[kind].seed;
    height = 0.0f;
    switch (kind) {
        case JUPITER: {
            static const Stop bands[] = {
                {-0.95f, rgb8(150, 138, 125)}, {-0.70f, rgb8(178, 160, 138)},
                {-0.55f, rgb8(222, 208, 184)}, {-0.46f, rgb8(184, 148, 112)},
                {-0.38f, rgb8(236, 222, 196)}, {-0.28f, rgb8(214, 182, 140)},
                {-0.22f, rgb8(168, 112, 72)},  {-0.12f, rgb8(186, 128, 84)},
                {-0.07f, rgb8(240, 226, 200)}, {0.02f, rgb8(236, 210, 166)},
                {0.07f, rgb8(244, 232, 210)},  {0.12f, rgb8(160, 104, 66)},
                {0.24f, rgb8(176, 118, 78)},   {0.30f, rgb8(236, 224, 200)},
                {0.40f, rgb8(198, 160, 120)},  {0.47f, rgb8(230, 214, 186)},
                {0.58f, rgb8(190, 160, 128)},  {0.72f, rgb8(170, 152, 132)},
                {0.95f, rgb8(140, 128, 118)},
            };
            const float streak = fbm3(seed, v3(p.x * 2.2f, p.y * 16.0f, p.z * 2.2f), 5, 0.55f);
            const float swirl = fbm3(seed + 7, v3(p.x * 6.0f, p.y * 10.0f, p.z * 6.0f), 4, 0.5f);
            const float v = p.y + 0.022f * streak + 0.012f * swirl;
            Rgba c = ramp(bands, static_cast<int>(sizeof bands / sizeof bands[0]), v);
            c = mul(c, 1.0f + 0.07f * fbm3(seed + 3, v3(p.x * 4, p.y * 40, p.z * 4), 3, 0.6f));
            // The great red oval in the southern belts, with a pale collar around it.
            const V2 o = local_offset(p, -0.36f, 0.42f);
            const float e = (o.x / 0.20f) * (o.x / 0.20f) + (o.y / 0.105f) * (o.y / 0.105f);
            const float ring = 0.5f + 0.5f * std::sin(std::sqrt(e) * 9.0f + 2.0f * swirl);
            const Rgba spot = mix_rgba(rgb8(196, 92, 58), rgb8(214, 128, 84), 0.6f * ring);
            c = mix_rgba(c, rgb8(240, 226, 204), 0.75f * smoothstepf(1.7f, 1.1f, e));
            c = mix_rgba(c, spot, smoothstepf(1.05f, 0.8f, e));
            return c;
        }
        case MARS: {
            const float lo = fbm3(seed, scale(p, 1.7f), 5, 0.5f);
            const float hi = fbm3(seed + 1, scale(p, 7.0f), 4, 0.55f);
            const float south = smoothstepf(0.35f, -0.35f, p.y);
            Rgba c = mix_rgba(rgb8(214, 124, 70), rgb8(176, 88, 48), 0.5f + 0.5f * hi);
            const float dark = smoothstepf(0.02f, 0.32f, lo + 0.12f * hi + 0.18f * south);
            c = mix_rgba(c, rgb8(104, 56, 38), 0.85f * dark);
            height = -0.05f * lo - 0.008f * hi;
            float shade = 1.0f;
            apply_craters(mars_craters, p, height, shade);
            c = mul(c, shade);
            const float cap = std::max(smoothstepf(0.945f, 0.965f, p.y + 0.02f * hi + 0.01f * lo),
                                       smoothstepf(-0.93f, -0.96f, p.y + 0.03f * hi));
            c = mix_rgba(c, rgb8(252, 250, 246), cap);
            height *= 1.0f - cap;
            return c;
        }
        case MERCURY: {
            const float lo = fbm3(seed, scale(p, 2.0f), 5, 0.55f);
            const float hi = fbm3(seed + 1, scale(p, 9.0f), 3, 0.5f);
            Rgba c = mix_rgba(rgb8(122, 118, 114), rgb8(172, 166, 158), 0.5f + 0.45f * lo);
            c = mul(c, 1.0f + 0.06f * hi);
            height = 0.01f * hi;
            float shade = 1.0f;
            apply_craters(mercury_craters, p, height, shade);
            return mul(c, shade);
        }
        case NEPTUNE: {
            const float streak = fbm3(seed, v3(p.x * 2.0f, p.y * 14.0f, p.z * 2.0f), 5, 0.55f);
            const float bands = 0.5f + 0.5f * std::sin(p.y * 11.0f + 0.9f * streak);
            Rgba c = mix_rgba(rgb8(44, 96, 214), rgb8(30, 70, 178), 0.6f * bands);
            c = mix_rgba(c, rgb8(26, 56, 150), smoothstepf(0.55f, 0.9f, std::fabs(p.y)));
            // The dark oval and the white clouds that trail along its southern edge.
            const V2 o = local_offset(p, -0.34f, -0.15f);
            const float e = (o.x / 0.21f) * (o.x / 0.21f) + (o.y / 0.085f) * (o.y / 0.085f);
            c = mix_rgba(c, rgb8(18, 34, 104), smoothstepf(1.1f, 0.7f, e + 0.15f * streak));
            const V2 w = local_offset(p, -0.45f, -0.05f);
            const float cloud = (w.x / 0.20f) * (w.x / 0.20f) + (w.y / 0.03f) * (w.y / 0.03f);
            c = mix_rgba(c, rgb8(235, 244, 255), 0.85f * smoothstepf(1.0f, 0.3f, cloud));
            const float cirrus = fbm3(seed + 5, v3(p.x * 3.0f, p.y * 30.0f, p.z * 3.0f), 4, 0.5f);
            const float belt = std::exp(-((p.y - 0.42f) / 0.06f) * ((p.y - 0.42f) / 0.06f)) +
                               std::exp(-((p.y + 0.66f) / 0.04f) * ((p.y + 0.66f) / 0.04f));
            c = mix_rgba(c, rgb8(225, 238, 255), 0.8f * belt * smoothstepf(0.1f, 0.45f, cirrus));
            return c;
        }
        case PLUTO: {
            const float lo = fbm3(seed, scale(p, 2.2f), 5, 0.55f);
            const float hi = fbm3(seed + 1, scale(p, 8.0f), 4, 0.5f);
            Rgba c =
                mix_rgba(rgb8(212, 188, 156), rgb8(150, 108, 78), smoothstepf(-0.2f, 0.4f, lo));
            c = mul(c, 1.0f + 0.08f * hi);
            height = 0.02f * hi;
            float shade = 1.0f;
            apply_craters(pluto_craters, p, height, shade);
            c = mul(c, shade);
            // A dark, reddish equatorial belt on the western side.
            const V2 belt = local_offset(p, -0.12f, -0.95f);
            const float bd =
                (belt.x / 0.75f) * (belt.x / 0.75f) + (belt.y / 0.24f) * (belt.y / 0.24f);
            c = mix_rgba(c, rgb8(88, 46, 32), 0.9f * smoothstepf(1.1f, 0.6f, bd + 0.3f * hi));
            // The bright, smooth plain: a heart of two lobes.
            const V2 h = local_offset(p, 0.12f, 0.38f);
            const float hx = h.x / 0.36f + 0.06f * hi;
            const float hy = h.y / 0.36f + 0.08f + 0.05f * lo;
            const float q = hx * hx + hy * hy - 1.0f;
            const float heart = q * q * q - hx * hx * hy * hy * hy;
            const float plain = smoothstepf(0.03f, -0.05f, heart + 0.06f * hi);
            const float cells = 1.0f + 0.05f * fbm3(seed + 2, scale(p, 14.0f), 3, 0.5f);
            c = mix_rgba(c, mul(rgb8(252, 242, 226), cells), plain);
            height *= 1.0f - plain;
            return c;
        }
        default: {
            // Cloud tops twisted by latitude into broad chevrons, low in contrast.
            const float twist = 2.2f * std::fabs(p.y);
            const float ct = std::cos(twist);
            const float st = std::sin(twist);
            const V3 q = {ct * p.x + st * p.z, p.y, -st * p.x + ct * p.z};
            const float warp = fbm3(seed, scale(q, 2.5f), 4, 0.5f);
            const float f =
                fbm3(seed + 1, v3(q.x * 2.0f + warp, q.y * 5.0f, q.z * 2.0f + warp), 5, 0.55f);
            Rgba c =
                mix_rgba(rgb8(248, 236, 190), rgb8(214, 182, 118), smoothstepf(-0.4f, 0.7f, f));
            return mix_rgba(c, rgb8(250, 244, 215),
                            0.35f * smoothstepf(0.6f, 0.95f, std::fabs(p.y)));
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

Rgba planet_surface(int kind, V3 n) {
    init_craters();
    const PlanetLook &look = LOOKS[kind];
    float h0 = 0.0f;
    const Rgba albedo = surface(kind, to_body(look, n), h0);
    V3 normal = n;
    if (look.bump > 0.0f) {
        // Relief from the height's slope along two directions in the tangent plane.
        const V3 helper = std::fabs(n.x) < 0.9f ? v3(1, 0, 0) : v3(0, 1, 0);
        const V3 t1 = normalize(cross(helper, n));
        const V3 t2 = cross(n, t1);
        const float eps = 0.004f;
        float h1 = 0.0f;
        float h2 = 0.0f;
        surface(kind, to_body(look, normalize(add(n, scale(t1, eps)))), h1);
        surface(kind, to_body(look, normalize(add(n, scale(t2, eps)))), h2);
        const float g1 = (h1 - h0) / eps;
        const float g2 = (h2 - h0) / eps;
        normal = normalize(add(n, scale(add(scale(t1, g1), scale(t2, g2)), -look.bump * 0.1f)));
    }
    const float ndl = dot(normal, normalize(LIGHT));
    const float lit = std::pow(clampf((ndl + look.wrap) / (1.0f + look.wrap), 0.0f, 1.0f), 0.8f);
    const float mu = clampf(n.z, 0.0f, 1.0f);
    const float limb = 1.0f - look.limb * (1.0f - std::sqrt(mu));
    const float light = 0.035f + 0.965f * lit * limb;
    Rgba c = mul(albedo, light);
    // Haze brightens the lit rim of the planets with thick air.
    const float rim = std::pow(1.0f - mu, 3.0f) * clampf(ndl + 0.3f, 0.0f, 1.0f);
    c.r += look.haze.r * rim * look.haze_strength;
    c.g += look.haze.g * rim * look.haze_strength;
    c.b += look.haze.b * rim * look.haze_strength;
    c.a = 1.0f;
    return c;
}

bool write_planets(const std::string &dir) {
    for (int kind = 0; kind < PLANET_KINDS; ++kind) {
        Canvas cv = canvas_make(PLANET_SIZE, PLANET_SIZE);
        const float centre = PLANET_SIZE * 0.5f;
        // One texel of margin keeps the disc off the edges that repeat into each other.
        const float radius = centre - 1.0f;
        for (int y = 0; y < PLANET_SIZE; ++y) {
            for (int x = 0; x < PLANET_SIZE; ++x) {
                const float dx = (x + 0.5f - centre) / radius;
                const float dy = (centre - (y + 0.5f)) / radius;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float coverage = clampf((1.0f - d) * radius + 0.5f, 0.0f, 1.0f);
                if (coverage <= 0.0f) {
                    continue;
                }
                // Edge texels take the colour just inside the rim.
                const float inside = std::min(d, 1.0f - 0.5f / radius);
                const float k = d > 0.0f ? inside / d : 0.0f;
                const V3 n = {dx * k, dy * k, std::sqrt(std::max(0.0f, 1.0f - inside * inside))};
                canvas_over(cv, x, y, planet_surface(kind, n), coverage);
            }
        }
        if (!canvas_write_tga(cv, dir + "/" + LOOKS[kind].file, 4)) {
            return false;
        }
    }
    return true;
}
