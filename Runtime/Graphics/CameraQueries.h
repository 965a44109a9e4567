#pragma once
// What the drawing code below the cameras (shaders and materials, the device's start-up, textures) reads of
// them: the camera rendering now, the window the cameras cover, the light falloff curve and the render
// settings' soft vegetation. Link-time functions with one implementation, Runtime/Camera/CameraQueries.cpp;
// none is called per draw.

#include "Runtime/Math/Rect.h"

class Matrix4x4f;

namespace Nerra
{
    // The screen viewport rect of the current camera (CameraRegistry's), at origin (0, 0) when zeroOrigin;
    // false when no camera is current.
    bool GetCurrentCameraScreenRect(bool zeroOrigin, Rectf& rect);
    // Whether the current camera renders in high dynamic range; false when no camera is current.
    bool GetCurrentCameraHDR();
    // The current camera's projection matrix; false when no camera is current.
    bool GetCurrentCameraProjection(Matrix4x4f& projection);
    // The cameras' window rect; false when there is no camera registry.
    bool GetCameraWindowRect(Rectf& rect);
    // Sets the cameras' window rect (their implicit aspects follow); nothing without a camera registry.
    void SetCameraWindowRect(const Rectf& rect);
    // A screen rect rounded to pixels as the cameras round their viewports.
    RectInt CameraRectToPixels(const Rectf& rect);
    // The falloff of a point or spot light over the squared normalised distance x.
    float GetLightAttenuation(float x);
    // Whether the current quality level has soft vegetation (the render settings' GetSoftVegetation).
    bool GetRenderSoftVegetation();
}
