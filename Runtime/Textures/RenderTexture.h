#pragma once
// Render textures: whether this device may render into textures at all.

class RenderTexture
{
public:
    // The device renders into textures (its capability record says so).
    static bool IsEnabled();
};
