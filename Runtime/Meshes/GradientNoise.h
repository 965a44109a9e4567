#pragma once
// Two-dimensional gradient noise: improved Perlin noise in the plane z = 0, both inputs folded to their
// absolute values. A pure function; the result lies about in -1 to 1 and is 0 at every lattice point.

float GradientNoise2D(float x, float y);
