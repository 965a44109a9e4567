#pragma once
// Render textures: colour and depth surfaces that cameras and scripts draw into.

class RenderTexture
{
public:
    // The render texture drawn into, or null while drawing into the back buffer.
    static RenderTexture* GetActive();
};
