#pragma once
// What the game managers ask of the textures: a quality level's filtering and mip limit, the upload of the
// textures the loading thread read, and the procedural textures' batches. The textures install the calls
// when the classes are registered (InstallTextureManagerCalls, InstallProceduralTextureManagerCalls); an
// empty entry is skipped. Main thread but for the two batch calls, which a level's preload makes on the
// loading thread.

struct LoadProgress;

struct TextureManagerCalls
{
    // A quality level is applied: anisotropic mode and the number of mip levels skipped (reloading textures
    // when the limit changes).
    void (*applyQualityLevel)(int anisotropicTextures, int textureQuality) = nullptr;
    // The preload manager's main-thread step, before loaded objects are woken.
    void (*uploadPendingTextures)() = nullptr;
    // The same step: the procedural textures' finished images of the batch, when it is not done.
    void (*integrateProceduralTextures)(bool force) = nullptr;
    // A level's preload begins a new batch of procedural texture work; false when no procedural texture
    // system runs (the preload then waits for none).
    bool (*beginProceduralTextureBatch)() = nullptr;
    // After the level's objects are read: until the batch is done, progress growing by the materials linked.
    void (*waitForProceduralTextureBatch)(LoadProgress* progress) = nullptr;
};

// The table is copied.
void SetTextureManagerCalls(const TextureManagerCalls& calls);
const TextureManagerCalls& GetTextureManagerCalls();
