#pragma once
// Fills the procedural texture entries of the game managers' texture calls (Runtime/Misc/TextureManagerCalls.h):
// the preload's batches of procedural texture work. Made with the classes' registration; calling it again
// changes nothing.

void InstallProceduralTextureManagerCalls();
