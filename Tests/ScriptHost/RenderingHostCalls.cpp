// The host calls of class Nerra.Tests.Host.TestRendering: a renderer drawn once as the render loop draws
// it, the renderer animation bindings reached through the binding cache, a property block that the host
// holds too, and a renderer's sorting layer set as a loaded file sets it.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Filters/Batching/DynamicBatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    constexpr int kTargetSize = 16;
    // Answers of BindCurve besides a binding's value class.
    constexpr int kNoBinding = -2;
    constexpr int kNotMatched = -3;

    // Clears a 16x16 corner of the back buffer to black, identity matrices, no culling or depth, then
    // draws every slot's first pass with its subset as the render loop does (world matrix, the renderer's
    // block, Render); the centre pixel, RGBA.
    MonoArray* Rendering_DrawRenderer(MonoObject* managed)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        if (renderer == nullptr || !Nerra::IsGfxDevice())
            return nullptr;
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        if (!device.IsInsideFrame())
            device.BeginFrame();
        device.SetViewport(0, 0, kTargetSize, kTargetSize);
        const float black[4] = {0, 0, 0, 0};
        device.Clear(Nerra::kGfxClearAll, black, 1.0f, 0);
        const Matrix4x4f identity = Matrix4x4f::Identity();
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity.GetPtr());
        Nerra::GfxRasterState raster;
        raster.cullMode = Nerra::kCullOff;
        device.SetRasterState(device.CreateRasterState(raster));
        Nerra::GfxDepthState depth;
        depth.depthFunc = Nerra::kFuncDisabled;
        depth.depthWrite = false;
        device.SetDepthState(device.CreateDepthState(depth));
        renderer->GetWorldAABB();
        const TransformInfo& info = renderer->GetTransformInfo();
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Nerra::Material* material = renderer->GetMaterial(slot);
            if (material == nullptr)
                material = Nerra::Material::GetDefaultMaterial();
            const Nerra::ChannelBindings* bindings = material ? material->SetPass(0) : nullptr;
            if (bindings != nullptr)
                DrawBatchItem({info.worldMatrix, renderer, renderer->GetSubsetIndex(slot), info.transformType}, *bindings);
        }
        uint8_t rgba[4] = {};
        device.CaptureScreenshot(kTargetSize / 2, kTargetSize / 2, 1, 1, rgba);
        return CreateByteArray(rgba, sizeof(rgba));
    }

    IAnimationBinding* FindRendererBinding(Renderer& renderer, int customType)
    {
        return GetGenericAnimationBindingCache()->FindBinding(renderer.GetClassID(), customType);
    }

    BoundProperty Bound(Renderer& renderer, IAnimationBinding& binding, int customType, int customIndex)
    {
        BoundProperty bound;
        bound.customIndex = uint32_t(customIndex);
        bound.customType = customType;
        bound.customBinding = &binding;
        bound.targetObject = &renderer;
        return bound;
    }

    // Matches the attribute with the binding the cache has for the renderer's class and custom type, then
    // binds it: the value class, kNotMatched or kNoBinding; the bound custom index through the out word.
    int Rendering_BindCurve(MonoObject* managed, int customType, MonoString* attribute, MonoBoolean reference,
                            int* customIndex)
    {
        *customIndex = 0;
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        if (renderer == nullptr)
            return kNoBinding;
        IAnimationBinding* binding = FindRendererBinding(*renderer, customType);
        if (binding == nullptr)
            return kNoBinding;
        GenericBinding generic;
        generic.classID = uint16_t(ClassID::Renderer);
        generic.customType = uint8_t(customType);
        generic.isPPtrCurve = reference ? 1 : 0;
        if (!binding->MatchAttribute(ScriptingStringToStdString(attribute), reference != 0, generic))
            return kNotMatched;
        BoundProperty bound = Bound(*renderer, *binding, customType, 0);
        const int valueClass = binding->Bind(*renderer, generic, bound);
        *customIndex = int(bound.customIndex);
        return valueClass;
    }

    float Rendering_GetBoundFloat(MonoObject* managed, int customType, int customIndex)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        IAnimationBinding* binding = renderer ? FindRendererBinding(*renderer, customType) : nullptr;
        return binding ? binding->GetFloat(Bound(*renderer, *binding, customType, customIndex)) : 0.0f;
    }

    void Rendering_SetBoundFloat(MonoObject* managed, int customType, int customIndex, float value)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        if (IAnimationBinding* binding = renderer ? FindRendererBinding(*renderer, customType) : nullptr)
            binding->SetFloat(Bound(*renderer, *binding, customType, customIndex), value);
    }

    void Rendering_SetBoundReference(MonoObject* managed, int customType, int customIndex, MonoObject* object)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        if (IAnimationBinding* binding = renderer ? FindRendererBinding(*renderer, customType) : nullptr)
            binding->SetReference(Bound(*renderer, *binding, customType, customIndex),
                                  ManagedWrapperGetInstanceID(object));
    }

    MonoObject* Rendering_GetBoundReference(MonoObject* managed, int customType, int customIndex)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        IAnimationBinding* binding = renderer ? FindRendererBinding(*renderer, customType) : nullptr;
        if (binding == nullptr)
            return nullptr;
        return InstanceIDToManagedWrapper(binding->GetReference(Bound(*renderer, *binding, customType, customIndex)));
    }

    // The renderer's own block as the bindings left it: its descriptor count, -1 without a block.
    int Rendering_CustomPropertyCount(MonoObject* managed)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        const MaterialPropertyBlock* block = renderer ? renderer->GetCustomProperties() : nullptr;
        return block ? int(block->GetProperties().size()) : -1;
    }

    // The block the host holds besides the managed object, and the number of blocks it saw freed.
    class HeldBlock : public MaterialPropertyBlock
    {
    public:
        ~HeldBlock() override { ++s_Freed; }
        static int s_Freed;
    };
    int HeldBlock::s_Freed = 0;
    HeldBlock* s_HeldBlock = nullptr;

    MonoClass* EngineClass(const char* name)
    {
        MonoAssemblyName* assemblyName = mono_assembly_name_new("NerraEngine");
        MonoAssembly* assembly = mono_assembly_loaded(assemblyName);
        mono_assembly_name_free(assemblyName);
        return assembly ? mono_class_from_name(mono_assembly_get_image(assembly), "NerraEngine", name) : nullptr;
    }

    // A managed block over a new native block that holds the float "_Held": one reference for the managed
    // object, one for the host.
    MonoObject* Rendering_MakeHeldBlock(float value)
    {
        if (s_HeldBlock != nullptr)
            return nullptr;
        MonoObject* managed = InstantiateScriptingObject(EngineClass("MaterialPropertyBlock"));
        if (managed == nullptr)
            return nullptr;
        s_HeldBlock = new HeldBlock();
        s_HeldBlock->AddFloat(InternPropertyName("_Held"), value);
        s_HeldBlock->AddRef();
        SetHandleObjectAddress(managed, s_HeldBlock);
        return managed;
    }

    // The held block's value and reference count; 0 and 0 when the host holds none.
    float Rendering_HeldBlockValue(int* references)
    {
        *references = s_HeldBlock ? s_HeldBlock->GetRefCount() : 0;
        const float* value = s_HeldBlock ? s_HeldBlock->FindFloat(InternPropertyName("_Held")) : nullptr;
        return value ? *value : 0.0f;
    }

    // The host lets go of its reference; answers how many held blocks were freed so far.
    int Rendering_ReleaseHeldBlock()
    {
        ThreadSharedObject::Release(s_HeldBlock);
        s_HeldBlock = nullptr;
        return HeldBlock::s_Freed;
    }

    // Sorting layers 1 to `index` after "Default", the renderer read back with the last one's id (as a
    // loaded file names it), then the layers as they were. False when the renderer's stored form cannot be
    // found.
    MonoBoolean Rendering_SetSortingLayer(MonoObject* managed, int index)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        TagManager* tags = GetTagManagerPtr();
        if (renderer == nullptr || tags == nullptr || index < 1)
            return 0;
        const std::vector<SortingLayerEntry> saved = tags->GetSortingLayers();
        tags->ResetSortingLayers();
        const uint32_t firstID = 0x5EED0001u;
        for (int i = 0; i < index; ++i)
        {
            SortingLayerEntry entry;
            entry.name = "Layer " + std::to_string(i + 1);
            entry.userID = entry.uniqueID = firstID + uint32_t(i);
            tags->GetSortingLayersInternal().push_back(entry);
        }
        tags->RepairSortingLayers();

        // The stored id sits right before the stored order: find it by a marked order.
        const int16_t order = renderer->GetSortingOrder();
        const int16_t marker = 0x7A5B;
        renderer->SetSortingOrder(marker);
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteObjectToBuffer(*renderer, buffer, kInMemoryCopy);
        const uint8_t pattern[6] = {0, 0, 0, 0, 0x5B, 0x7A};
        const auto at = std::search(buffer.begin(), buffer.end(), std::begin(pattern), std::end(pattern));
        bool found = at != buffer.end();
        if (found)
        {
            const uint32_t id = firstID + uint32_t(index - 1);
            std::memcpy(&*at, &id, sizeof(id));
            ReadObjectFromBuffer(*renderer, buffer, kInMemoryCopy);
        }
        renderer->SetSortingOrder(order);
        tags->GetSortingLayersInternal() = saved;
        tags->RepairSortingLayers();
        found = found && renderer->GetSortingLayerIndex() == index;
        return found ? 1 : 0;
    }

    int Rendering_SortingKey(MonoObject* managed)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        return renderer ? renderer->GetSortingKey() : 0;
    }

    int Rendering_MaterialSlotID(MonoObject* managed, int slot)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        if (renderer == nullptr || slot < 0 || slot >= renderer->GetMaterialCount())
            return -1;
        return renderer->GetMaterial(slot).GetInstanceID();
    }

    // A float property of a material by its property id (0 when unset).
    float Rendering_MaterialFloat(MonoObject* managed, int nameID)
    {
        Nerra::Material* material = ManagedWrapperToOrRaise<Nerra::Material>(managed);
        return material ? material->GetFloat(nameID) : 0.0f;
    }

    // Line renderers: whether the bounds wait to be recomputed.
    MonoBoolean Rendering_IsBoundsDirty(MonoObject* managed)
    {
        Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(managed);
        return renderer != nullptr && renderer->IsBoundsDirty() ? 1 : 0;
    }

    // The back buffer's pixel at (x, y), RGBA, and the device viewport's components (x, y, width, height),
    // for scripts that render cameras.
    MonoArray* Rendering_ReadPixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        if (Nerra::IsGfxDevice())
            Nerra::GetGfxDevice().CaptureScreenshot(x, y, 1, 1, rgba);
        return CreateByteArray(rgba, sizeof(rgba));
    }

    int Rendering_ViewportComponent(int index)
    {
        int viewport[4] = {};
        if (Nerra::IsGfxDevice())
            Nerra::GetGfxDevice().GetViewport(viewport);
        return index >= 0 && index < 4 ? viewport[index] : 0;
    }

    // The engine's managed API sets a particle system's playback speed only.
    float Rendering_PlaybackSpeed(MonoObject* managed)
    {
        ParticleSystem* system = ManagedWrapperToOrRaise<ParticleSystem>(managed);
        return system != nullptr ? system->GetPlaybackSpeed() : 0.0f;
    }

    // Scripts' writes of a camera's viewport rectangle, counted by camera, in place of the player's call,
    // which sets the rectangle the same way. Main thread only.
    std::map<int, int> s_CameraRectWrites;

    void Camera_CountedSetRect(MonoObject* self, const Rectf* value)
    {
        if (Camera* camera = ManagedWrapperToOrRaise<Camera>(self))
        {
            ++s_CameraRectWrites[camera->GetInstanceID()];
            camera->SetNormalizedViewportRect(*value);
        }
    }

    int Rendering_CameraRectWrites(MonoObject* managed)
    {
        Camera* camera = ManagedWrapperToOrRaise<Camera>(managed);
        if (camera == nullptr)
            return 0;
        const auto found = s_CameraRectWrites.find(camera->GetInstanceID());
        return found != s_CameraRectWrites.end() ? found->second : 0;
    }

    const InternalCallEntry kRenderingCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_set_rect", Camera_CountedSetRect),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::CameraRectWrites", Rendering_CameraRectWrites),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::DrawRenderer", Rendering_DrawRenderer),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::BindCurve", Rendering_BindCurve),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::GetBoundFloat", Rendering_GetBoundFloat),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::SetBoundFloat", Rendering_SetBoundFloat),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::SetBoundReference", Rendering_SetBoundReference),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::GetBoundReference", Rendering_GetBoundReference),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::CustomPropertyCount", Rendering_CustomPropertyCount),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::MakeHeldBlock", Rendering_MakeHeldBlock),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::HeldBlockValue", Rendering_HeldBlockValue),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::ReleaseHeldBlock", Rendering_ReleaseHeldBlock),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::SetSortingLayer", Rendering_SetSortingLayer),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::SortingKey", Rendering_SortingKey),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::MaterialSlotID", Rendering_MaterialSlotID),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::MaterialFloat", Rendering_MaterialFloat),

        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::IsBoundsDirty", Rendering_IsBoundsDirty),

        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::ReadPixel", Rendering_ReadPixel),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::ViewportComponent", Rendering_ViewportComponent),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestRendering::PlaybackSpeed", Rendering_PlaybackSpeed),
    };
    NERRA_INTERNAL_CALL_TABLE(kRenderingTable, kRenderingCalls);

    // ---- Sprites (class Nerra.Tests.Host.TestSprites)

    // Clears a 16x16 corner of the back buffer to black with identity matrices, then queues every renderer
    // through the dynamic batcher with its first slot's material (the default material for an empty slot)
    // and flushes; the 16x16 pixels, RGBA, bottom row first.
    MonoArray* Sprites_DrawBatched(MonoArray* renderers)
    {
        if (renderers == nullptr || !Nerra::IsGfxDevice())
            return nullptr;
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        if (!device.IsInsideFrame())
            device.BeginFrame();
        device.SetViewport(0, 0, kTargetSize, kTargetSize);
        const float black[4] = {0, 0, 0, 0};
        device.Clear(Nerra::kGfxClearAll, black, 1.0f, 0);
        const Matrix4x4f identity = Matrix4x4f::Identity();
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity.GetPtr());
        Nerra::DynamicBatchRenderer batcher;
        const Nerra::ChannelBindings* bound = nullptr;
        Nerra::Material* boundMaterial = nullptr;
        for (uintptr_t i = 0; i < mono_array_length(renderers); ++i)
        {
            Renderer* renderer = ManagedWrapperToOrRaise<Renderer>(mono_array_get(renderers, MonoObject*, i));
            if (renderer == nullptr)
                return nullptr;
            Nerra::Material* material = renderer->GetMaterialCount() > 0 ? renderer->GetMaterial(0) : nullptr;
            if (material == nullptr)
                material = Nerra::Material::GetDefaultMaterial();
            if (material != boundMaterial)
            {
                batcher.Flush();
                boundMaterial = material;
                bound = material ? material->SetPass(0) : nullptr;
            }
            renderer->GetWorldAABB();
            const TransformInfo& info = renderer->GetTransformInfo();
            if (bound != nullptr)
                batcher.Add(*renderer, 0, *bound, info.worldMatrix, info.transformType);
        }
        batcher.Flush();
        uint8_t rgba[kTargetSize * kTargetSize * 4] = {};
        device.CaptureScreenshot(0, 0, kTargetSize, kTargetSize, rgba);
        return CreateByteArray(rgba, sizeof(rgba));
    }

    // A sprite made as a file loads one: a quad of +-0.75 over the texture at 8 pixels a unit (UVs from
    // uvTransform (8, 8, 8, 8)), rectangle (1, 2, 3, 4), texture rectangle (5, 6, 7, 8), offset (9, 10).
    MonoObject* Sprites_MakeSprite(MonoObject* texture, unsigned settingsRaw)
    {
        Sprite* sprite = static_cast<Sprite*>(Object::Produce(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
        if (sprite == nullptr)
            return nullptr;
        if (sprite->GetInstanceID() == 0)
            sprite->AssignNewInstanceID();
        sprite->SetName("host sprite");
        sprite->SetRect(Rectf(1, 2, 3, 4));
        sprite->SetPixelsToUnits(8.0f);
        SpriteRenderData& data = sprite->GetRenderData();
        data.texture = ManagedWrapperToPPtr<Texture2D>(texture);
        for (int corner = 0; corner < 4; ++corner)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(corner & 1 ? 0.75f : -0.75f, corner & 2 ? 0.75f : -0.75f, 0.0f);
            data.vertices.push_back(vertex);
        }
        for (int index : {0, 1, 3, 0, 3, 2})
            data.indices.push_back(uint16_t(index));
        data.textureRect = Rectf(5, 6, 7, 8);
        data.textureRectOffset = Vector2f(9, 10);
        data.settingsRaw = settingsRaw | SpriteRenderData::kDeriveUVs;
        data.uvTransform = Vector4f(8, 8, 8, 8);
        sprite->AwakeAfterLoad(0);
        return GetOrCreateManagedWrapper(sprite);
    }

    // A sprite over the texture with the given full rectangle, used rectangle and its offset (pixels), as a
    // packer that trimmed its margins writes one: the mesh covers the used rectangle at 1 pixel a unit.
    MonoObject* Sprites_MakeTrimmedSprite(MonoObject* texture, const Rectf* rect, const Rectf* textureRect,
        const Vector2f* offset)
    {
        Sprite* sprite = static_cast<Sprite*>(Object::Produce(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
        if (sprite == nullptr)
            return nullptr;
        if (sprite->GetInstanceID() == 0)
            sprite->AssignNewInstanceID();
        sprite->SetName("trimmed host sprite");
        sprite->SetRect(*rect);
        sprite->SetPixelsToUnits(1.0f);
        SpriteRenderData& data = sprite->GetRenderData();
        data.texture = ManagedWrapperToPPtr<Texture2D>(texture);
        for (int corner = 0; corner < 4; ++corner)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(corner & 1 ? textureRect->width : 0.0f, corner & 2 ? textureRect->height : 0.0f, 0.0f);
            data.vertices.push_back(vertex);
        }
        for (int index : {0, 1, 3, 0, 3, 2})
            data.indices.push_back(uint16_t(index));
        data.textureRect = *textureRect;
        data.textureRectOffset = *offset;
        data.settingsRaw = SpriteRenderData::kDeriveUVs;
        sprite->AwakeAfterLoad(0);
        return GetOrCreateManagedWrapper(sprite);
    }

    // The sprite a renderer draws (scripts can only set it).
    MonoObject* Sprites_RendererSprite(MonoObject* renderer)
    {
        SpriteRenderer* native = ManagedWrapperToOrRaise<SpriteRenderer>(renderer);
        if (native == nullptr)
            return nullptr;
        Sprite* sprite = native->GetSprite();
        return sprite != nullptr ? GetOrCreateManagedWrapper(sprite) : nullptr;
    }

    MonoObject* Sprites_DefaultSpriteMaterial()
    {
        return GetOrCreateManagedWrapper(SpriteRenderer::GetDefaultSpriteMaterial());
    }

    const InternalCallEntry kSpriteCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSprites::DrawBatched", Sprites_DrawBatched),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSprites::MakeSprite", Sprites_MakeSprite),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSprites::DefaultSpriteMaterial", Sprites_DefaultSpriteMaterial),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSprites::INTERNAL_MakeTrimmedSprite", Sprites_MakeTrimmedSprite),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestSprites::RendererSprite", Sprites_RendererSprite),
    };
    NERRA_INTERNAL_CALL_TABLE(kSpriteTable, kSpriteCalls);
}

void RegisterRenderingHostCalls()
{
    RegisterInternalCallTable(kRenderingTable);
    RegisterInternalCallTable(kSpriteTable);
}
