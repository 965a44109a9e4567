#pragma once
// What a texture hands those that use it: the texture environments, which sample it (the calls a texture
// makes on them are declared with them, Runtime/Shaders/Properties/TexEnv.h), and the procedural materials,
// which make textures and reload with them (calls the procedural unit installs with the classes'
// registration). Called when a texture's users or settings change, never per draw.

#include "Runtime/Shaders/Properties/TexEnv.h"

class Texture;

namespace Prismal
{
    // Puts a texture (or none) into one of the device's built-in environments; with a texture its
    // (texel width, texel height, width, height) goes to texelSizeOut when given and to the built-in
    // vector at the index when it is not -1.
    void SetBuiltinTexEnvTexture(TexEnv& env, Texture* texture, float* texelSizeOut, int builtinVectorIndex);
}

struct ProceduralMaterialCalls
{
    // Sets up the procedural-material class; the texture class's set-up runs it.
    void (*initializeClass)() = nullptr;
    // Unloads and/or reloads the textures of every live procedural material (after the other textures).
    void (*reload)(bool unload, bool load) = nullptr;
};

// The table is copied; empty entries are skipped.
void SetProceduralMaterialCalls(const ProceduralMaterialCalls& calls);
