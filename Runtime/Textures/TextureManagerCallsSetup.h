#pragma once
// Fills the texture entries of the game managers' texture calls (Runtime/Misc/TextureManagerCalls.h): quality
// levels and the upload of loaded textures (the procedural ones: ProceduralTextureManagerCalls.h). Made with
// the classes' registration; calling it again changes nothing.

void InstallTextureManagerCalls();
