/*
 * Draws sprites, singly or in batches, and keeps each renderer's bounds, transform data and
 * texture properties in step with its sprite. SetSprite and AwakeAfterLoad report changed bounds
 * and refill the property block, and UpdateTransformInfo brings the matrix and boxes up to date.
 * Render writes one sprite into a dynamic vertex chunk, while RenderMultiple cuts a list of items
 * into runs that RenderBatch passes to the device's dynamic batching. Both ways take the vertex
 * layout from GetSpriteVertexChannels and the colour from ConvertColorToActiveColorSpace. The
 * default material and the property ids are static and shared by all sprite renderers.
 */
#include "Runtime/Sprites/SpriteRenderer.h"

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

NERRA_IMPLEMENT_OBJECT_TRANSFERS(SpriteRenderer, "SpriteRenderer")

namespace
{
    const int kTextureDimension2D = 2;
    const int kNonUniformScaleBits = 2;

    // Null until the graphics callback registered in InitializeClass has run, and again after
    // CleanupClass.
    Nerra::Material* s_DefaultSpriteMaterial = nullptr;
    // -1 means not interned yet. UpdateSpriteProperties tests only this id, so the two must be set
    // together.
    int s_MainTex = -1;
    int s_MainTexTexelSize = -1;

    // The cast is unchecked: the caller must pass a sprite renderer.
    Sprite* SpriteOf(const BaseRenderer& renderer)
    {
        return static_cast<const SpriteRenderer&>(renderer).GetSprite();
    }

    // The local bounds of a game object's sprite renderer, for objects without a renderable renderer.
    bool SpriteBoundsSource(Nerra::GameObject& gameObject, AABB& local)
    {
        auto* renderer =
            static_cast<SpriteRenderer*>(gameObject.GetComponentExact(ClassID::SpriteRenderer));
        Sprite* sprite = renderer != nullptr ? static_cast<Sprite*>(renderer->GetSprite()) : nullptr;
        if (sprite == nullptr)
            return false;
        local = sprite->GetBounds();
        return true;
    }

    // The sRGB decoding curve: 0.5 becomes about 0.214. Values of 1 and above pass unchanged and
    // negative ones take the linear part; ToByte clamps both afterwards.
    float ToActiveSpace(float c)
    {
        if (c <= 0.04045f)
            return c / 12.92f;
        if (c < 1.0f)
            return std::pow((c + 0.055f) / 1.055f, 2.4f);
        return c;
    }

    uint8_t ToByte(float c)
    {
        const float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;   // NaN fails c > 0
        // Adding 0.5 before the cut rounds to the nearest step: 0.5 gives 128, and 1 gives 255.5,
        // cut to 255.
        return uint8_t(clamped * 255.0f + 0.5f);
    }
}

namespace Nerra
{
    uint32_t GetSpriteVertexChannels(const ChannelBindings& channels)
    {
        const uint32_t requested = channels.GetSourceMask();
        uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
        // Tangents are added only together with normals; a request for tangents alone is ignored.
        if (requested & (1u << kVertexChannelNormal))
        {
            mask |= 1u << kVertexChannelNormal;
            mask |= requested & (1u << kVertexChannelTangent);
        }
        return mask;
    }

    ColorRGBA32 ConvertColorToActiveColorSpace(const ColorRGBAf& color)
    {
        ColorRGBAf c = color;
        // Only the colour channels are converted; alpha is stored as it is in either colour space.
        if (GetActiveColorSpace() == 1)
        {
            c.r = ToActiveSpace(c.r);
            c.g = ToActiveSpace(c.g);
            c.b = ToActiveSpace(c.b);
        }
        return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    }
}

SpriteRenderer::SpriteRenderer(MemoryLabel label) : Renderer(kRendererSprite, label)
{
    m_CastShadows = false;
    m_ReceiveShadows = false;
}

SpriteRenderer::~SpriteRenderer() = default;

void SpriteRenderer::InitializeClass()
{
    // Unregistering first keeps a repeated initialization from leaving the callback registered
    // twice.
    GetGlobalCallbacks().initializedEngineGraphics.Unregister(&LoadDefaultSpriteMaterial);
    GetGlobalCallbacks().initializedEngineGraphics.Register(&LoadDefaultSpriteMaterial);
    SetLocalBoundsSource(kSpriteBoundsSource, &SpriteBoundsSource);
    s_MainTex = InternPropertyName("_MainTex");
    s_MainTexTexelSize = InternPropertyName("_MainTex_TexelSize");
}

void SpriteRenderer::CleanupClass()
{
    GetGlobalCallbacks().initializedEngineGraphics.Unregister(&LoadDefaultSpriteMaterial);
    SetLocalBoundsSource(kSpriteBoundsSource, nullptr);
    s_DefaultSpriteMaterial = nullptr;
}

void SpriteRenderer::LoadDefaultSpriteMaterial()
{
    s_DefaultSpriteMaterial = static_cast<Nerra::Material*>(
        GetBuiltinResources().GetResource(ClassID::Material, "Sprites-Default.mat"));
}

