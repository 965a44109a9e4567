#pragma once
// Fills the procedural texture entries of the game managers' texture calls (Runtime/Misc/TextureManagerCalls.h):
// the preload's batches of procedural texture work; and the texture class's calls into the procedural
// materials (Runtime/Textures/TextureUsers.h). Made with the classes' registration; calling it again changes
// nothing.

void InstallProceduralTextureManagerCalls();
