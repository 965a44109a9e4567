#pragma once
// The table through which optional modules join the player loop; modules below the player fill it.

// Filled once by the modules' class initialisation; empty entries are skipped.
struct PlayerLoopHooks
{
    typedef void (*Hook)();
    Hook physicsAnimatorsLate = nullptr;
    Hook animatorsLate = nullptr;
    Hook animatorsEarly = nullptr;
    Hook physicsAnimatorsEarly = nullptr;
    Hook physicsSimulate = nullptr;
    Hook physicsInterpolate = nullptr;
    Hook physicsZeroStep = nullptr;
    Hook clothUpdate = nullptr;
    Hook physicsPreStep = nullptr;
    Hook physics2DInterpolate = nullptr;
    Hook physics2DStep = nullptr;
    Hook crowdUpdate = nullptr;
    Hook legacyAnimationRender = nullptr;
    Hook legacyAnimationUpdate = nullptr;
    Hook canvasBeforeRender = nullptr;
    Hook canvasOverlay = nullptr;
    Hook canvasUpdate = nullptr;
    // The script runtime's mouse-event dispatch: whether the GUI used the mouse, whether to skip cameras that
    // draw into textures.
    void (*sendMouseEvents)(int mouseUsed, int skipRenderTextureCameras) = nullptr;
};
PlayerLoopHooks& GetPlayerLoopHooks();
