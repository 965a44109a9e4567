#pragma once
// Fills the game managers' texture calls (Runtime/Misc/TextureManagerCalls.h) with the textures' own:
// quality levels, the upload of loaded textures and the procedural texture batches. Made with the texture
// classes' registration; calling it again changes nothing.

void InstallTextureManagerCalls();
