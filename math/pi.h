// The one value of pi the program and its tools use, in double and in single precision.
#pragma once

constexpr double MATH_PI = 3.14159265358979323846;
// The double rounded to the nearest float (3.14159274f): the game's angle arithmetic is done in
// single precision, so a quarter turn keeps its cosine residue of -4.37e-8.
constexpr float MATH_PI_F = static_cast<float>(MATH_PI);
