#pragma once
// The player settings that the shell and the screen read. A plain value for now: the settings
// manager that loads them from the global managers file grows from this.

#include <string>

namespace Nerra
{
    struct PlayerSettings
    {
        int  targetGlesGraphics = -1;        // 1: ES 2 only; above 1 or -1: ES 3 may be tried
        bool use32BitDisplayBuffer = true;
        bool use24BitDepthBuffer = true;
        int  targetResolution = 0;
        bool useOSAutorotation = true;
        int  defaultScreenOrientation = 4;   // 0 portrait, 1 upside down, 2 landscape right, 3 landscape left, 4 auto
        bool allowedAutorotateToPortrait = true;
        bool allowedAutorotateToPortraitUpsideDown = true;
        bool allowedAutorotateToLandscapeRight = true;
        bool allowedAutorotateToLandscapeLeft = true;
        float accelerometerFrequency = 60.0f;
        bool enableHWStatistics = true;
        std::string iPhoneBundleIdentifier;
    };

    PlayerSettings& GetPlayerSettings();
}
