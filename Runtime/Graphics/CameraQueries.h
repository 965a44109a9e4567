#pragma once
// What the drawing code below the cameras (shaders and materials, the device's start-up, textures, mesh
// drawing) reads of them: the camera rendering now and the window the cameras cover. The camera registry
// installs the answers when it is made (SetCameraQueries); until then each query answers as with no camera.
// None is called per draw.

#include "Runtime/Math/Rect.h"

class Matrix4x4f;

namespace Nerra
{
    struct CameraQueries
    {
        bool (*currentScreenRect)(bool zeroOrigin, Rectf& rect) = nullptr;
        bool (*currentHDR)() = nullptr;
        bool (*currentProjection)(Matrix4x4f& projection) = nullptr;
        bool (*currentWorldToCamera)(Matrix4x4f& matrix) = nullptr;
        bool (*windowRect)(Rectf& rect) = nullptr;
        void (*setWindowRect)(const Rectf& rect) = nullptr;
    };

    // The table is copied.
    void SetCameraQueries(const CameraQueries& queries);

    // The screen viewport rect of the current camera (CameraRegistry's), at origin (0, 0) when zeroOrigin;
    // false when no camera is current.
    bool GetCurrentCameraScreenRect(bool zeroOrigin, Rectf& rect);
    // Whether the current camera renders in high dynamic range; false when no camera is current.
    bool GetCurrentCameraHDR();
    // The current camera's projection matrix; false when no camera is current.
    bool GetCurrentCameraProjection(Matrix4x4f& projection);
    // The world-to-camera matrix of the camera rendering now; false when none does.
    bool GetCurrentCameraWorldToCamera(Matrix4x4f& matrix);
    // The cameras' window rect; false when there is no camera registry.
    bool GetCameraWindowRect(Rectf& rect);
    // Sets the cameras' window rect (their implicit aspects follow); nothing without a camera registry.
    void SetCameraWindowRect(const Rectf& rect);
}
