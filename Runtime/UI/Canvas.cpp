#include "Runtime/UI/Canvas.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(UI::Canvas, "Canvas")

namespace
{
    // Both lists grow by doubling from one.
    template<class T>
    void Append(dynamic_array<T>& list, const T& value)
    {
        if (list.size() == list.capacity())
            list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
        list.push_back(value);
    }
}

namespace UI
{
    void CanvasRendererRegistration::Attach(CanvasRendererRegistration& record, Canvas& canvas)
    {
        record.canvas = &canvas;
        record.index = int(canvas.m_Items.size());
        Append(canvas.m_Items, CanvasItem());
        Append(canvas.m_Slots, &record);
        canvas.SetDirty();
    }

    void CanvasRendererRegistration::Detach(CanvasRendererRegistration& record, Canvas& canvas)
    {
        if (record.canvas != nullptr)
        {
            Canvas& listed = *record.canvas;
            if (record.index >= 0 && size_t(record.index) < listed.m_Slots.size() &&
                listed.m_Slots[size_t(record.index)] == &record)
                listed.m_Slots[size_t(record.index)] = nullptr;
            listed.SetDirty();
            record.canvas = nullptr;
            record.index = -1;
        }
        canvas.SetDirty();
    }

    Canvas::Canvas(MemoryLabel label)
        : Behaviour(label)
    {
    }

    Canvas::~Canvas()
    {
        DetachAllRenderers();
        m_BatchedMesh.Clear();
    }

    void Canvas::InitializeClass()
    {
        if (HasMessageRegistry())
            RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
                &MemberMessageHandler<Canvas, &Canvas::OnTransformChanged>, MessageIdentifier::kIntParameter);
    }

    void Canvas::CleanupClass() {}

    void Canvas::DetachAllRenderers()
    {
        for (CanvasRendererRegistration* record : m_Slots)
            if (record != nullptr && record->canvas == this)
            {
                record->canvas = nullptr;
                record->index = -1;
            }
        m_Slots.clear();
        m_Items.clear();
    }

    void Canvas::UpdateWorldToCanvasMatrix()
    {
        m_WorldToCanvas = Matrix4x4f::Identity();
        if (Nerra::GameObject* gameObject = GetGameObjectPtr())
            if (Transform* transform = gameObject->GetTransformPtr())
                transform->GetWorldToLocalMatrix(m_WorldToCanvas);
    }

    void Canvas::AwakeAfterLoad(int awakeMode)
    {
        Behaviour::AwakeAfterLoad(awakeMode);
        UpdateWorldToCanvasMatrix();
        SetDirty();
    }

    void Canvas::AddToManager()
    {
        UpdateWorldToCanvasMatrix();
        SetDirty();
    }

    void Canvas::RemoveFromManager()
    {
        m_BatchedMesh.Clear();
        DetachAllRenderers();
    }

    void Canvas::OnTransformChanged(MessageData&) { UpdateWorldToCanvasMatrix(); }
}
