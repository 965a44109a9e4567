#include "Runtime/UI/UIRenderer.h"

#include <cstring>
#include <limits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(UI::UIRenderer, "UIRenderer")

namespace
{
    constexpr uint32_t kCopyHideFlags = 13;
    constexpr float kStencilIncrement = 3.0f;
    constexpr float kStencilDecrement = 4.0f;
    constexpr uint32_t kParentChanged = 0x20;

    // A material copy is destroyed only while its id still names a material.
    void DestroyMaterialCopy(int& id)
    {
        Object* object = id != 0 ? Object::FindLoadedObject(id) : nullptr;
        if (object != nullptr && object->IsDerivedFromClassID(ClassID::Material))
            DestroyObjectChecked(object);
        id = 0;
    }
}

namespace UI
{
    UIRenderer::UIRenderer(MemoryLabel label)
        : Nerra::Component(label)
    {
        const float inf = std::numeric_limits<float>::infinity();
        m_BoundsMin = Vector3f(inf, inf, inf);
        m_BoundsMax = Vector3f(-inf, -inf, -inf);
    }

    UIRenderer::~UIRenderer()
    {
        if (m_First.canvas != nullptr)
            CanvasRendererRegistration::Detach(m_First, *m_First.canvas);
        if (m_Second.canvas != nullptr)
            CanvasRendererRegistration::Detach(m_Second, *m_Second.canvas);
        SetVertices(nullptr, 0);
        SetColor(ColorRGBA32(255, 255, 255, 255));
        SetMaterial(nullptr, nullptr);
    }

