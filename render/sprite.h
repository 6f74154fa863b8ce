// Sprite record, its drawing and fading, and the window's pixel projection.
#pragma once

#include <cstdint>

// A textured quad drawn centred on a point; nineteen 32-bit words, copied by value.
struct Sprite {
    int32_t texture;    // GL texture name (a TEX_ constant)
    int32_t visible;    // 0: not drawn, fade frozen
    float alpha;        // fade level 0..1, used for all four colour components
    uint32_t reserved0; //
    float fade_speed;   // alpha change per second
    float angle;        // rotation in degrees, counter-clockwise on screen
    uint32_t reserved1; //
    uint32_t reserved2; //
    float x;            // position kept by the owner; draw_sprite does not read it
    float y;            //
    float u_offset;     // left edge of the texture window
    float v_offset;     // bottom edge of the texture window (not read by draw_sprite)
    float u_span;       // width of the texture window
    float v_span;       // height of the texture window (not read by draw_sprite)
    uint32_t reserved3[5];
};
static_assert(sizeof(Sprite) == 19 * 4, "Sprite is nineteen 32-bit words");

// Readies a sprite as its creator fills it: the texture's whole window at the given alpha,
// visible, no fade; the angle, position and reserved words are left as they are.
void sprite_setup(Sprite *sprite, int texture, float alpha);

// Draws the sprite centred at (x, y) of the pixel projection and advances its fade by frame_time.
void draw_sprite(Sprite *sprite, int blend, float x, float y, float width, float height,
                 float scale, double frame_time);

// Whether draw_sprite's quad for this sprite at (x, y), width x height at scale, lies wholly
// outside the window_width x window_height picture, with a pixel to spare: none of it can reach
// a pixel of the picture, however it is turned.
bool sprite_outside_picture(const Sprite *sprite, float x, float y, float width, float height,
                            float scale);

// As draw_sprite, but a sprite wholly outside the picture is not handed to GL (while skipping is
// on); its fade advances all the same, so the picture and the sprite are as draw_sprite leaves
// them.
void draw_sprite_if_seen(Sprite *sprite, int blend, float x, float y, float width, float height,
                         float scale, double frame_time);

// Turns the skip of draw_sprite_if_seen on (the default) or off, where it draws every sprite as
// draw_sprite does: the two pictures can be compared, and the cost of each measured.
void sprite_set_skip_unseen(bool skip);

// Pushes projection and modelview and installs the 640 x 480 pixel projection, origin lower left.
void begin_2d();

// Pops the two matrices pushed by begin_2d; leaves the modelview matrix current.
void end_2d();
