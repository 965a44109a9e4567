/*
 * Draws particle systems as camera-facing quads or as meshes, one renderer at a time or several in
 * one shared vertex chunk. A renderer also draws descendant systems that have no renderer of their
 * own; one walk, ForEachDrawnSystem, serves counting, gathering, axis set-up and bounds, so that
 * they agree on which systems belong. Render and RenderMultiple first wait for the particle jobs,
 * then count, and DrawParticles gathers, sorts, applies the modules and writes vertices. The count
 * sizes the memory written later, so particle numbers must not change in between. Mesh copies are
 * refreshed on awake, and visibility changes are passed on to the system.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <limits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystemRenderer, "ParticleSystemRenderer")

namespace
{
    // Bytes a gathered particle may take: every array a borrowed buffer can hold.
    const size_t kGatheredBytesPerParticle = 84;
    // One quad per particle; chunk sizes and vertex offsets are counted in this unit.
    const int kVerticesPerParticle = 4;

    // Null without a game object or without a particle system on it.
    ParticleSystem* SystemOf(const Nerra::GameObject* gameObject)
    {
        return gameObject != nullptr ? static_cast<ParticleSystem*>(gameObject->GetComponentDerived(ClassID::ParticleSystem))
                                     : nullptr;
    }

    ParticleSystemRenderer* RendererOf(const Nerra::GameObject& gameObject)
    {
        return static_cast<ParticleSystemRenderer*>(gameObject.GetComponentDerived(ClassID::ParticleSystemRenderer));
    }

    // Both mode tests rely on the enum's order: the quad modes stand together and mesh is the last
    // drawn mode.
    bool IsQuadMode(int mode) { return mode >= kParticleBillboard && mode <= kParticleVerticalBillboard; }
    bool IsDrawnMode(int mode) { return mode >= kParticleBillboard && mode <= kParticleMesh; }

    // f(system) for the system and every descendant its renderer draws, depth first in child order.
    template<class Function>
    void ForEachDrawnSystem(ParticleSystem& system, bool isRoot, Function&& f)
    {
        Nerra::GameObject* gameObject = system.GetGameObjectPtr();
        if (gameObject == nullptr)
            return;
        // A descendant with its own renderer ends the walk for its whole subtree, which that
        // renderer draws itself. The root is exempt because it is the one being drawn.
        if (!isRoot && RendererOf(*gameObject) != nullptr)
            return;
        f(system, isRoot);
        Transform* transform = gameObject->GetTransformPtr();
        if (transform == nullptr)
            return;
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            // A child object without a particle system is not entered, so systems further below it
            // are not reached from here.
            ParticleSystem* childSystem = child != nullptr ? SystemOf(child->GetGameObjectPtr()) : nullptr;
            if (childSystem != nullptr)
                ForEachDrawnSystem(*childSystem, false, f);
        }
    }

    // The pose is the identity when the component has no game object or transform. Scale is left
    // out, in keeping with a simulation that ignores it.
    void GetPose(const Nerra::Component& component, Vector3f& position, Quaternionf& rotation)
    {
        position = Vector3f(0.0f, 0.0f, 0.0f);
        rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        const Nerra::GameObject* gameObject = component.GetGameObjectPtr();
        if (const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
            transform->GetPositionAndRotation(position, rotation);
    }

    Matrix4x4f PoseMatrix(const Nerra::Component& component)
    {
        Vector3f position;
        Quaternionf rotation;
        GetPose(component, position, rotation);
        Matrix4x4f matrix;
        matrix.SetTR(position, rotation);
        return matrix;
    }

    // Temporary arrays of one draw, released together.
    struct DrawScratch
    {
        // Null marks an array not taken yet, so an early return at any point frees just what was
        // allocated. Copying is deleted because two owners would free the same blocks.
        void* block = nullptr;
        ColorRGBA32* colors = nullptr;
        float* sizes = nullptr;

        DrawScratch() = default;
        DrawScratch(const DrawScratch&) = delete;
        DrawScratch& operator=(const DrawScratch&) = delete;
        ~DrawScratch()
        {
            // Last taken, first given back: the temporary stack stays a stack.
            if (sizes != nullptr)
                FreeMemory(sizes, kMemTempAlloc);
            if (colors != nullptr)
                FreeMemory(colors, kMemTempAlloc);
            if (block != nullptr)
                FreeMemory(block, kMemTempAlloc);
        }
    };

    // May answer null, which callers must check. A request below 16 bytes, zero included, is
    // raised to 16.
    void* AllocateScratch(size_t bytes)
    {
        return AllocateMemoryWithOptions(std::max<size_t>(bytes, 16), 16, kMemTempAlloc, kAllocateOptionMayFail);
    }

    // The particles a queued renderer contributes to a shared chunk; 0 without a system or with a mode
    // that makes no quads.
    size_t CountBatchedParticles(const Nerra::BatchItem& item, ParticleSystem*& system)
    {
        // RenderMultiple uses this count to form batches and RenderBatch repeats it to place
        // vertices, so the two calls must see the same particles.
        system = nullptr;
        // Only particle renderers carry the particle kind; anything else queued under it adds nothing.
        auto* renderer = dynamic_cast<ParticleSystemRenderer*>(item.renderer);
        if (renderer == nullptr)
            return 0;
        system = SystemOf(renderer->GetGameObjectPtr());
        if (system == nullptr || !IsQuadMode(renderer->GetRenderMode()))
            return 0;
        return CountParticlesRecursive(*system);
    }
}

// The user nodes carry this object, so that a mesh's user list leads back to it. Drawing stays off
// until UpdateSceneRegistration finds a particle system beside the renderer.
ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label)
    : Renderer(kRendererParticleSystem, label)
    , m_MeshUserNodes{ ListNode<Object>(this), ListNode<Object>(this), ListNode<Object>(this), ListNode<Object>(this) }
    , m_MeshIndices{ dynamic_array<uint16_t>(kMemDynamicArray), dynamic_array<uint16_t>(kMemDynamicArray),
          dynamic_array<uint16_t>(kMemDynamicArray), dynamic_array<uint16_t>(kMemDynamicArray) }
{
    SetRenderable(false);
}

// The nodes live inside this object; left linked, the meshes' user lists would point into freed
// memory.
ParticleSystemRenderer::~ParticleSystemRenderer()
{
    for (ListNode<Object>& node : m_MeshUserNodes)
        node.RemoveFromList();
}

void ParticleSystemRenderer::InitializeClass()
{
    if (HasMessageRegistry())
        RegisterMessageHandler(kClassID, Messages::kOnDidModifyMeshDelete,
            &MemberMessageHandler<ParticleSystemRenderer, &ParticleSystemRenderer::OnMeshDeleted>, ClassID::Mesh);
}

// The mesh references are resolved here, after the base class has finished loading.
void ParticleSystemRenderer::AwakeAfterLoad(int awakeMode)
{
    Renderer::AwakeAfterLoad(awakeMode);
    UpdateCachedMeshes();
}

// Packs the usable meshes into the front slots and copies their indices as triangle lists.
// References A with two submeshes, B, none, C give slot 0 = B and slot 1 = C. The slot i never
// passes the reference j, so emptying entry j cannot erase a slot filled earlier in the loop.
void ParticleSystemRenderer::UpdateCachedMeshes()
{
    int usable = 0;
    for (int j = 0; j < kMeshCount; ++j)
    {
        m_CachedMeshes[j] = nullptr;
        m_MeshUserNodes[j].RemoveFromList();
        Mesh* mesh = m_Meshes[j];
        if (mesh == nullptr)
            continue;
        if (mesh->GetSubMeshCount() != 1)
        {
            m_MeshIndices[j].clear();
            continue;
        }
        const int i = usable++;
        m_CachedMeshes[i] = mesh;
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* source = mesh->GetSubMeshIndexPointer(0);
        dynamic_array<uint16_t>& indices = m_MeshIndices[i];
        indices.clear();
        // Other topologies, or a mesh without index data, leave the list empty.
        if (source != nullptr && subMesh.topology == kMeshTopologyTriangles)
            indices.assign(source, source + subMesh.indexCount);
        else if (source != nullptr && subMesh.topology == kMeshTopologyTriangleStrip)
        {
            // The triangles are counted first because the conversion writes straight into the
            // array: three indices for each counted triangle.
            indices.resize_uninitialized(3 * CountTrianglesInStrip(source, subMesh.indexCount));
            StripToTriangles(source, subMesh.indexCount, indices.data());
        }
        // The list is circular with its head as the end mark. A renderer found in it is not added
        // again, which covers the same mesh standing in two slots.
        bool joined = false;
        ListElement& users = mesh->GetObjectUsers();
        for (ListElement* node = users.GetNext(); node != &users && !joined; node = node->GetNext())
            joined = static_cast<ListNode<Object>*>(node)->GetData() == this;
        if (!joined)
            m_MeshUserNodes[i].InsertBefore(users);
    }
}

// The message carries the mesh's address, which is only compared and not read through. Every slot
// is checked since one mesh may fill several, and slots are not repacked, so a null may stand
// between used ones.
void ParticleSystemRenderer::OnMeshDeleted(MessageData& data)
{
    const Mesh* deleted = reinterpret_cast<const Mesh*>(data.data);
    for (int s = 0; s < kMeshCount; ++s)
    {
        if (m_CachedMeshes[s] != nullptr && m_CachedMeshes[s] == deleted)
        {
            m_CachedMeshes[s] = nullptr;
            m_MeshUserNodes[s].RemoveFromList();
        }
    }
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // The negated test sends NaN to 0 along with negative values, as NaN fails every ordered
    // comparison.
    if (!(m_Settings.maxParticleSize > 0.0f))
        m_Settings.maxParticleSize = 0.0f;
    // NaN becomes 0 too.
    m_Settings.normalDirection = m_Settings.normalDirection > 0.0f ? std::min(m_Settings.normalDirection, 1.0f) : 0.0f;
}

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    m_Settings = ParticleRendererSettings();
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    // The base class goes first; the system may then simulate the time it spent culled.
    Renderer::RendererBecameVisible();
    if (ParticleSystem* system = SystemOf(GetGameObjectPtr()))
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    // Taken beforehand, because after the base call this object may be gone; the lookup below
    // needs only the number and the pointer's value.
    const int instanceID = GetInstanceID();
    Renderer::RendererBecameInvisible();
    // A script may have destroyed this renderer from its message.
    if (Object::FindLoadedObject(instanceID) != this)
        return;
    if (ParticleSystem* system = SystemOf(GetGameObjectPtr()))
        system->RendererBecameInvisible();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    GetLocalAABB(m_TransformInfo.localAABB);
}

void ParticleSystemRenderer::GetWorldAABB(AABB& out) const
{
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    // Only position and rotation are applied to the local box, in line with UpdateTransformInfo
    // below.
    GetTransformForRendering().GetPositionAndRotation(position, rotation);
    out = TransformAABB(m_LocalBounds, position, rotation);
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    // The matrix is rebuilt only after the transform moved, but the boxes are renewed on each
    // call, since particles change their bounds under a resting transform.
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        info.transformType = GetTransformForRendering().GetLocalToWorldMatrixAndType(info.worldMatrix);
    }
    // The particles are simulated without the transform's scale: the box is never scaled.
    UpdateLocalAABB();
    GetWorldAABB(info.worldAABB);
}

void ParticleSystemRenderer::SetLocalBounds(const AABB& box)
{
    // Joining the update list is what gets the new box noticed.
    m_LocalBounds = box;
    SetInUpdateList(true);
}

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    // A renderer without a particle system beside it has nothing to draw and leaves the update
    // list. The base registration runs last, when this has been decided.
    if (SystemOf(GetGameObjectPtr()) != nullptr)
    {
        SetRenderable(true);
        BoundsChanged();
    }
    else
        SetInUpdateList(false);
    Renderer::UpdateSceneRegistration();
}

// DrawParticles compares this total with the root's own count to see whether other systems
// contribute.
size_t CountParticlesRecursive(ParticleSystem& system, bool isRoot)
{
    size_t count = 0;
    ForEachDrawnSystem(system, isRoot, [&count](ParticleSystem& s, bool) { count += s.GetParticleCount(); });
    return count;
}

void EnableAxisOfRotationRecursive(ParticleSystem& system, bool isRoot)
{
    ForEachDrawnSystem(system, isRoot, [](ParticleSystem& s, bool) {
        // Both of the system's buffers get the axis array, so they keep the same layout; the test
        // skips a buffer that has it already.
        for (ParticleBuffer* buffer : { &s.GetParticles(), &s.GetSecondaryParticles() })
        {
            if (!buffer->usesAxisOfRotation)
                buffer->SetUsesAxisOfRotation();
        }
    });
}

// Appends each system's particles at offset and moves offset past them, so on return it holds the
// number gathered. Systems of 3 and 5 particles fill [0, 3) and [3, 8). The result is in world
// space throughout.
void GatherParticlesRecursive(size_t& offset, ParticleBuffer& target, ParticleRenderData& renderData,
    ParticleSystem& system, bool isRoot, bool withAxis)
{
    ForEachDrawnSystem(system, isRoot, [&](ParticleSystem& s, bool) {
        const ParticleBuffer& source = s.GetParticles();
        const size_t n = source.GetParticleCount();
        // The caller sized the target by the same walk; a system that grew since cannot write past it.
        if (n == 0 || offset + n > target.GetParticleCount())
            return;
        target.Append(source, offset, withAxis, false);
        if (s.GetMainSettings().moveWithTransform)
        {
            // Particles simulated in the system's own space are brought into world space to match
            // the others. Positions take the translation as well; velocities and axes are
            // directions and take the rotation alone.
            const Matrix4x4f toWorld = PoseMatrix(s);
            const bool axes = withAxis && target.usesAxisOfRotation;
            for (size_t i = offset; i < offset + n; ++i)
            {
                target.position[i] = toWorld.MultiplyPoint3(target.position[i]);
                target.velocity[i] = toWorld.MultiplyVector3(target.velocity[i]);
                target.animatedVelocity[i] = toWorld.MultiplyVector3(target.animatedVelocity[i]);
                if (axes)
                    target.axisOfRotation[i] = toWorld.MultiplyVector3(target.axisOfRotation[i]);
            }
        }
        // Each system's own modules colour and size its own range, so this must happen before
        // offset moves on.
        s.UpdateModulesNonIncremental(target, renderData, offset, offset + n);
        offset += n;
    });
}

// Joins the boxes of the drawn systems in the root's space. The root is visited first and
// overwrites box, so it may come in unset; with isRoot false the boxes are only joined to what box
// already holds.
void AccumulateSystemBounds(ParticleSystem& system, MinMaxAABB& box, bool isRoot, const Vector3f& rootPosition,
    const Quaternionf& rootRotation)
{
    ForEachDrawnSystem(system, isRoot, [&](ParticleSystem& s, bool root) {
        const ParticleSystemRuntimeState& state = s.GetState();
        // Centre and half size from the corners: -1 and 3 on an axis give centre 1 and extent 2.
        AABB local((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
        // Bounds simulated in world space are taken back through the root's pose, because the
        // renderer stores a local box and applies its pose again in GetWorldAABB.
        if (!s.GetMainSettings().moveWithTransform)
            local = InverseTransformAABB(local, rootPosition, rootRotation);
        const MinMaxAABB own(local.GetMin(), local.GetMax());
        if (root)
            box = own;
        else
            MinMaxAABB::Combine(box, box, own);
    });
}

void UpdateParticleRendererBounds(ParticleSystem& system)
{
    Nerra::GameObject* gameObject = system.GetGameObjectPtr();
    ParticleSystemRenderer* renderer = gameObject != nullptr ? RendererOf(*gameObject) : nullptr;
    // A system without its own renderer has no box to set here; an ancestor's walk includes it.
    if (renderer == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetPose(*renderer, position, rotation);
    MinMaxAABB box;
    AccumulateSystemBounds(system, box, true, position, rotation);
    renderer->SetLocalBounds(AABB((box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f));
}

void ParticleSystemRenderer::Render(int, const Nerra::ChannelBindings& channels)
{
    // The particle buffers are read from here on, so running particle jobs must finish first.
    ParticleSystem::SyncJobs();
    ParticleSystem* system = SystemOf(GetGameObjectPtr());
    if (system == nullptr || GetCurrentCamera() == nullptr)
        return;
    const size_t total = CountParticlesRecursive(*system);
    // With no destination given, DrawParticles takes and draws its own vertex chunks.
    if (total > 0)
        DrawParticles(*system, *this, channels, nullptr, total);
}

// Packs neighbouring renderers greedily into batches that fit one chunk, keeping their order. If
// the limit were 100, counts of 60, 30, 50 and 120 would make batches of 90, 50 and 120.
void ParticleSystemRenderer::RenderMultiple(const Nerra::BatchItem* items, int count, const Nerra::ChannelBindings& channels)
{
    ParticleSystem::SyncJobs();
    int start = 0;
    size_t sum = 0;
    for (int i = 0; i < count;)
    {
        ParticleSystem* system = nullptr;
        const size_t c = CountBatchedParticles(items[i], system);
        if (sum + c <= kMaxParticlesPerChunk)
        {
            sum += c;
            ++i;
        }
        else if (sum > 0)
        {
            // The batch is drawn without the current item; i does not advance, so the item is
            // tried again against an empty sum.
            RenderBatch(items + start, i - start, sum, channels);
            start = i;
            sum = 0;
        }
        else
        {
            // Alone and still too large for a chunk: RenderBatch leaves the splitting to
            // DrawParticles.
            RenderBatch(items + i, 1, c, channels);
            ++i;
            start = i;
        }
    }
    if (sum > 0)
        RenderBatch(items + start, count - start, sum, channels);
}

void ParticleSystemRenderer::RenderBatch(const Nerra::BatchItem* items, int count, size_t particles,
    const Nerra::ChannelBindings& channels)
{
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    if (count > 0)
    {
        // The first item's property block is set once and serves the whole batch.
        if (const MaterialPropertyBlock* block = items[0].renderer->GetCustomProperties())
            device.SetMaterialProperties(*block);
    }
    Matrix4x4f savedView;
    std::copy(device.GetViewMatrix(), device.GetViewMatrix() + 16, savedView.GetPtr());
    Nerra::DynamicVBO* vbo = device.GetDynamicVBO();
    ParticleVertex* chunk = nullptr;
    // A batch that fits gets one chunk, which the items fill side by side. A larger one leaves
    // chunk null, and DrawParticles then allocates and draws piece by piece.
    if (particles <= kMaxParticlesPerChunk)
    {
        void* vertices = nullptr;
        // Leaving here needs no clean-up of the view matrix, which has not been changed yet.
        if (vbo == nullptr || !vbo->GetChunk(kParticleVertexChannels, int(kVerticesPerParticle * particles), 0,
                                  Nerra::kPrimitiveQuads, &vertices, nullptr))
            return;
        chunk = static_cast<ParticleVertex*>(vertices);
    }
    size_t before = 0;
    for (int i = 0; i < count; ++i)
    {
        ParticleSystem* system = nullptr;
        const size_t c = CountBatchedParticles(items[i], system);
        // An item without particles may also be no particle renderer at all, so it must be skipped
        // before the cast below is dereferenced.
        if (c == 0)
            continue;
        ParticleSystemRenderer& renderer = *dynamic_cast<ParticleSystemRenderer*>(items[i].renderer);
        // Each item writes behind those before it: after an item of 10 particles the next starts
        // at vertex 40.
        DrawParticles(*system, renderer, channels, chunk != nullptr ? chunk + kVerticesPerParticle * before : nullptr, c);
        before += c;
    }
    // Without a shared chunk the items have been drawn already.
    if (chunk == nullptr)
        return;
    vbo->ReleaseChunk(int(kVerticesPerParticle * particles), 0);
    // The vertices were built with the model-view matrix, so the device must not apply the view a
    // second time. The saved view is put back after the draw.
    device.SetViewMatrix(Matrix4x4f::Identity().GetPtr());
    vbo->DrawChunk(channels);
    // Two triangles and four vertices for each quad; a single renderer does not count as a batch.
    if (count >= 2)
        device.AddBatchingStats(int(2 * particles), int(kVerticesPerParticle * particles), count);
    device.SetViewMatrix(savedView.GetPtr());
}

// Draws total particles of the system and the descendants it stands for. With a destination it
// only writes vertices, and the caller releases and draws the chunk; without one it does both
// itself. Total must come from the same walk that gathering uses.
void ParticleSystemRenderer::DrawParticles(ParticleSystem& system, ParticleSystemRenderer& renderer,
    const Nerra::ChannelBindings& channels, ParticleVertex* destination, size_t total)
{
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    Camera* camera = GetCurrentCamera();
    const ParticleRendererSettings& settings = renderer.m_Settings;
    if (camera == nullptr || !IsDrawnMode(settings.renderMode))
        return;
    Matrix4x4f view;
    std::copy(device.GetViewMatrix(), device.GetViewMatrix() + 16, view.GetPtr());
    const bool meshMode = settings.renderMode == kParticleMesh;
    ParticleBuffer* buffer = &system.GetParticles();
    size_t count = buffer->GetParticleCount();

    DrawScratch scratch;
    ParticleBuffer gathered;
    // Fewer particles in the root than in total means descendants contribute: 10 of 15 calls for
    // gathering into a temporary buffer, while 15 of 15 draws straight from the system's own.
    const bool gathering = count < total;
    if (gathering)
    {
        // In 64 bits: the product passes 32 bits long before memory runs out. A block that cannot be had
        // draws nothing.
        if (uint64_t(total) > std::numeric_limits<uint64_t>::max() / kGatheredBytesPerParticle)
            return;
        const uint64_t bytes = uint64_t(total) * kGatheredBytesPerParticle;
        if (bytes > uint64_t(std::numeric_limits<size_t>::max()) || (scratch.block = AllocateScratch(size_t(bytes))) == nullptr)
            return;
        if (meshMode)
            gathered.SetUsesAxisOfRotation();
        gathered.BorrowFromBlock(scratch.block, total);
        gathered.Resize(total);
        buffer = &gathered;
        count = total;
    }
    if (count == 0)
        return;
    // The sources need their axes before gathering, which copies them.
    if (meshMode)
        EnableAxisOfRotationRecursive(system);

    // Gathered particles are in world space already, so they keep the identity; a lone system
    // simulated in its own space still needs its pose.
    Matrix4x4f localToWorld = Matrix4x4f::Identity();
    if (!gathering && system.GetMainSettings().moveWithTransform)
        localToWorld = PoseMatrix(system);

    ParticleRenderData renderData;
    scratch.colors = static_cast<ColorRGBA32*>(AllocateScratch(count * sizeof(ColorRGBA32)));
    // Tried only if the colours were obtained, so the one test below covers both failures.
    scratch.sizes = scratch.colors != nullptr ? static_cast<float*>(AllocateScratch(count * sizeof(float))) : nullptr;
    if (scratch.sizes == nullptr)
        return;
    renderData.colors = scratch.colors;
    renderData.sizes = scratch.sizes;
    renderData.capacity = count;
    // Sheet frames are reserved for a lone system only; for a gathered draw the array stays absent
    // and the render context is told so.
    if (!gathering && system.GetUVModule().GetEnabled())
        renderData.ReserveFrames(count);

    const bool sorts = settings.sortMode >= kParticleSortByDistance && settings.sortMode <= kParticleYoungestInFront;
    if (gathering)
    {
        size_t offset = 0;
        GatherParticlesRecursive(offset, gathered, renderData, system, true, meshMode);
        if (offset < count)
        {
            // A system emptied between the count and the gathering: draw what was gathered.
            gathered.Resize(offset);
            count = offset;
            if (count == 0)
                return;
        }
        // Colours and sizes are filled in by now, so they are handed over to be reordered together
        // with the particles.
        if (sorts)
            SortParticles(view, gathered, settings.sortMode, &renderData, true);
    }
    else
    {
        if (sorts)
        {
            Matrix4x4f matrix;
            MultiplyAffineMatrices(view, localToWorld, matrix);
            // Here the system's own buffer is sorted first, in place, and the modules fill colours
            // and sizes afterwards in the new order; no extra arrays need moving. The matrix
            // includes the pose because the positions may still be local.
            SortParticles(matrix, *buffer, settings.sortMode, nullptr, false);
        }
        system.UpdateModulesNonIncremental(*buffer, renderData, 0, count);
    }

    ParticleCameraInfo cameraInfo;
    cameraInfo.velocity = camera->GetVelocity();
    cameraInfo.farPlaneWorldWidth = camera->GetFarPlaneWorldWidth();
    cameraInfo.farClip = camera->GetFar();
    cameraInfo.orthographic = camera->GetOrthographic();
    int tilesX = 1;
    int tilesY = 1;
    system.GetNumTiles(tilesX, tilesY);
    ParticleRenderContext context;
    SetupParticleRenderContext(context, view, cameraInfo, settings, tilesX, tilesY, renderData.frames != nullptr);
    context.renderer = &renderer;
    for (int s = 0; s < kMeshCount; ++s)
    {
        // These pointers are borrowed from the renderer's index copies, which must stay unchanged
        // while the context is in use.
        context.meshIndices[s] = renderer.m_MeshIndices[s].data();
        context.meshIndexCounts[s] = int32_t(renderer.m_MeshIndices[s].size());
    }
    Matrix4x4f cameraToWorld = Matrix4x4f::Identity();
    view.InvertAffine(cameraToWorld);
    const Matrix4x4f modelView = view * localToWorld;

    // Mesh drawing makes no use of destination; shared chunks do not arise for it, since batching
    // counts quad modes only.
    if (meshMode)
    {
        DrawMeshParticles(renderer, *buffer, renderData, localToWorld, view, channels);
        return;
    }
    // Fills this renderer's part of the shared chunk and leaves the device untouched.
    if (destination != nullptr)
    {
        GenerateParticleQuads(context, settings, modelView, cameraToWorld, *buffer, renderData, destination, 0, count,
            settings.renderMode);
        return;
    }
    Nerra::DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    // Splits the particles into chunk-sized pieces. If a chunk cannot be had, the loop ends and
    // the remaining particles are not drawn.
    for (size_t done = 0; done < count;)
    {
        const size_t b = std::min(count - done, kMaxParticlesPerChunk);
        void* vertices = nullptr;
        if (!vbo->GetChunk(kParticleVertexChannels, int(kVerticesPerParticle * b), 0, Nerra::kPrimitiveQuads, &vertices,
                nullptr))
            break;
        GenerateParticleQuads(context, settings, modelView, cameraToWorld, *buffer, renderData,
            static_cast<ParticleVertex*>(vertices), done, done + b, settings.renderMode);
        vbo->ReleaseChunk(int(kVerticesPerParticle * b), 0);
        // As in RenderBatch, the vertices already include the view. It is put back after every
        // piece, so the device is left with its view even when a later chunk fails.
        device.SetViewMatrix(Matrix4x4f::Identity().GetPtr());
        vbo->DrawChunk(channels);
        device.SetViewMatrix(context.view.GetPtr());
        done += b;
    }
}

// Looks at the system's own object only. A child drawn by an ancestor's mesh renderer answers
// false here and gets its axis arrays when that ancestor draws.
bool UsesMeshParticles(const ParticleSystem& system)
{
    const Nerra::GameObject* gameObject = system.GetGameObjectPtr();
    const ParticleSystemRenderer* renderer = gameObject != nullptr ? RendererOf(*gameObject) : nullptr;
    return renderer != nullptr && renderer->GetRenderMode() == kParticleMesh;
}
