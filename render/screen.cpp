// The picture's size, where frames are drawn, and the shared sky colours.

#include "render/screen.h"

const int window_width = 640;
const int window_height = 480;

int draw_width = 640;
int draw_height = 480;

float gradient_top[3] = {0.0f, 0.0f, 0.0f};
float gradient_bottom[3] = {0.0f, 0.0f, 0.0f};
