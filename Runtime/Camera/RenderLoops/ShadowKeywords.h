#pragma once
// The seven shadow keywords of the global keyword set, set for the light being drawn and reset after it,
// and the device and quality tests that tell the render loops whether shadows and soft shadows are on.

enum ShadowKeyword
{
    kShadowKeywordOff = 0,
    kShadowKeywordDepth,
    kShadowKeywordScreen,
    kShadowKeywordCube,
    kShadowKeywordSoft,
    kShadowKeywordSplitSpheres,
    kShadowKeywordNative,
    kShadowKeywordCount
};

// The keyword index of one of the seven (registered once, in the order above).
int GetShadowKeywordIndex(ShadowKeyword keyword);
// The interned id of "_ShadowProjectionParams".
int GetShadowProjectionParamsName();

// SHADOWS_OFF on, the six others off.
void SetNoShadowKeywords();
// The keywords for a shadowed light of the type (1 directional, 2 point), shadow type (0 none, 1 hard,
// 2 soft), drawn from a screen-space shadow texture or not.
void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softShadowsEnabled);
// The device allows soft shadows, the quality level's shadows setting is at least 2 and its shadow
// distance above 0.
bool AreSoftShadowsEnabled();
// Shader level 20 or more with render textures, cube render textures, depth textures and
// non-power-of-two render textures.
bool DeviceSupportsShadows();
