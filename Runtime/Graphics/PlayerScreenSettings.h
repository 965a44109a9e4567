#pragma once
// What the screen manager reads of the player settings, which sit above it. The player settings install
// their answer when they are made.

namespace Nerra
{
    // Whether the player settings allow autorotation to orientation (0 portrait, 1 portrait upside down,
    // 2 landscape right, 3 landscape left); true when there are no player settings.
    bool PlayerSettingsAllowAutorotation(int orientation);
    // Null takes the answer out.
    void SetPlayerSettingsAutorotationCall(bool (*allows)(int orientation));
}