    void UIRenderer::InitializeClass()
    {
        if (HasMessageRegistry())
            RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
                &MemberMessageHandler<UIRenderer, &UIRenderer::OnTransformChanged>, MessageIdentifier::kIntParameter);
    }

    void UIRenderer::CleanupClass() {}

    Canvas* UIRenderer::FindNearestCanvas() const
    {
        Nerra::GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr
            ? static_cast<Canvas*>(GetComponentInSelfOrParentsDerived(*gameObject, ClassID::Canvas))
            : nullptr;
    }

    void UIRenderer::SetVertices(const UIVertex* vertices, int count)
    {
        if (count < 0 || (count > 0 && vertices == nullptr))
            count = 0;
        if (count != m_VertexCount)
        {
            FreeMemory(m_Vertices, GetMemoryLabel());
            m_Vertices = count > 0
                ? static_cast<UIVertex*>(AllocateMemory(size_t(count) * sizeof(UIVertex), GetMemoryLabel()))
                : nullptr;
            m_VertexCount = count;
        }
        if (count > 0)
            std::memcpy(m_Vertices, vertices, size_t(count) * sizeof(UIVertex));

        const float inf = std::numeric_limits<float>::infinity();
        m_BoundsMin = Vector3f(inf, inf, inf);
        m_BoundsMax = Vector3f(-inf, -inf, -inf);
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& p = m_Vertices[i].position;
            m_BoundsMin = Vector3f(std::min(m_BoundsMin.x, p.x), std::min(m_BoundsMin.y, p.y), std::min(m_BoundsMin.z, p.z));
            m_BoundsMax = Vector3f(std::max(m_BoundsMax.x, p.x), std::max(m_BoundsMax.y, p.y), std::max(m_BoundsMax.z, p.z));
        }
        WriteItems(kWriteVertices | kWriteBounds);
    }

    void UIRenderer::SetColor(ColorRGBA32 color)
    {
        if (color == m_Color)
            return;
        m_Color = color;
        WriteItems(kWriteColor);
    }

    bool UIRenderer::SetMaterial(Nerra::Material* material, Texture* texture)
    {
        const int materialID = material != nullptr ? material->GetInstanceID() : 0;
        const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
        const bool materialChanged = materialID != m_Material;
        if (materialChanged)
        {
            m_Material = materialID;
            DestroyMaterialCopies();
            if (material != nullptr)
            {
                static const int kStencilOp = InternPropertyName("_StencilOp");
                static const int kColorMask = InternPropertyName("_ColorMask");
                static const int kStencil = InternPropertyName("_Stencil");
                Nerra::Material* mask = Nerra::Material::CreateMaterialCopy(*material, kCopyHideFlags);
                mask->SetFloat(kStencilOp, kStencilIncrement);
                m_MaskMaterial = mask->GetInstanceID();
                Nerra::Material* unmask = Nerra::Material::CreateMaterialCopy(*material, kCopyHideFlags);
                unmask->SetFloat(kStencilOp, kStencilDecrement);
                unmask->SetFloat(kColorMask, 0.0f);
                if (material->HasProperty(kStencil))
                    unmask->SetFloat(kStencil, material->GetFloat(kStencil) + 1.0f);
                m_UnmaskMaterial = unmask->GetInstanceID();
            }
        }
        const bool textureChanged = textureID != m_Texture;
        m_Texture = textureID;
        if (!materialChanged && !textureChanged)
            return false;
        WriteItems(kWriteMaterial);
        return true;
    }

    void UIRenderer::DestroyMaterialCopies()
    {
        DestroyMaterialCopy(m_MaskMaterial);
        DestroyMaterialCopy(m_UnmaskMaterial);
    }

    void UIRenderer::SetMask(bool mask)
    {
        if (mask == m_Mask)
            return;
        m_Mask = mask;
        if (Canvas* canvas = FindNearestCanvas())
            canvas->SetHierarchyDirty();
        if (m_First.canvas != nullptr)
            m_First.canvas->SetHierarchyDirty();
    }

    Canvas* UIRenderer::Register(Canvas& canvas, int mode)
    {
        Canvas* nearest = FindNearestCanvas();
        if (nearest != &canvas)
            return nearest;
        CanvasRendererRegistration& registration = mode == kStencilUnmask ? m_Second : m_First;
        CanvasRendererRegistration::Attach(registration, canvas);
        WriteItems(kWriteAll);
        return &canvas;
    }

    void UIRenderer::WriteItems(uint32_t fields)
    {
        if (m_First.canvas != nullptr)
            WriteItem(m_First, m_Mask ? kStencilMask : kStencilNormal, fields);
        if (m_Second.canvas != nullptr)
            WriteItem(m_Second, kStencilUnmask, fields);
    }

    void UIRenderer::WriteItem(const CanvasRendererRegistration& registration, int stencilMode, uint32_t fields)
    {
        Canvas& canvas = *registration.canvas;
        if (registration.index < 0 || registration.index >= canvas.GetItemCount())
            return;
        CanvasItem& item = canvas.GetItem(registration.index);
        if (fields & kWriteStencil)
            item.stencilMode = stencilMode;
        if (fields & kWriteMaterial)
        {
            item.material = stencilMode == kStencilUnmask ? m_UnmaskMaterial
                : stencilMode == kStencilMask             ? m_MaskMaterial
                                                          : m_Material;
            item.texture = m_Texture;
        }
        if (fields & kWriteColor)
            item.color = m_Color;
        if (fields & kWriteVertices)
        {
            item.vertices = m_Vertices;
            item.vertexCount = m_VertexCount;
        }
        if (fields & kWriteMatrix)
        {
            Matrix4x4f localToWorld = Matrix4x4f::Identity();
            if (Nerra::GameObject* gameObject = GetGameObjectPtr())
                if (Transform* transform = gameObject->GetTransformPtr())
                    transform->GetLocalToWorldMatrix(localToWorld);
            MultiplyAffineMatrices(canvas.GetWorldToCanvasMatrix(), localToWorld, item.matrix);
        }
        if (fields & kWriteBounds)
        {
            item.boundsMin = m_BoundsMin;
            item.boundsMax = m_BoundsMax;
        }
        if (fields & (kWriteBounds | kWriteMatrix))
            item.screenRect = CanvasItemScreenRect(item.boundsMin, item.boundsMax, item.matrix);
        canvas.SetBatchDirty();
    }

    void UIRenderer::AwakeAfterLoad(int awakeMode)
    {
        Nerra::Component::AwakeAfterLoad(awakeMode);
        Nerra::GameObject* gameObject = GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive() || m_First.canvas != nullptr || (awakeMode & 0x1))
            return;
        if (Canvas* canvas = FindNearestCanvas())
            canvas->SetHierarchyDirty();
    }

    void UIRenderer::OnTransformChanged(MessageData& data)
    {
        if (uint32_t(data.data) & kParentChanged)
        {
            Canvas* nearest = FindNearestCanvas();
            if (nearest != nullptr)
                nearest->SetHierarchyDirty();
            if (m_First.canvas != nullptr && m_First.canvas != nearest)
                m_First.canvas->SetHierarchyDirty();
        }
        WriteItems(kWriteMatrix);
    }
}
