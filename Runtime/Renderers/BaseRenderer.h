#pragma once
// The renderer record the culling and render loops work with: where the object is, what it draws with,
// how it is lightmapped and lit, its per-renderer property overrides and its sort key. Scene renderers
// (components) and intermediate renderers both derive from it.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class MaterialPropertyBlock;
class Shader;

namespace Nerra
{
    struct BatchItem;
    class ChannelBindings;
    class GfxDevice;
    class Material;
}

// The kinds of renderer.
enum RendererType : uint8_t
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererIntermediateMesh = 9,
};

struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB = AABB(Vector3f::zero(), Vector3f::zero());
    AABB localAABB = AABB(Vector3f::zero(), Vector3f::zero());
    float invScale = 1.0f;
    int32_t transformType = 0;
};

class BaseRenderer
{
public:
    static constexpr uint8_t kNoLightmap = 255;
    static constexpr uint8_t kReservedLightmap = 254;

    explicit BaseRenderer(uint8_t type) : m_RendererType(type) {}
    virtual ~BaseRenderer() = default;
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one submesh with the bound material pass, at the world matrix already given to the device.
    virtual void Render(int subsetIndex, const Nerra::ChannelBindings& channels) = 0;
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Nerra::Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchKey() const { return 0; }
    virtual int GetMeshID() const { return 0; }
    // The instance ids of the game object it draws for and of the mesh it draws (0: none).
    virtual int GetOwnerInstanceID() const { return 0; }
    virtual int GetMeshInstanceID() const { return 0; }
    // The particle renderer's render mode; 4 draws each such renderer alone. Other kinds answer 0.
    virtual int GetRenderMode() const { return 0; }
    // Draws count queued items of this renderer's kind in one pass (the dynamic batcher calls it on the
    // first item's renderer). The kinds that batch (mesh, sprite, particle system) draw them; others never
    // queue more than one item and draw nothing here.
    virtual void RenderBatch(const Nerra::BatchItem*, int, const Nerra::ChannelBindings&) const {}

    uint8_t GetRendererType() const { return m_RendererType; }

    // Brings the transform information up to date when either flag is set, then clears both.
    const AABB& GetWorldAABB();
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }

    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmap ? -1 : int(m_LightmapIndex); }
    // -1 is none; 256 or more (compared unsigned) logs "Lightmap index must be less than 256" and stores none.
    void SetLightmapIndex(int index);
    bool IsLightmappedRenderer() const { return m_LightmapIndex < kReservedLightmap; }
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmap; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }

    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }

    MaterialPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    uint32_t GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }
    // Hash of the block's value words (0 without a block); whoever changes the values calls it.
    uint32_t ComputeCustomPropertiesHash();
    // Writes the block's colours, floats and matrices that the shader's pass list (subshader) of that
    // index reads into the material; the other entries, and every entry without such a list, are skipped.
    void ApplyCustomProperties(Nerra::Material& material, const Shader& shader, int passListIndex) const;

    int32_t GetSortingKey() const { return m_SortingKey; }
    // Sorting order in the high 16 bits, sorting layer in the low 16.
    void SetSortingKey(int32_t key) { m_SortingKey = key; }

protected:
    Vector4f m_LightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex = kNoLightmap;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    bool m_IsVisibleInScene = false;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    TransformInfo m_TransformInfo;
    MaterialPropertyBlock* m_CustomProperties = nullptr;
    uint32_t m_CustomPropertiesHash = 0;
    int32_t m_SortingKey = 0;
};

// Sets the device's inverse scale and per-object vector (0, 0, fade, inverse scale) and turns the
// "ENABLE_LOD_FADE" keyword on unless the fade is exactly 0.999.
void SetLODFadeAndInverseScale(Nerra::GfxDevice& device, float lodFade, float inverseScale);

// Names the renderer as the source of the draws that follow in the device's draw list: its game object, the
// material of the subset (the given one, or the renderer's own) and its mesh.
void SetDrawSourceOf(const BaseRenderer& renderer, int subsetIndex, const Nerra::Material* material = nullptr);
