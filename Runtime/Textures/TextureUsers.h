#pragma once
// What a texture hands the code above it that uses it: the shader code's texture environments, which sample
// it (link-time functions with one implementation, Runtime/Shaders/Prismal/TexEnv.cpp), and the procedural
// materials, which make textures and reload with them (calls the procedural unit installs with the classes'
// registration). Called when a texture's users or settings change, never per draw.

class Texture;

namespace Prismal
{
    class TexEnv;

    // Records the texture env samples and env's index in that texture's list of users (null and -1: none).
    void SetTexEnvTextureUser(TexEnv& env, Texture* texture, int index);
    // Hands env its texture's mip bias, or its UV scale.
    void SetTexEnvMipBias(TexEnv& env, float bias);
    void SetTexEnvUVScale(TexEnv& env, float x, float y);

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
