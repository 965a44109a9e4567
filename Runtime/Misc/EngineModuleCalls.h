#pragma once
// What the game managers ask of the modules above them (the graphics device, render textures, renderers,
// text, particles, lightmaps, the on-screen keyboard). A call struct: the player fills it when the engine
// starts (InitializeEngine); an empty entry is skipped, so a program without those modules loads levels and
// applies settings without them. Main thread only.

class AwakeQueue;

struct EngineModuleCalls
{
    // As a single level load completes.
    void (*hideOnScreenKeyboard)() = nullptr;
    // Whether a graphics device exists.
    bool (*deviceExists)() = nullptr;
    // After a single level load, before the script runtime collects its garbage: the free temporary render
    // textures go and the device forgets the state it cached.
    void (*releaseRenderStateAfterLoad)() = nullptr;
    // After that collection: one particle frame for what the level brought and the renderers made ready to draw.
    void (*updateRenderersAfterLoad)() = nullptr;
    // Before the previous level's objects go: the cached text meshes are dropped.
    void (*flushTextMeshes)() = nullptr;
    // After an additive load: the loaded level's lightmap settings in the queue hand their lightmaps to the
    // level's own.
    void (*appendLoadedLightmaps)(const AwakeQueue& queue) = nullptr;
};

// The player owns the table's contents: it sets them once at start-up; the table is copied.
void SetEngineModuleCalls(const EngineModuleCalls& calls);
const EngineModuleCalls& GetEngineModuleCalls();