Nerra::Material* SpriteRenderer::GetDefaultSpriteMaterial()
{
    return s_DefaultSpriteMaterial;
}

void SpriteRenderer::AwakeAfterLoad(int awakeMode)
{
    // The base class goes first; the bounds and the property block are then derived from the
    // loaded sprite reference.
    Renderer::AwakeAfterLoad(awakeMode);
    BoundsChanged();
    UpdateSpriteProperties();
}

void SpriteRenderer::ResetToContextDefaults()
{
    SetMaterialCount(1);
    // Before the default material has been loaded this assigns a null material.
    SetMaterial(PPtr<Nerra::Material>(s_DefaultSpriteMaterial), 0);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    // Compares ids only, so assigning the same sprite again does not pick up a texture that has
    // changed within it.
    if (sprite.GetInstanceID() == m_Sprite.GetInstanceID())
        return;
    m_Sprite = sprite;
    BoundsChanged();
    UpdateSpriteProperties();
}

void SpriteRenderer::UpdateSpriteProperties()
{
    Sprite* sprite = m_Sprite;
    // The block keeps the values of the previous sprite, which does not show, as the drawing
    // methods skip a renderer without a sprite.
    if (sprite == nullptr)
        return;
    if (s_MainTex < 0)
    {
        s_MainTex = InternPropertyName("_MainTex");
        s_MainTexTexelSize = InternPropertyName("_MainTex_TexelSize");
    }
    MaterialPropertyBlock& block = GetOrCreateCustomProperties();
    Texture2D* texture = sprite->GetRenderData().texture;
    // A sprite without a texture still overwrites both properties, with id 0 and a zero vector, so
    // nothing of an earlier sprite's texture remains.
    const uint32_t textureID = texture != nullptr ? texture->GetTextureID().m_ID : 0;
    float texelSize[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (texture != nullptr)
    {
        // Laid out as the size of one texel in x and y, then the width and height in texels.
        texelSize[0] = texture->GetTexelSizeX();
        texelSize[1] = texture->GetTexelSizeY();
        texelSize[2] = float(texture->GetDataWidth());
        texelSize[3] = float(texture->GetDataHeight());
    }
    block.ReplaceTexture(s_MainTex, uint8_t(kTextureDimension2D), textureID);
    block.ReplaceVector(s_MainTexTexelSize, texelSize);
    // Has to come after the last change to the block, or the hash would describe the old contents.
    ComputeCustomPropertiesHash();
}

void SpriteRenderer::GetGeometryCounts(int& indexCount, int& vertexCount) const
{
    indexCount = 0;
    vertexCount = 0;
    const Sprite* sprite = m_Sprite;
    // The same test as in GetGeometry, so a count of zero here goes with null pointers there.
    if (sprite == nullptr || sprite->GetRenderData().indices.empty())
        return;
    indexCount = int(sprite->GetRenderData().indices.size());
    vertexCount = int(sprite->GetRenderData().vertices.size());
}

void SpriteRenderer::GetGeometry(const uint8_t*& vertices, const uint16_t*& indices) const
{
    vertices = nullptr;
    indices = nullptr;
    const Sprite* sprite = m_Sprite;
    if (sprite == nullptr || sprite->GetRenderData().indices.empty())
        return;
    // The pointers lead into the sprite's own render data: the renderer owns neither array, and
    // they hold only as long as that data is left unchanged.
    vertices = reinterpret_cast<const uint8_t*>(sprite->GetRenderData().vertices.data());
    indices = sprite->GetRenderData().indices.data();
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = m_Sprite;
    // Without a sprite the box shrinks to a point at the local origin.
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->GetBounds() : AABB(Vector3f::zero(), Vector3f::zero());
}

void SpriteRenderer::UpdateTransformInfo()
{
    Transform& transform = GetTransformForRendering();
    TransformInfo& info = m_TransformInfo;
    // The matrix and the local box are refreshed only when marked dirty. The flags are read here
    // but not reset.
    if (m_TransformDirty)
    {
        const int type = int(transform.GetLocalToWorldMatrixAndType(info.worldMatrix));
        // Replaces the two lowest bits whatever the matrix type says and keeps the others: 0
        // becomes 2 and 5 becomes 6.
        info.transformType = (type & ~3) | kNonUniformScaleBits;
        info.invScale = 1.0f;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Depends on both the matrix and the local box, so it comes last, and it is recomputed on each
    // call.
    info.worldAABB = TransformAABBCorners(info.localAABB, info.worldMatrix);
}

void SpriteRenderer::Render(int, const Nerra::ChannelBindings& channels)
{
    using namespace Nerra;
    if (m_Sprite.IsNull())
        return;
    int indexCount = 0, vertexCount = 0;
    GetGeometryCounts(indexCount, vertexCount);
    // Covers a missing sprite as well as one without triangles, since the counts are zero for
    // both.
    if (indexCount == 0)
        return;
    // The same mask must size the chunk and drive the writing of the vertices, as it determines
    // the layout of each vertex.
    const uint32_t mask = GetSpriteVertexChannels(channels);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    if (vbo == nullptr || !vbo->GetChunk(mask, vertexCount, indexCount,
                                         GfxDevice::GetDynamicBatchChunkKind(kPrimitiveTriangles), &vertexOut, &indexOut))
        return;
    const ColorRGBA32 colour = ConvertColorToActiveColorSpace(m_Color);
    const uint8_t* vertices = nullptr;
    const uint16_t* indices = nullptr;
    GetGeometry(vertices, indices);
    // The identity matrix leaves the positions in the sprite's local space, whereas RenderBatch
    // passes a matrix for each item.
    TransformSpriteVerticesAndIndices(static_cast<uint8_t*>(vertexOut), static_cast<uint16_t*>(indexOut), mask,
                                      Matrix4x4f::Identity(), vertices, vertexCount, indices, indexCount, colour, 0);
    vbo->ReleaseChunk(vertexCount, indexCount);
    // The properties must be set before the draw call that uses them.
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    vbo->DrawChunk(channels);
}

void SpriteRenderer::RenderMultiple(const Nerra::BatchItem* items, int count, const Nerra::ChannelBindings& channels)
{
    // A run is the range [first, i); items without a sprite inside it are skipped by RenderBatch.
    int first = -1, indexTotal = 0, vertexTotal = 0;
    int i = 0;
    while (i < count)
    {
        const auto& renderer = static_cast<const SpriteRenderer&>(*items[i].renderer);
        if (SpriteOf(renderer) == nullptr)
        {
            ++i;
            continue;
        }
        int indices = 0, vertices = 0;
        renderer.GetGeometryCounts(indices, vertices);
        // A sprite whose index count is not a whole number of triangles draws alone: in a run its leftover
        // indices would shift the triangles of every sprite after it.
        if (indices % 3 == 0 && indexTotal + indices <= kMaxBatchIndices)
        {
            // Only an item with a sprite opens a run, so the first item of a batch, whose
            // properties RenderBatch applies, is one that has a sprite.
            if (first < 0)
                first = i;
            indexTotal += indices;
            vertexTotal += vertices;
            ++i;
            continue;
        }
        // Closes the open run without advancing, so the same item is looked at again with empty
        // totals. If the limit were 12, three sprites of 6 indices each would give a run of two,
        // and the third would open the next one.
        if (first >= 0)
        {
            RenderBatch(items + first, i - first, indexTotal, vertexTotal, channels);
            first = -1;
            indexTotal = vertexTotal = 0;
            continue;   // this item starts the next run
        }
        // Reached only with no run open, by an item that cannot join even an empty one: a broken
        // triangle count, or more indices than the limit on its own.
        RenderBatch(items + i, 1, indices, vertices, channels);
        ++i;
    }
    // A last run made up only of sprites without indices is dropped here.
    if (first >= 0 && indexTotal != 0)
        RenderBatch(items + first, count - first, indexTotal, vertexTotal, channels);
}

void SpriteRenderer::RenderBatch(const Nerra::BatchItem* items, int count, int indexTotal, int vertexTotal,
                                 const Nerra::ChannelBindings& channels)
{
    using namespace Nerra;
    GfxDevice& device = GetGfxDevice();
    // The first item's properties apply to the whole batch, so the caller must group items whose
    // property blocks match.
    if (count > 0 && items[0].renderer->GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*items[0].renderer->GetCustomProperties());
    const uint32_t mask = GetSpriteVertexChannels(channels);
    // The fence is obtained before the batch, set on each sprite that is drawn and issued once the
    // batch has ended, so it stands behind all use of their geometry.
    const GPUFence fence = device.NextFence();
    // The totals must equal what the loop below submits. Items skipped there count as zero in
    // GetGeometryCounts, so the two agree.
    device.BeginDynamicBatching(channels, mask, vertexTotal, indexTotal, kPrimitiveTriangles);
    for (int i = 0; i < count; ++i)
    {
        const auto& renderer = static_cast<const SpriteRenderer&>(*items[i].renderer);
        Sprite* sprite = SpriteOf(renderer);
        if (sprite == nullptr || sprite->GetRenderData().indices.empty())
            continue;
        sprite->SetFence(fence);
        const SpriteRenderData& data = sprite->GetRenderData();
        device.DynamicBatchSprite(items[i].matrix, reinterpret_cast<const uint8_t*>(data.vertices.data()),
                                  int(data.vertices.size()), data.indices.data(), int(data.indices.size()),
                                  ConvertColorToActiveColorSpace(renderer.GetColor()));
    }
    // Matches the inverse scale of 1 that UpdateTransformInfo stores for sprites.
    device.SetInverseScale(1.0f);
    device.EndDynamicBatching(0);
    device.IssueFence();
}
