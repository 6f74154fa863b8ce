// Three-float vector arithmetic, rotations and planar angles.
