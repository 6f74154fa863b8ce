// 2D screen overlays: drift layers, bands, letterbox bars, debug segments, circles, proximity.
#pragma once

#include "math/vec3.h"
#include "render/sprite.h"

#include <cstdint>

// A fading, drifting, tiled texture quad; positions and sizes in a space 640 units wide.
struct DriftLayer {
    int32_t texture;  // GL texture name
    int32_t visible;  // 0: not drawn, not advanced
    float alpha;      // fade level 0..1, used for all four colour components
    float blend_mode; // exactly 1.0: additive; anything else: darkening
    float fade_speed; // alpha change per second
    float x;          // centre, virtual units
    float y;          //
    float u_repeat;   // texture repeats across the quad
    float v_repeat;   //
    float width;      // full size, virtual units
    float height;     //
    float speed_x;    // drift per second, virtual units
    float speed_y;    //
};
static_assert(sizeof(DriftLayer) == 13 * 4, "DriftLayer is thirteen 32-bit words");

// A line to draw for debugging; window pixels, y down from the top edge; only x and y are drawn.
struct DebugSegment {
    Vec3 start;
    Vec3 end;
    Vec3 direction;
};

// Layers for programs built on the kit: such a program writes them and draws them with
// draw_drift_layer(); zero at start, and the game never touches them.
extern DriftLayer drift_layers[20];

// Fades, drifts and draws the layer scaled to screen_width; the caller enables texturing and
// blending and has a pixel projection current; sets only the blend function.
void draw_drift_layer(DriftLayer *layer, int screen_width, double frame_time);

// Draws a full-width band from band_y up band_height pixels in its own pixel projection: the sky
// gradient when mode is 1, otherwise the texture; sets the viewport to width x height.
void draw_band(int mode, int texture, int width, int height, int band_y, int band_height);

// Draws the sprite's texture at its alpha over (0, 0)-(width, height); touches no enable state.
void draw_fullscreen_texture(const Sprite *sprite, int width, int height);

// Draws black bars below band_y and above band_y + band_height; the caller disables texturing.
void draw_letterbox_bars(int width, int height, int band_y, int band_height);

// Draws the segment in white and its direction, 20 pixels long, in pink.
void draw_debug_segment(const DebugSegment *segment);

// Loads the identity on the current matrix and draws a circle outline in the caller's colour,
// starting straight above the centre and running clockwise.
void draw_circle(float cx, float cy, float radius, int segments, float line_width);

// 1 when (px, py) lies within max_distance of the segment (ax, ay)-(bx, by), else 0.
int point_near_segment(float ax, float ay, float bx, float by, float px, float py,
                       float max_distance);
