#pragma once
// The number of frames the player loop has finished; the loop increments it at the end of each frame.
// Fonts stamp the glyphs a frame uses with it.

extern int PlayerFrameCounter;
