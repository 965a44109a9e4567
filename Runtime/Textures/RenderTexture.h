#pragma once
// Render textures: colour and depth surfaces that cameras and scripts draw into.

class RenderTexture
{
public:
    // The device renders into textures (its capability record says so).
    static bool IsEnabled();
    // The render texture drawn into, or null while drawing into the back buffer.
    static RenderTexture* GetActive();
};
