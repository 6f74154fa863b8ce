// The planar angle and distance helpers of the satellite's motion.
#pragma once

// Angle of (x, y) in degrees, counter-clockwise from +x, 0 to 360; NaN for (0, 0).
float planar_angle(float x, float y);

// Distance of (x1, y1) and (x2, y2) in single precision.
float planar_distance(float x1, float y1, float x2, float y2);

// Folds an angle: fmod(v, 360) above 0, else 360 - |trunc(v)|.
float wrap_degrees(double v);

// wrap_degrees(planar_angle(x, y)).
float planar_angle_wrapped(float x, float y);
