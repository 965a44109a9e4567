#pragma once
// The root canvases in drawing order and the three player-loop hooks that drive them: the rectangles
// each frame, the camera canvases queued before the cameras render, the overlay canvases drawn after them.
// Main thread only.

#include "Runtime/Allocator/dynamic_array.h"

namespace UI
{
    class Canvas;

    // The canvases without a parent canvas, by depth key (the canvas's sort key), largest first.
    namespace CanvasList
    {
        // Made by the canvas class's initialisation, freed at its clean-up.
        void Create();
        void Destroy();
        bool Exists();
        // Before the first canvas with a smaller key: after every canvas of a larger or equal one.
        void Insert(Canvas& canvas);
        // The first occurrence; nothing when absent.
        void Remove(Canvas& canvas);
        // Largest key first; canvases of equal keys may change places.
        void Sort();
        // Empty when the list does not exist.
        const dynamic_array<Canvas*>& Get();
    }

    namespace CanvasManager
    {
        // The hooks the canvas class installs into the player loop.
        void UpdateCanvases();
        void QueueCameraCanvases();
        void DrawOverlayCanvases();
        // The depth-test values written to "nerra_GUIZTestMode".
        constexpr float kCameraZTest = 4.0f;
        constexpr float kOverlayZTest = 8.0f;
    }
}
