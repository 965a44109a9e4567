#include "Runtime/Camera/GUILayer.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(GUILayer, "GUILayer")

namespace
{
    GUIElementRegistry* s_Registry = nullptr;

    // An element counts only while it exists and sits on a game object.
    GUIElement* ResolveElement(int instanceID)
    {
        GUIElement* element = dynamic_cast<GUIElement*>(InstanceIDToObject(instanceID));
        return element != nullptr && element->GetGameObjectPtr() != nullptr ? element : nullptr;
    }

    float LocalZ(const GUIElement& element)
    {
        const Transform* transform = element.GetGameObject().GetTransformPtr();
        return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
    }
}

void GUIElementRegistry::ApplyPending()
{
    for (const Change& change : pending)
    {
        if (change.add != 0)
            elements.insert(change.instanceID);
        else
            elements.erase(change.instanceID);
    }
    pending.clear();
}

GUIElementRegistry* GetGUIElementRegistry()
{
    return s_Registry;
}

void GUILayer::InitializeClass()
{
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
}

void GUILayer::CleanupClass()
{
    delete s_Registry;
    s_Registry = nullptr;
}

void GUILayer::QueueElement(bool add, int instanceID)
{
    if (s_Registry != nullptr)
        s_Registry->pending.push_back({ uint8_t(add ? 1 : 0), instanceID });
}

Camera* GUILayer::GetCamera() const
{
    const Nerra::GameObject* owner = GetGameObjectPtr();
    return owner != nullptr ? static_cast<Camera*>(owner->GetComponentExact(ClassID::Camera)) : nullptr;
}

void GUILayer::RenderGUILayer()
{
    if (s_Registry == nullptr)
        return;
    s_Registry->ApplyPending();
    if (s_Registry->elements.empty())
        return;
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;
    std::vector<GUIElement*> elements;
    elements.reserve(s_Registry->elements.size());
    for (int id : s_Registry->elements)
    {
        if (GUIElement* element = ResolveElement(id))
            elements.push_back(element);
    }
    // Unstable on purpose: equal z keep no particular order.
    std::sort(elements.begin(), elements.end(),
        [](const GUIElement* a, const GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    const Rectf rect = camera->GetScreenViewportRect(true);
    const uint32_t mask = camera->GetCullingMask();
    for (GUIElement* element : elements)
    {
        if ((mask & element->GetGameObject().GetLayerMask()) != 0)
            element->RenderGUIElement(rect);
    }
}

GUIElement* GUILayer::HitTest(float x, float y)
{
    Camera* camera = GetCamera();
    if (camera == nullptr || s_Registry == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(x, y, camera->GetNear()));
    if (!(v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f))
        return nullptr;
    const Rectf rect = camera->GetScreenViewportRect(true);
    const Rectf& window = GetCameraRegistry().GetWindowRect();
    const float px = v.x * window.width, py = v.y * window.height;
    // Layer 2 is never hit.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);
    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    for (int id : s_Registry->elements)
    {
        GUIElement* element = ResolveElement(id);
        if (element == nullptr || (mask & element->GetGameObject().GetLayerMask()) == 0)
            continue;
        const Rectf r = element->GetScreenRect(rect);
        if (!(r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height))
            continue;
        const float z = LocalZ(*element);
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}
