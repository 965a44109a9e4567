#pragma once
// The registry of the render pipeline: the behaviours that draw in "OnRenderObject", and access to the
// window rectangle, which the render manager holds.

#include "Runtime/BaseClasses/BehaviourManager.h"

class CameraRegistry
{
public:
    CameraRegistry() = default;
    CameraRegistry(const CameraRegistry&) = delete;
    CameraRegistry& operator=(const CameraRegistry&) = delete;

    // A script component appends its node when enabled and unlinks it when disabled.
    void AddRenderObjectBehaviour(BehaviourListNode& node);
    // Calls each listed behaviour's "OnRenderObject" once, in list order; the list may change meanwhile.
    void CallRenderObjectBehaviours();
    bool HasRenderObjectBehaviours() const { return !m_RenderObjects.empty(); }

    // The render manager's window rectangle.
    void SetWindowRect(float x, float y, float width, float height);
    void GetWindowRect(float& x, float& y, float& width, float& height) const;

private:
    BehaviourList m_RenderObjects;
};

// Made on first use.
CameraRegistry& GetCameraRegistry();
