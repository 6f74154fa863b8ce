// The axis-aligned quads every 2D drawing is made of: plain, textured and colour gradient.
#pragma once

// Each quad runs (x0, y0), (x1, y0), (x1, y1), (x0, y1) in the current matrices: counter-clockwise
// when x0 < x1 and y0 < y1 in a y-up projection. None of them changes any enable state.

// Draws the quad in the current colour and texture state.
void render_quad(float x0, float y0, float x1, float y1);

// Draws the quad with texture coordinates (s0, t0) at (x0, y0) up to (s1, t1) at (x1, y1).
void render_textured_quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                          float t1);

// Draws the quad shaded from the bottom colour along y0 to the top colour along y1 (red, green,
// blue each); leaves the top colour current.
void render_gradient_quad(float x0, float y0, float x1, float y1, const float bottom[3],
                          const float top[3]);
