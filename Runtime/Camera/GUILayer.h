#pragma once
// The GUI layer a camera draws its screen-space elements with: the one registry of GUI elements (instance
// ids in ascending order, and the add and remove records queued since the last render), drawing them in
// depth order after the camera's scene, and finding the element under a screen point.

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/MemoryPoolAllocator.h"

class Camera;

// A screen-space element (texture or text) that GUI layers draw and hit-test. Element classes queue their
// instance id with GUILayer::QueueElement while they are shown.
class GUIElement : public Behaviour
{
public:
    explicit GUIElement(MemoryLabel label) : Behaviour(label) {}
    // Draws the element into the camera's pixel rectangle (zero origin).
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in pixels of the camera's rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;
};

class GUILayer : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::GUILayer;

    explicit GUILayer(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    // The layer takes part in no update loop.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the queued changes, then draws the elements of the camera's culling mask in ascending local z.
    void RenderGUILayer();
    // The element under the screen point with the largest local z, or null. Queued changes are not applied.
    GUIElement* HitTest(float x, float y);

    // Queues an add (or remove) record for an element; applied at the next render of any GUI layer.
    static void QueueElement(bool add, int instanceID);

    // Class initialisation makes the registry, clean-up frees it.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Behaviour::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    Camera* GetCamera() const;
};

// The registry the GUI layers share; null outside class initialisation and clean-up.
struct GUIElementRegistry
{
    struct Change
    {
        uint8_t add;
        int instanceID;
    };
    std::set<int, std::less<int>, memory_pool_allocator<int>> elements;
    std::vector<Change> pending;

    void ApplyPending();
};
GUIElementRegistry* GetGUIElementRegistry();
