#pragma once
// A rectangle cut out of a 2D texture with the small triangle mesh (its render data) that covers the
// rectangle's visible pixels. Created only by loading; the texture coordinates are derived after the
// first load.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Sprites/SpriteOutline.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class Texture2D;

// 20 bytes in memory; only the position is stored in files.
struct SpriteVertex
{
    Vector3f pos = Vector3f(0.0f, 0.0f, 0.0f);
    Vector2f uv = Vector2f(0.0f, 0.0f);

    static const char* GetTypeString() { return "SpriteVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos", kVectorNodeFlag);
    }
    static constexpr uint32_t kVectorNodeFlag = 0x200000;
};
static_assert(sizeof(SpriteVertex) == 20);

struct SpriteRenderData
{
    // settingsRaw bits.
    static constexpr uint32_t kPacked = 1u << 0;
    static constexpr uint32_t kRectanglePacking = 1u << 1;
    static constexpr uint32_t kDeriveUVs = 1u << 7;

    PPtr<Texture2D> texture;
    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset = Vector2f(0.0f, 0.0f);
    uint32_t settingsRaw = 0;
    Vector4f uvTransform = Vector4f(1.0f, 0.0f, 1.0f, 0.0f);

    explicit SpriteRenderData(MemoryLabel label) : vertices(label), indices(label) {}

    // The texture rectangle and its offset are meaningless for tightly packed sprites.
    bool IsTightlyPacked() const { return (settingsRaw & (kPacked | kRectanglePacking)) == kPacked; }

    // Derives each vertex's UV from its position through uvTransform, once, when bit 7 asks for it and
    // the texture resolves; dirty stays set while the texture is missing.
    void UpdateUVs(bool& dirty);

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset", SpriteVertex::kVectorNodeFlag);
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform", SpriteVertex::kVectorNodeFlag);
    }
};

class Sprite : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Sprite;

    explicit Sprite(MemoryLabel label);
    ~Sprite() override;

    int GetClassID() const override { return kClassID; }
    // Drops indices that reach past the vertices (with an error), then derives the UVs.
    void AwakeAfterLoad(int awakeMode) override;

    // Centre (-offset / ptu, 0), extents (width / 2ptu, height / 2ptu, 0.1).
    AABB GetBounds() const;

    // Outlines of the texture's opaque pixels in the sprite's rectangle, in sprite units (the space of
    // the vertex positions), appended to outlines. A negative extrude takes m_Extrude.
    void GenerateOutline(float detail, unsigned alphaTolerance, bool holeDetection, SpriteOutlinePaths& outlines,
                         int extrude) const;
    // The outlines with extrusion 0 replace the list, moved by offset.
    void GetPhysicsShape(SpriteOutlinePaths& outlines, const Vector2f& offset, float detail, unsigned alphaTolerance,
                         bool holeDetection) const;

    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    void SetPixelsToUnits(float ptu) { m_PixelsToUnits = ptu; }
    uint32_t GetExtrude() const { return m_Extrude; }
    void SetExtrude(uint32_t extrude) { m_Extrude = extrude; }

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    bool IsUVDirty() const { return m_UVDirty; }

    // The fence of the last batch that drew the sprite; destruction waits for it.
    void SetFence(Nerra::GPUFence fence)
    {
        m_Fence = fence;
        m_FenceRecorded = true;
    }
    bool IsFenceRecorded() const { return m_FenceRecorded; }
    Nerra::GPUFence GetFence() const { return m_Fence; }

    // Objects using the sprite; each hears "OnDidModifyMeshDelete" (data: class 213, the sprite) when the
    // sprite goes and finds its node unlinked.
    void AddObjectUser(ListNode<Object>& node) { node.InsertBefore(m_ObjectUsers); }
    bool HasObjectUsers() const { return m_ObjectUsers.IsInList(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    static constexpr uint32_t kVectorNodeFlag = SpriteVertex::kVectorNodeFlag;

    Rectf m_Rect;
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    Vector4f m_Border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    SpriteRenderData m_RD;
    bool m_UVDirty = true;
    bool m_FenceRecorded = false;
    Nerra::GPUFence m_Fence = 0;
    ListElement m_ObjectUsers;
};

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_RD.texture, "texture");
        return;
    }
    else
    {
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset", kVectorNodeFlag);
        transfer.Transfer(m_Border, "m_Border", kVectorNodeFlag);
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_RD, "m_RD");
        transfer.Align();
    }
}
