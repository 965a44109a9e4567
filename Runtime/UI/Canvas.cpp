/*
 * Keeps a tree of canvases, collects the renderers below each one and draws the resulting batches.
 * Renderers and transform changes mark a canvas dirty; the work waits until Prepare, which gathers
 * the items again if needed and rebuilds the batched mesh. A root canvas sits in CanvasList and a
 * nested one in its parent's list. Drawing starts from a root, either straight to the screen or as
 * meshes queued for the cameras, and goes down into a nested canvas when it meets a placeholder
 * batch. m_Items and m_Slots run in parallel, so an index means the same entry in both.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIRenderer.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(UI::Canvas, "Canvas")

namespace
{
    constexpr uint32_t kParentChanged = 0x20;
    constexpr float kMinimumScaleFactor = 0.001f;
    // Depth changes up to this size are ignored, which spares a new sort for rounding noise in z.
    constexpr float kDepthEpsilon = 0.0001f;

    // Both lists grow by doubling from one.
    template<class T>
    void Append(dynamic_array<T>& list, const T& value)
    {
        // The capacity goes 1, 2, 4, 8 and so on. Growing can move the elements, so value must not
        // refer to an element of the same list.
        if (list.size() == list.capacity())
            list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
        list.push_back(value);
    }

    // Null when the component has no game object or that object has no transform; callers then
    // fall back to the identity matrix or a depth of 0.
    Transform* TransformOf(const Nerra::Component& component)
    {
        Nerra::GameObject* gameObject = component.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    }

    // Whether ancestor is one of the transforms above transform.
    bool IsAncestor(const Transform* ancestor, const Transform* transform)
    {
        // The search starts at the parent, so a transform does not count as its own ancestor.
        if (ancestor == nullptr || transform == nullptr)
            return false;
        for (const Transform* t = transform->GetParent(); t != nullptr; t = t->GetParent())
            if (t == ancestor)
                return true;
        return false;
    }

    // Without a screen manager the size is 0 by 0.
    void ScreenSize(float& width, float& height)
    {
        Nerra::ScreenManagerIPhone* screen = Nerra::GetScreenManagerPtr();
        width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
        height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    }

    // The next nested canvas that was given a placeholder (a key of 0 or more), from index on.
    UI::Canvas* NextPlaced(const dynamic_array<UI::Canvas*>& nested, int& index)
    {
        // index is left behind the canvas returned, so repeated calls with the same counter hand
        // out the placed canvases in list order, which Gather has sorted by key. Canvases with the
        // key -1 have no placeholder and are passed over.
        while (size_t(index) < nested.size())
        {
            UI::Canvas* canvas = nested[size_t(index++)];
            if (canvas->GetSortKey() >= 0.0f)
                return canvas;
        }
        return nullptr;
    }

    template<class T>
    void Free(dynamic_array<T>& list)
    {
        // The old storage moves into the local list and is released with it at the end of the
        // function, so the list gives up its capacity and not just its elements.
        dynamic_array<T> none(list.get_label());
        list.swap(none);
    }
}

namespace UI
{
    // The canvas stores the address of the record, so the record must not move while it is
    // attached. It must also be detached before it is attached elsewhere, because the previous
    // slot is not touched here.
    void CanvasRendererRegistration::Attach(CanvasRendererRegistration& record, Canvas& canvas)
    {
        record.canvas = &canvas;
        record.index = int(canvas.m_Items.size());
        Append(canvas.m_Items, CanvasItem());
        Append(canvas.m_Slots, &record);
        canvas.SetDirty();
    }

    // Works on the canvas the record is really attached to, which may differ from the one passed
    // in; both are marked dirty. The slot is set to null and not erased, since erasing it would
    // shift the indices kept by the other records. The next Gather builds both lists anew.
    void CanvasRendererRegistration::Detach(CanvasRendererRegistration& record, Canvas& canvas)
    {
        if (record.canvas != nullptr)
        {
            Canvas& listed = *record.canvas;
            // The slot is emptied only if it still holds this record, so an outdated index cannot
            // unhook another renderer.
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
        // Comes first, so that neither the parent nor the root list keeps a pointer to this canvas
        // while the rest is taken apart.
        LeaveParentOrRoots();
        // Nested canvases left behind become roots rather than keep a parent that is gone.
        for (Canvas* nested : m_NestedCanvases)
        {
            nested->m_ParentCanvas = nullptr;
            // Only canvases that are in the manager belong in the root list, and the flag prevents
            // a second entry. The others find their place in AddToManager.
            if (nested->IsAddedToManager() && !nested->m_InRootList)
            {
                CanvasList::Insert(*nested);
                nested->m_InRootList = true;
            }
        }
        m_NestedCanvases.clear();
        DetachAllRenderers();
        m_BatchedMesh.Clear();
    }

    void Canvas::InitializeClass()
    {
        if (HasMessageRegistry())
            RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
                &MemberMessageHandler<Canvas, &Canvas::OnTransformChanged>, MessageIdentifier::kIntParameter);
        // The list exists before the hooks are set, and CleanupClass takes the hooks out before it
        // destroys the list, so these hooks are not installed without one.
        CanvasList::Create();
        PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        hooks.canvasUpdate = &CanvasManager::UpdateCanvases;
        hooks.canvasBeforeRender = &CanvasManager::QueueCameraCanvases;
        hooks.canvasOverlay = &CanvasManager::DrawOverlayCanvases;
    }

    void Canvas::CleanupClass()
    {
        // Only the hooks still ours: tests and tools may have put their own in.
        PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        if (hooks.canvasUpdate == &CanvasManager::UpdateCanvases)
            hooks.canvasUpdate = nullptr;
        if (hooks.canvasBeforeRender == &CanvasManager::QueueCameraCanvases)
            hooks.canvasBeforeRender = nullptr;
        if (hooks.canvasOverlay == &CanvasManager::DrawOverlayCanvases)
            hooks.canvasOverlay = nullptr;
        CanvasList::Destroy();
    }

    void Canvas::DetachAllRenderers()
    {
        // Slots can be null, for a placeholder or a renderer that has left. A record that is reset
        // here has no canvas any more, so a later Detach on it only marks the canvas it is given.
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
        if (Transform* transform = TransformOf(*this))
            transform->GetWorldToLocalMatrix(m_WorldToCanvas);
    }

    // Alpha multiplies down the chain: a canvas at 0.5 inside one at 0.5 gives 0.25. Each canvas
    // bakes its own mesh, so the parents' share has to be part of the value.
    float Canvas::GetEffectiveAlpha() const
    {
        return m_Alpha * (m_ParentCanvas != nullptr ? m_ParentCanvas->GetEffectiveAlpha() : 1.0f);
    }

    // Takes canvas space to world space and then through a projection in which one unit is one
    // pixel, with the origin in a corner of the screen. DrawBatches can therefore leave the view
    // and world matrices at identity.
    Matrix4x4f Canvas::GetCanvasMatrix() const
    {
        float width, height;
        ScreenSize(width, height);
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
        Matrix4x4f localToWorld = Matrix4x4f::Identity();
        if (Transform* transform = TransformOf(*this))
            transform->GetLocalToWorldMatrix(localToWorld);
        return ortho * localToWorld;
    }

    void Canvas::UpdateRect()
    {
        // Only an overlay root is fitted to the screen; other canvases keep the rectangle they
        // were given.
        if (m_RenderMode == kRenderOverlay && m_ParentCanvas == nullptr)
        {
            Nerra::GameObject* gameObject = GetGameObjectPtr();
            RectTransform* rect = gameObject != nullptr
                ? static_cast<RectTransform*>(gameObject->GetComponentExact(ClassID::RectTransform))
                : nullptr;
            if (rect != nullptr)
            {
                float width, height;
                ScreenSize(width, height);
                const Vector2f zero(0.0f, 0.0f);
                const Vector2f centre(0.5f, 0.5f);
                // The scale is divided out here and comes back through the local scale. On a 1920
                // by 1080 screen with factor 2, the size is 960 by 540, centred at (960, 540), and
                // scaling by 2 covers the screen again. The division relies on the minimum that
                // CheckConsistency sets.
                const Vector2f size(width / m_ScaleFactor, height / m_ScaleFactor);
                const Vector2f position(width * 0.5f, height * 0.5f);
                if (rect->GetAnchorMin() != zero)
                    rect->SetAnchorMin(zero);
                if (rect->GetAnchorMax() != zero)
                    rect->SetAnchorMax(zero);
                if (rect->GetPivot() != centre)
                    rect->SetPivot(centre);
                if (rect->GetSizeDelta() != size)
                    rect->SetSizeDelta(size);
                if (rect->GetPosition() != position)
                    rect->SetPosition(position);
                // Only a change: a transform change would dirty every renderer's item each frame.
                const Vector3f scale(m_ScaleFactor, m_ScaleFactor, m_ScaleFactor);
                if (Transform* transform = TransformOf(*this); transform != nullptr && transform->GetLocalScale() != scale)
                    transform->SetLocalScale(scale);
            }
        }
        // The loop runs over a copy, so that it is not disturbed if moving a rectangle changes
        // m_NestedCanvases.
        const dynamic_array<Canvas*> nested(m_NestedCanvases);
        for (Canvas* canvas : nested)
            canvas->UpdateRect();
    }

    // Brings the mesh up to date just before drawing and returns whether there is anything to
    // draw. The order matters: Gather sets m_BatchDirty, so it has to run before that flag is
    // tested.
    bool Canvas::Prepare()
    {
        const float alpha = GetEffectiveAlpha();
        // Written as a negation so that NaN counts as invisible too. The dirty flags stay set, and
        // the work is done once the canvas can be seen again.
        if (!(alpha > 0.0f))
            return false;
        if (m_HierarchyDirty)
            Gather();
        // The extra vertex channels are chosen on the root and copied down, so a change there
        // rebuilds each nested canvas when its turn comes.
        const Canvas* root = this;
        while (root->m_ParentCanvas != nullptr)
            root = root->m_ParentCanvas;
        if (root->m_Normals != m_Normals || root->m_PositionUVs != m_PositionUVs)
        {
            m_Normals = root->m_Normals;
            m_PositionUVs = root->m_PositionUVs;
            m_BatchDirty = true;
        }
        // The alpha test catches a fade of a parent canvas, which sets no flag on the canvases
        // below it.
        if (m_BatchDirty || alpha != m_BatchedMesh.GetAlpha())
        {
            m_BatchedMesh.Build(m_Items.data(), int(m_Items.size()), alpha, m_Normals, m_PositionUVs);
            m_BatchDirty = false;
        }
        return m_BatchedMesh.GetBatchCount() > 0;
    }

    // Rebuilds the item list by walking the renderers below this canvas in the order they were
    // collected. That order becomes the item order, on which the overlap depths in BatchedMesh
    // depend.
    void Canvas::Gather()
    {
        Nerra::GameObject* gameObject = GetGameObjectPtr();
        std::vector<Nerra::Component*> renderers;
        if (gameObject != nullptr)
            CollectComponentsInChildrenUnchecked(*gameObject, ClassID::UIRenderer, renderers);
        DetachAllRenderers();
        // The key -1 stands for not placed yet, and the walk below relies on it to place a nested
        // canvas only once.
        for (Canvas* nested : m_NestedCanvases)
            nested->m_SortKey = -1.0f;

        // The masks still open, the latest on top. For a mask M with a child A, followed by a
        // sibling B, the order is M as mask, A, M as unmask, B.
        std::vector<UIRenderer*> masks;
        int placed = 0;
        for (Nerra::Component* component : renderers)
        {
            UIRenderer& renderer = static_cast<UIRenderer&>(*component);
            const Transform* transform = TransformOf(renderer);
            if (renderer.IsMask())
                masks.push_back(&renderer);
            // A mask closes once the walk leaves its subtree: its unmask item follows its last descendant.
            while (!masks.empty() && masks.back() != &renderer && !IsAncestor(TransformOf(*masks.back()), transform))
            {
                UIRenderer* closed = masks.back();
                masks.pop_back();
                closed->Register(*this, kStencilUnmask);
            }
            // Register returns the canvas nearest to the renderer. If that is a direct child of
            // this one, the first such renderer marks where the child is drawn. With renderers in
            // N1, N1, N2, the first gives N1 the key 0, the second finds it placed and the third
            // gives N2 the key 1. Deeper canvases are left to their own parent.
            Canvas* nearest = renderer.Register(*this, renderer.IsMask() ? kStencilMask : kStencilNormal);
            if (nearest != nullptr && nearest != this && nearest->m_ParentCanvas == this && nearest->m_SortKey == -1.0f)
            {
                AddPlaceholder(*nearest);
                nearest->m_SortKey = float(placed++);
            }
        }
        // Masks whose subtree reached the end of the walk get their unmask items here, the latest
        // first.
        while (!masks.empty())
        {
            UIRenderer* closed = masks.back();
            masks.pop_back();
            closed->Register(*this, kStencilUnmask);
        }
        // Puts the placed canvases in the order of their keys, as NextPlaced expects; those
        // without a placeholder stay at the front with -1.
        std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(),
            [](const Canvas* a, const Canvas* b) { return a->m_SortKey < b->m_SortKey; });
        m_BatchDirty = true;
        m_HierarchyDirty = false;
    }

    void Canvas::AddPlaceholder(Canvas& nested)
    {
        CanvasItem item;
        Matrix4x4f localToWorld = Matrix4x4f::Identity();
        if (Transform* transform = TransformOf(nested))
            transform->GetLocalToWorldMatrix(localToWorld);
        // Nested space to world, then world to this canvas, so m_WorldToCanvas has to be current
        // when items are gathered.
        MultiplyAffineMatrices(m_WorldToCanvas, localToWorld, item.matrix);
        Nerra::GameObject* gameObject = nested.GetGameObjectPtr();
        const RectTransform* rect = gameObject != nullptr
            ? static_cast<RectTransform*>(gameObject->GetComponentExact(ClassID::RectTransform))
            : nullptr;
        if (rect != nullptr)
        {
            const Vector2f& p = rect->GetPosition();
            const Vector2f& s = rect->GetSizeDelta();
            // Minimum and maximum keep the box upright for a negative size: position 10 with size
            // -4 gives 6 to 10.
            item.boundsMin = Vector3f(std::min(p.x, p.x + s.x), std::min(p.y, p.y + s.y), 0.0f);
            item.boundsMax = Vector3f(std::max(p.x, p.x + s.x), std::max(p.y, p.y + s.y), 0.0f);
        }
        else
        {
            item.boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
            item.boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
        }
        // The rectangle takes part in the overlap test like that of a renderer, so items lying
        // over the nested canvas get a greater depth and are drawn after it.
        item.screenRect = CanvasItemScreenRect(item.boundsMin, item.boundsMax, item.matrix);
        item.placeholder = true;
        Append(m_Items, item);
        // A null slot has no renderer behind it, but keeps m_Slots as long as m_Items.
        Append(m_Slots, static_cast<CanvasRendererRegistration*>(nullptr));
    }

    void Canvas::DrawOverlay()
    {
        if (!Prepare())
            return;
        // The counter belongs to one drawing pass, so each pass starts again with the first placed
        // canvas.
        int nextNested = 0;
        DrawBatches(nextNested);
    }

    void Canvas::DrawBatches(int& nextNested)
    {
        if (!Nerra::IsGfxDevice())
            return;
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        Mesh* mesh = m_BatchedMesh.GetMesh();
        const int batches = m_BatchedMesh.GetBatchCount();
        for (int b = 0; b < batches && mesh != nullptr; ++b)
        {
            if (m_BatchedMesh.IsPlaceholder(b))
            {
                // The nested canvas is drawn completely here, including its own nested canvases,
                // before the next batch of this one.
                if (Canvas* nested = NextPlaced(m_NestedCanvases, nextNested))
                    nested->DrawOverlay();
                continue;
            }
            // The whole screen, whatever viewport the last camera left.
            float width, height;
            ScreenSize(width, height);
            SetViewportFromRect(Rectf(0.0f, 0.0f, width, height));
            // Set again for each batch, because a nested canvas drawn in between leaves its own
            // projection on the device.
            device.SetProjectionMatrix(GetCanvasMatrix());
            device.SetViewMatrix(Matrix4x4f::Identity().GetPtr());
            device.SetWorldMatrix(Matrix4x4f::Identity().GetPtr());
            Object* object = InstanceIDToObject(m_BatchedMesh.GetBatchMaterial(b));
            // A batch whose material is gone or is no material is left out, and the following ones
            // are still drawn.
            if (object == nullptr || !object->IsDerivedFromClassID(ClassID::Material))
                continue;
            Nerra::Material& material = static_cast<Nerra::Material&>(*object);
            const MaterialPropertyBlock* block = m_BatchedMesh.GetBatchProperties(b);
            const int passes = material.GetPassCount();
            for (int pass = 0; pass < passes; ++pass)
            {
                const Nerra::ChannelBindings* channels = material.SetPass(pass);
                if (channels == nullptr)
                    continue;
                if (block != nullptr)
                    device.SetMaterialProperties(*block);
                device.SetDrawSource(GetGameObjectInstanceID(), material.GetInstanceID(), mesh->GetInstanceID());
                // Build makes one sub-mesh per batch, placeholders included, so b serves as the
                // sub-mesh index.
                Nerra::DrawMesh(*channels, *mesh, b);
            }
        }
    }

    void Canvas::QueueForCameras()
    {
        if (!Prepare())
            return;
        int nextNested = 0;
        QueueBatches(nextNested);
    }

    // Unlike DrawBatches this sets no device state: the vertices stay in canvas space and the
    // canvas's world matrix goes along with each queued mesh, so the cameras see the canvas where
    // it stands in the world.
    void Canvas::QueueBatches(int& nextNested)
    {
        Nerra::GameObject* gameObject = GetGameObjectPtr();
        const int layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
        Matrix4x4f localToWorld = Matrix4x4f::Identity();
        if (Transform* transform = TransformOf(*this))
            transform->GetLocalToWorldMatrix(localToWorld);
        Mesh* mesh = m_BatchedMesh.GetMesh();
        const int batches = m_BatchedMesh.GetBatchCount();
        for (int b = 0; b < batches && mesh != nullptr; ++b)
        {
            if (m_BatchedMesh.IsPlaceholder(b))
            {
                if (Canvas* nested = NextPlaced(m_NestedCanvases, nextNested))
                    nested->QueueForCameras();
                continue;
            }
            IntermediateRenderer* queued = DrawMeshIntermediate(localToWorld, mesh,
                PPtr<Nerra::Material>(m_BatchedMesh.GetBatchMaterial(b)), layer, false, false, b, nullptr);
            // A batch that could not be queued has nothing to take a block or a sorting key, so it
            // is passed over.
            if (queued == nullptr)
                continue;
            if (const MaterialPropertyBlock* block = m_BatchedMesh.GetBatchProperties(b))
                queued->SetPropertyBlock(*block);
            // Sorting order b, sorting layer 0: the batches keep their order.
            queued->SetSortingKey(int32_t(uint32_t(b) << 16));
        }
    }

    // Afterwards the canvas is in neither list, and both marks are reset, so a second call does
    // nothing. The parent is marked dirty because it may still hold a placeholder for this canvas.
    void Canvas::LeaveParentOrRoots()
    {
        if (m_ParentCanvas != nullptr)
        {
            dynamic_array<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
            auto at = std::find(siblings.begin(), siblings.end(), this);
            if (at != siblings.end())
                siblings.erase(at);
            m_ParentCanvas->SetDirty();
            m_ParentCanvas = nullptr;
        }
        if (m_InRootList)
        {
            CanvasList::Remove(*this);
            m_InRootList = false;
        }
    }

    // Finds the enclosing canvas and moves this one between the root list and a parent's list, but
    // only if its place has changed.
    void Canvas::UpdateParent()
    {
        Transform* transform = TransformOf(*this);
        Canvas* parent = nullptr;
        if (transform != nullptr)
            if (Transform* above = transform->GetParent())
                if (Nerra::GameObject* aboveObject = above->GetGameObjectPtr())
                    parent = static_cast<Canvas*>(GetComponentInSelfOrParentsDerived(*aboveObject, ClassID::Canvas));
        const bool listed = parent != nullptr ? m_ParentCanvas == parent : m_InRootList;
        if (!listed)
        {
            LeaveParentOrRoots();
            if (parent != nullptr)
            {
                // Not placed until the parent gathers again, so that an old depth key is not
                // mistaken for a placeholder number.
                m_SortKey = -1.0f;
                Append(parent->m_NestedCanvases, this);
                m_ParentCanvas = parent;
            }
            else
            {
                CanvasList::Insert(*this);
                m_InRootList = true;
            }
        }
        if (parent != nullptr)
        {
            // Done even if the parent is the same, because the canvas may have moved among its
            // siblings and its placeholder then belongs elsewhere.
            parent->SetDirty();
            return;
        }
        const float z = transform != nullptr ? transform->GetPosition().z : 0.0f;
        // For a root the key is its z. The list is sorted again only for an overlay canvas.
        if (std::fabs(m_SortKey - z) > kDepthEpsilon)
        {
            m_SortKey = z;
            if (m_RenderMode == kRenderOverlay)
                CanvasList::Sort();
        }
    }

    void Canvas::OnTransformChanged(MessageData& data)
    {
        if (IsAddedToManager())
        {
            // The message carries flags. A new parent needs the whole search, while for a plain
            // move of a root the key is enough; a nested canvas has a placeholder number as its
            // key, which must not be replaced by z.
            if (uint32_t(data.data) & kParentChanged)
                UpdateParent();
            else if (m_ParentCanvas == nullptr)
            {
                // A root moved: its depth key follows its z.
                Transform* transform = TransformOf(*this);
                const float z = transform != nullptr ? transform->GetPosition().z : 0.0f;
                if (std::fabs(m_SortKey - z) > kDepthEpsilon)
                {
                    m_SortKey = z;
                    if (m_RenderMode == kRenderOverlay)
                        CanvasList::Sort();
                }
            }
        }
        // Done for a canvas outside the manager as well, so that the matrix follows the transform
        // in either state.
        UpdateWorldToCanvasMatrix();
    }

    void Canvas::AwakeAfterLoad(int awakeMode)
    {
        Behaviour::AwakeAfterLoad(awakeMode);
        // Loaded values may differ from those the items and the root order were made with, so both
        // are renewed.
        SetDirty();
        CanvasList::Sort();
    }

    void Canvas::AddToManager()
    {
        if (!m_InRootList && m_ParentCanvas == nullptr)
        {
            // A root's key is its depth: known before it is placed, so that it goes after equal keys.
            if (Transform* transform = TransformOf(*this))
                m_SortKey = transform->GetPosition().z;
            CanvasList::Insert(*this);
            m_InRootList = true;
        }
        // The canvas may just have been entered as a root; if there is a canvas above it, this
        // call moves it there.
        UpdateParent();
        UpdateRect();
        // Has to follow UpdateRect, which can move and scale the transform this matrix is taken
        // from.
        UpdateWorldToCanvasMatrix();
        SetDirty();
        if (m_ParentCanvas != nullptr)
            m_ParentCanvas->SetDirty();
    }

    void Canvas::RemoveFromManager()
    {
        LeaveParentOrRoots();
        m_BatchedMesh.Clear();
        // Resets the records while the slots still name them; only then is the memory of both
        // lists given back.
        DetachAllRenderers();
        Free(m_Items);
        Free(m_Slots);
    }

    void Canvas::CheckConsistency()
    {
        Behaviour::CheckConsistency();
        // NaN becomes 0.
        m_Alpha = m_Alpha > 1.0f ? 1.0f : (m_Alpha >= 0.0f ? m_Alpha : 0.0f);
        // The negated test also catches NaN, which fails every comparison and so becomes the
        // minimum.
        if (!(m_ScaleFactor >= kMinimumScaleFactor))
            m_ScaleFactor = kMinimumScaleFactor;
        // A new scale factor can change the size of the canvas, so the objects below it are told
        // to check their dimensions.
        if (Transform* transform = TransformOf(*this))
        {
            MessageData data;
            transform->SendMessageToHierarchy(Messages::kOnRectTransformDimensionsChange, data);
        }
    }
}
