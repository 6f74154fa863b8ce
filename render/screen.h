// The fixed window size every drawing works in, the sky colours the overlays share, and a kept
// copy of the picture.
#pragma once

// The window is opened at this size and held there; drawing never reads the real size back.
extern const int window_width;
extern const int window_height;

// Sky gradient, red/green/blue. Written once by world_setup_drawing() at start-up; never reset.
extern float gradient_top[3];
extern float gradient_bottom[3];

// Where the window_width x window_height picture is shown in a framebuffer: lower-left corner
// and size, in framebuffer pixels with y upwards.
struct PictureFit {
    int x, y, width, height;
};

// The largest rectangle of the picture's shape that fits the framebuffer, centred; the picture
// itself at (0, 0) when the framebuffer is window_width x window_height.
PictureFit fit_picture(int framebuffer_width, int framebuffer_height);

// Shows the picture drawn in the framebuffer's lower-left window_width x window_height pixels at
// fit, scaled, with black bars around it; leaves the GL state as it found it, and does nothing
// when the framebuffer is the picture's own size.
void present_picture(const PictureFit &fit, int framebuffer_width, int framebuffer_height);

// Keeps the picture in the back buffer's lower-left window_width x window_height pixels in the
// TEX_FRAME_COPY texture.
void render_keep_frame();

// Puts the picture kept by render_keep_frame() back over the whole window, pixel for pixel, in
// its own pixel projection; leaves blending, the alpha test and texturing as it needs them
// (off, off, on) and the depth test on.
void render_restore_frame();
