// The picture's fixed size every drawing works in, where a frame is drawn, the sky colours the
// overlays share, and the copies of the picture.
#pragma once

// The picture's size: every drawing works in these pixels, whatever the window's size. A window
// or a screen of another size shows the picture scaled to fit.
extern const int window_width;
extern const int window_height;

// Where each frame is drawn: the framebuffer's lower-left draw_width x draw_height pixels, with
// the viewport scaling the picture's pixels onto them. The picture's own size, smaller only on a
// framebuffer too small to hold it. Written by render_set_framebuffer(), which the shell calls
// when the framebuffer changes size; read by the world's sky and the picture's copies.
extern int draw_width;
extern int draw_height;

// Sky gradient, red/green/blue, read by the world's sky and the overlays' gradient band.
// Written once at start-up by world_setup_drawing() (a viewer writes its band's colours).
extern float gradient_top[3];
extern float gradient_bottom[3];

// Where the window_width x window_height picture is shown in a framebuffer: lower-left corner
// and size, in framebuffer pixels with y upwards.
struct PictureFit {
    int x, y, width, height;
};

// The largest framebuffer the picture may be shown across, each way.
struct PictureLimits {
    int width, height;
};

// What the current GL context can show the picture across, each way: the lesser of its largest
// viewport (GL_MAX_VIEWPORT_DIMS) and its largest texture (GL_MAX_TEXTURE_SIZE), as the picture
// is shown through a copy in a texture.
PictureLimits render_context_limits();

// The picture is fitted within limits from now on (the shell gives render_context_limits() once
// its window opens; a test may give its own). Until then, none.
void render_set_limits(const PictureLimits &limits);

// The limits the picture is fitted within.
PictureLimits render_limits();

// The largest rectangle of the picture's shape that fits the framebuffer and the limits, centred
// in the framebuffer; the picture itself at (0, 0) when the framebuffer is window_width x
// window_height.
PictureFit fit_picture(int framebuffer_width, int framebuffer_height);

// Sets where the next frames are drawn for a framebuffer of this size: draw_width x draw_height
// is the picture's own size, or its fit where the framebuffer is smaller; an empty framebuffer
// (a minimised window) changes nothing.
void render_set_framebuffer(int framebuffer_width, int framebuffer_height);

// Shows the frame drawn in the framebuffer's lower-left draw_width x draw_height pixels at fit,
// scaled, with black bars around it however large the framebuffer; leaves the GL state as it
// found it, and does nothing when the picture fills a framebuffer of its own size.
void present_picture(const PictureFit &fit, int framebuffer_width, int framebuffer_height);

// Makes the whole framebuffer opaque (alpha 1) where it has alpha bits at all, so that a
// compositor shows the frame and never what lies behind the window; leaves the GL state as it
// found it.
void render_make_opaque();

// Keeps the frame in the back buffer's lower-left draw_width x draw_height pixels in the
// TEX_FRAME_COPY texture.
void render_keep_frame();

// Puts the frame kept by render_keep_frame() back over the whole picture in its own pixel
// projection: pixel for pixel while the draw size is unchanged, scaled when it changed since.
// Leaves blending, the alpha test and texturing as it needs them (off, off, on) and the depth
// test on.
void render_restore_frame();
