#pragma once
// Grab passes copy what the current camera has rendered so far into a temporary render texture and
// publish it in the global property sheet: unnamed ones as "_GrabTexture" at every use, named ones under
// their name once per frame.

namespace Prismal
{
    // Applies a grab pass with its grab texture name (-1 for none).
    void ApplyGrabPass(int grabTextureName);
    // Gives every grab texture back to the temporary pool (after the cameras have rendered).
    void ReleaseGrabTextures();
    // Drops the grab textures without giving them back (the pool is going).
    void ForgetGrabTextures();
}
