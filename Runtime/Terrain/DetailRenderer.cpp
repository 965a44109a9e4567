/*
 * Turns a terrain's grass and detail meshes into queued draws for one camera. Render steers it: it
 * works out a window of patches around the camera, asks GetPatchMesh for each patch and mode,
 * marks what is near and inside the frustum, and queues the marked meshes. GetPatchMesh bakes a
 * mesh on first request and stamps the entry with the frame counter; that stamp later decides
 * which entries a collecting Render drops. The constructor has to intern the property ids first,
 * since materials and property blocks are addressed by them.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

using Nerra::Material;

namespace
{
    constexpr uint32_t kHideAndDontSave = 13;
    constexpr float kCutoff = 0.375f;
    const char* const kDetailShaderNames[DetailRenderSet::kRenderModeCount] = {
        "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
        "Hidden/TerrainEngine/Details/Vertexlit",
        "Hidden/TerrainEngine/Details/WavingDoublePass",
    };

    // Interned when a set is made: a clean-up of the names table gives names new ids.
    struct DetailPropertyNames
    {
        int cutoff, mainTex, maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint, cameraRight, cameraUp;

        void Intern()
        {
            cutoff = InternPropertyName("_Cutoff");
            mainTex = InternPropertyName("_MainTex");
            maxDistanceSqr = InternPropertyName("_maxDistanceSqr");
            cameraPosition = InternPropertyName("_CameraPosition");
            waveAndDistance = InternPropertyName("_WaveAndDistance");
            wavingTint = InternPropertyName("_WavingTint");
            cameraRight = InternPropertyName("_CameraRight");
            cameraUp = InternPropertyName("_CameraUp");
        }
    };
    DetailPropertyNames s_Names;

    Shader* FindShader(const char* name)
    {
        ScriptMapper* mapper = GetScriptMapper();
        return mapper != nullptr ? mapper->FindShader(name) : nullptr;
    }

    // truncate(a + 0.5), one less below zero.
    int RoundToPatch(float a)
    {
        const float shifted = a + 0.5f;
        // Subtracting almost 1 turns truncation towards zero into rounding down: -1.2 is shifted
        // to -0.7, becomes about -1.7 and gives -1, where plain truncation would give 0. For 2.6
        // the sum 3.1 simply gives 3.
        return shifted >= 0 ? int(shifted) : int(shifted - 0.99999994f);
    }

    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
    }

    void DeleteEntryMesh(DetailPatchMeshEntry& entry)
    {
        if (entry.mesh != nullptr)
            DeleteObject(entry.mesh);
        entry.mesh = nullptr;
    }
}

MemoryPool* MakeDetailPatchNodePool(int blockSize)
{
    void* memory = AllocateMemory(sizeof(MemoryPool), kMemPoolAlloc, 16, "", __LINE__);
    MemoryPool* pool = new (memory) MemoryPool(true, "mempoolalloc", blockSize, 32768, kMemPoolAlloc);
    RegisterStaticMemoryPool(pool);
    return pool;
}

// The lightmap index is kept in 8 bits, so -1 is stored as 255 and 256 as 0.
DetailRenderSet::DetailRenderSet(PPtr<TerrainData> terrainData, const Vector3f& terrainPosition, int lightmapIndex)
    : m_TerrainData(terrainData), m_TerrainSize(0, 0, 0), m_LightmapIndex(uint8_t(lightmapIndex)),
      m_TerrainPosition(terrainPosition)
{
    s_Names.Intern();
    bool missing = false;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        Shader* shader = FindShader(kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            shader = FindShader("Diffuse");
            missing = true;
        }
        m_Materials[mode] = Material::CreateMaterial(shader, kHideAndDontSave);
        m_Materials[mode]->SetFloat(s_Names.cutoff, kCutoff);
    }
    if (missing)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                    "shader in Graphics settings.");
}

DetailRenderSet::~DetailRenderSet()
{
    // Has to come before the maps are cleared: entries hold plain pointers, so dropping an entry
    // does not delete its mesh.
    ReleaseResources();
    for (PatchCache& cache : m_PatchCaches)
        cache.clear();
}

void DetailRenderSet::ClearPatchCaches()
{
    for (PatchCache& cache : m_PatchCaches)
    {
        for (auto& item : cache)
            DeleteEntryMesh(item.second);
        cache.clear();
    }
}

void DetailRenderSet::ReleaseResources()
{
    for (Material*& material : m_Materials)
    {
        if (material != nullptr)
            DeleteObject(material);
        material = nullptr;
    }
    for (PatchCache& cache : m_PatchCaches)
    {
        for (auto& item : cache)
        {
            DeleteEntryMesh(item.second);
            // Without this, GetPatchMesh would take the entry as finished and go on returning a
            // null mesh.
            item.second.built = false;
            item.second.empty = false;
            item.second.visible = false;
        }
    }
}

DetailPatchMeshEntry& DetailRenderSet::GetPatchMesh(int x, int z, int lightmapIndex, int renderMode, float density)
{
    TerrainData* terrain = m_TerrainData;
    const int patchCount = terrain != nullptr ? terrain->GetDetailDatabase().m_PatchCount : 0;
    // The key numbers patches row by row: with 16 patches a side, (3, 2) is 2 x 16 + 3 = 35. Both
    // coordinates must lie below the patch count, or two patches could share a key. The reference
    // stays good until the entry is erased.
    DetailPatchMeshEntry& entry = m_PatchCaches[renderMode][x + z * patchCount];
    if (!entry.built)
    {
        // Density and lightmap index count only here: a cached mesh keeps the ones it was baked
        // with. The size is the one the latest Render stored, zero before the first.
        entry.mesh = terrain != nullptr ? terrain->GetDetailDatabase().BuildPatchMesh(x, z, m_TerrainSize,
                                                                                       lightmapIndex, renderMode, density)
                                        : nullptr;
        // Remembers that nothing came out, so the patch is not baked again at each render.
        entry.empty = entry.mesh == nullptr;
        entry.x = x;
        entry.z = z;
        entry.built = true;
    }
    entry.lastUsedFrame = m_FrameCounter;
    return entry;
}

void DetailRenderSet::Render(Camera& camera, float viewDistance, int layer, float density, bool collect)
{
    // Also turns a density that is not a number into 0.
    const float clamped = density >= 0 ? std::min(1.0f, density) : 0.0f;
    TerrainData* terrain = m_TerrainData;
    if (terrain == nullptr || m_Materials[0] == nullptr)
        return;
    DetailDatabase& details = terrain->GetDetailDatabase();
    if (IsWorldPlaying())
    {
        const TimeManager* time = GetTimeManagerPtr();
        const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
        m_WaveTime += delta * details.m_WavingGrassStrength * 0.05f;
    }
    // Counts renders of this set. It must rise before any GetPatchMesh call, so that entries used
    // now carry the new number and older ones fall behind it.
    ++m_FrameCounter;
    m_TerrainSize = terrain->GetHeightmap().GetSize();
    const int P = details.m_PatchCount;
    if (P <= 0)
        return;

    details.RebuildIfDirty();
    for (Material* material : m_Materials)
    {
        if (material->HasProperty(s_Names.mainTex))
            material->SetTexture(s_Names.mainTex, details.GetAtlasTexture());
    }

    const Transform* cameraTransform = camera.GetGameObject().GetTransformPtr();
    if (cameraTransform == nullptr)
        return;
    const Vector3f c = cameraTransform->GetPosition() - m_TerrainPosition;

    const float size_x = m_TerrainSize.x, size_z = m_TerrainSize.z;
    // Rounds to the nearest patch border rather than taking the patch the camera is in: with 16
    // patches over 200 units, 61 gives 4.88 and so 5. The extra 1 in the reach makes up for it: a
    // view distance of 80 gives 6.4, then 7, then 8.
    const int px = RoundToPatch(float(P) * c.x / size_x);
    const int pz = RoundToPatch(float(P) * c.z / size_z);
    // Sizes of 0 or not a number give the whole terrain.
    const float reachX = std::ceil(float(P) * viewDistance / size_x) + 1;
    const float reachZ = std::ceil(float(P) * viewDistance / size_z) + 1;
    // The test is made on floats because a huge reach would not fit an int; a failed comparison
    // falls to the full count.
    const int rx = reachX >= 0 && reachX < float(P) ? int(reachX) : P;
    const int rz = reachZ >= 0 && reachZ < float(P) ? int(reachZ) : P;
    const int xMin = std::clamp(px - rx, 0, P - 1), xMax = std::clamp(px + rx, 0, P - 1);
    const int zMin = std::clamp(pz - rz, 0, P - 1), zMax = std::clamp(pz + rz, 0, P - 1);

    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    const float D2 = viewDistance * viewDistance;
    Shader* billboardShader = m_Materials[0]->GetShader();
    // Without a supported billboard shader both mode loops start at 1, so mode 0 is neither baked
    // nor drawn.
    const bool supported = billboardShader != nullptr && billboardShader->IsSupported();

    // With collect only the window is walked, and entries outside it keep an old stamp, which gets
    // them erased at the end. Otherwise the walk covers the whole terrain and also bakes patches
    // out of range, which are then marked as not visible.
    const int zFrom = collect ? zMin : 0, zTo = collect ? zMax : P - 1;
    const int xFrom = collect ? xMin : 0, xTo = collect ? xMax : P - 1;
    for (int z = zFrom; z <= zTo; ++z)
    {
        for (int x = xFrom; x <= xTo; ++x)
        {
            if (details.IsPatchEmpty(x, z))
                continue;
            const bool inRange = x >= xMin && x <= xMax && z >= zMin && z <= zMax;
            for (int mode = supported ? 0 : 1; mode < kRenderModeCount; ++mode)
            {
                DetailPatchMeshEntry& entry = GetPatchMesh(x, z, m_LightmapIndex, mode, clamped);
                if (entry.empty || !inRange || entry.mesh == nullptr)
                {
                    entry.visible = false;
                    continue;
                }
                const AABB& bounds = entry.mesh->GetLocalAABB();
                const AABB world(bounds.m_Center + m_TerrainPosition, bounds.m_Extent);
                // The distance is measured in terrain space while the planes are in world space,
                // hence the two boxes. Squares are compared, so no root is needed.
                entry.visible = CalculateSqrDistance(c, bounds) <= D2 && IntersectAABBFrustumFull(world, planes);
            }
        }
    }

    // World up is taken into camera space, flattened onto the view plane and brought back, so a
    // camera roll does not tilt it. Looking straight up or down leaves nothing after the
    // flattening, and then up and right are both zero.
    const Vector3f up = NormalizeOrZero(cameraTransform->TransformDirection(
        [&] {
            Vector3f local = cameraTransform->InverseTransformDirection(Vector3f(0, 1, 0));
            local.z = 0;
            return local;
        }()));
    // Minus z makes the cross product point right: for an unturned camera, (0, 0, -1) x (0, 1, 0)
    // = (1, 0, 0).
    const Vector3f forward = cameraTransform->TransformDirection(Vector3f(0, 0, -1));
    const Vector3f right = NormalizeOrZero(Cross(forward, up));

    Matrix4x4f matrix;
    matrix.SetTranslate(m_TerrainPosition);
    MaterialPropertyBlock block;
    for (int mode = supported ? 0 : 1; mode < kRenderModeCount; ++mode)
    {
        block.Clear();
        block.AddFloat(s_Names.maxDistanceSqr, D2);
        const float position[4] = { c.x, c.y, c.z, 1.0f / D2 };
        block.AddVector(s_Names.cameraPosition, position);
        const float wave[4] = { m_WaveTime, details.m_WavingGrassSpeed * 0.4f,
            mode == 1 ? 0.0f : details.m_WavingGrassAmount * 6.0f, D2 };
        block.AddVector(s_Names.waveAndDistance, wave);
        block.AddColor(s_Names.wavingTint, details.m_WavingGrassTint);
        const float rightVector[4] = { right.x, right.y, right.z, 0 };
        const float upVector[4] = { up.x, up.y, up.z, 0 };
        block.AddVector(s_Names.cameraRight, rightVector);
        block.AddVector(s_Names.cameraUp, upVector);
        for (auto& item : m_PatchCaches[mode])
        {
            DetailPatchMeshEntry& entry = item.second;
            if (!entry.visible || entry.mesh == nullptr)
                continue;
            IntermediateRenderer* renderer = DrawMeshIntermediate(matrix, entry.mesh, PPtr<Material>(m_Materials[mode]),
                layer, false, true, 0, &camera);
            if (renderer == nullptr)
                continue;
            renderer->SetPropertyBlock(block);
            renderer->SetLightmapIndex(m_LightmapIndex);
        }
    }

    if (!collect)
        return;
    for (PatchCache& cache : m_PatchCaches)
    {
        for (auto it = cache.begin(); it != cache.end();)
        {
            // Entries requested in this call equal the counter and stay; a smaller stamp means
            // that nobody asked.
            if (it->second.lastUsedFrame < m_FrameCounter)
            {
                // The mesh goes first, since erasing the entry frees only the node.
                DeleteEntryMesh(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
    }
}
