#include "Runtime/Camera/Halo.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Halo, "Halo")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(HaloManager, "HaloManager")

namespace
{
    HaloManager* LevelHaloManager()
    {
        return static_cast<HaloManager*>(GetManagerFromContext(ManagerContext::kHaloManager));
    }
}

namespace
{
    constexpr const char* kHaloShaderName = "Hidden/Internal-Halo";
    constexpr uint32_t kHaloChannels = (1u << Nerra::kVertexChannelPosition) | (1u << Nerra::kVertexChannelColor) |
                                       (1u << Nerra::kVertexChannelTexCoord0);

    int s_HaloMaterial = 0;

    // The rim of a halo as offsets in units of its radius with their texture coordinates: L, BL, B, BR, R,
    // TR, T, TL.
    const float kRim[8][4] = {
        { -1, 0, 0, 0.5f }, { -1, -1, 0, 0 }, { 0, -1, 0.5f, 0 }, { 1, -1, 1, 0 },
        { 1, 0, 1, 0.5f }, { 1, 1, 1, 1 }, { 0, 1, 0.5f, 1 }, { -1, 1, 0, 1 },
    };
}

// Halo

Halo::Halo(MemoryLabel label) : Behaviour(label)
{
    Halo::Reset();
}

void Halo::Reset()
{
    Behaviour::Reset();
    m_Color = StoredColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::InitializeClass()
{
    if (HasMessageRegistry())
    {
        RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
            &MemberMessageHandler<Halo, &Halo::OnTransformChanged>, MessageIdentifier::kIntParameter);
    }
}

void Halo::OnTransformChanged(MessageData&) { UpdateHalo(); }

void Halo::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    if ((awakeMode & 1) == 0 && m_Handle != 0)
        UpdateHalo();
    GetHaloMaterial();
}

void Halo::AddToManager()
{
    HaloManager* manager = LevelHaloManager();
    m_Handle = manager != nullptr ? manager->AddHalo() : 0;
    UpdateHalo();
}

void Halo::RemoveFromManager()
{
    if (m_Handle != 0)
    {
        if (HaloManager* manager = LevelHaloManager())
            manager->RemoveHalo(m_Handle);
    }
    m_Handle = 0;
}

void Halo::UpdateHalo()
{
    if (m_Handle == 0)
        return;
    HaloManager* manager = LevelHaloManager();
    const Nerra::GameObject* owner = GetGameObjectPtr();
    const Transform* transform = owner != nullptr ? owner->GetTransformPtr() : nullptr;
    if (manager == nullptr || transform == nullptr)
        return;
    manager->UpdateHalo(m_Handle, transform->GetPosition(), m_Color, m_Size, owner->GetLayerMask());
}

// HaloManager

namespace
{
    // The lights reach the level's halos through these.
    void InstallLightHaloCalls()
    {
        LightHaloCalls calls;
        calls.manager = &LevelHaloManager;
        calls.add = [](HaloManager& halos) { return halos.AddHalo(); };
        calls.update = [](HaloManager& halos, int handle, const Vector3f& position, const ColorRGBA32& color,
                           float size, uint32_t layerMask) { halos.UpdateHalo(handle, position, color, size, layerMask); };
        calls.remove = [](HaloManager& halos, int handle) { halos.RemoveHalo(handle); };
        SetLightHaloCalls(calls);
    }
}

HaloManager::HaloManager(MemoryLabel label) : LevelGameManager(label)
{
    InstallLightHaloCalls();
}

HaloManager::~HaloManager()
{
    if (m_Registered)
    {
        if (CameraRegistry* registry = GetCameraRegistryPtr())
            registry->RemoveRenderObject(*this);
    }
}

void HaloManager::AwakeAfterLoad(int awakeMode)
{
    LevelGameManager::AwakeAfterLoad(awakeMode);
    if (!m_Registered)
    {
        GetCameraRegistry().AddRenderObject(kRenderQueue, *this);
        m_Registered = true;
    }
}

int HaloManager::AddHalo()
{
    HaloEntry entry;
    entry.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(entry);
    return entry.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
    uint32_t layerMask)
{
    for (HaloEntry& entry : m_Halos)
    {
        if (entry.handle != handle)
            continue;
        entry.position = position;
        entry.color = color;
        entry.size = size;
        entry.layerMask = layerMask;
        return;
    }
}

void HaloManager::RemoveHalo(int handle)
{
    auto found = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const HaloEntry& e) { return e.handle == handle; });
    if (found != m_Halos.end())
        m_Halos.erase(found);
}

void HaloManager::RenderForCamera(Camera& camera)
{
    if (const CameraCullingResults* results = camera.GetRenderLoop().cullingResults)
        Render(*results);
}

void HaloManager::Render(const CameraCullingResults& results)
{
    if (m_Halos.empty() || results.replacementShader != nullptr || !Nerra::IsGfxDevice())
        return;
    Nerra::Material* material = GetHaloMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Camera* camera = GetCurrentCamera();
    if (shader == nullptr || camera == nullptr)
        return;
    const int count = std::min(int(m_Halos.size()), kMaxHalos);
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    Nerra::DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    if (vbo == nullptr ||
        !vbo->GetChunk(kHaloChannels, count * kVerticesPerHalo, 0, Nerra::kPrimitiveTriangleStrip, &vertices, nullptr))
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const int stride = vbo->GetChunkVertexStride();
    const int positionOffset = vbo->GetChunkChannel(Nerra::kVertexChannelPosition).offset;
    const int colorOffset = vbo->GetChunkChannel(Nerra::kVertexChannelColor).offset;
    const int uvOffset = vbo->GetChunkChannel(Nerra::kVertexChannelTexCoord0).offset;
    uint8_t* out = static_cast<uint8_t*>(vertices);
    auto emit = [&](float x, float y, float z, const ColorRGBA32& color, float u, float v) {
        const float position[3] = { x, y, z };
        const float uv[2] = { u, v };
        std::memcpy(out + positionOffset, position, sizeof(position));
        std::memcpy(out + colorOffset, &color, 4);
        std::memcpy(out + uvOffset, uv, sizeof(uv));
        out += stride;
    };
    int emitted = 0;
    for (int i = 0; i < count; ++i)
    {
        const HaloEntry& entry = m_Halos[size_t(i)];
        const Vector3f p = worldToCamera.MultiplyPoint3(entry.position);
        const float r = entry.size;
        if (p.z > -r || (entry.layerMask & cullingMask) == 0)
            continue;
        ColorRGBA32 c = entry.color;
        if (p.z > -2.0f * r)
        {
            const int f = int(255.0f * (-p.z / r - 1.0f) + 0.5f);
            const auto fade = [f](uint8_t channel) { return uint8_t((int(channel) * (f + 1)) >> 8); };
            c = ColorRGBA32(fade(c.r), fade(c.g), fade(c.b), fade(c.a));
        }
        const float centreZ = p.z + 0.333f * r;
        // C, C, then each rim point followed by the centre, L again, C, C: the doubled centres join halos.
        emit(p.x, p.y, centreZ, c, 0.5f, 0.5f);
        for (int k = 0; k <= 8; ++k)
        {
            const float* rim = kRim[k % 8];
            emit(p.x, p.y, centreZ, c, 0.5f, 0.5f);
            emit(p.x + rim[0] * r, p.y + rim[1] * r, p.z, c, rim[2], rim[3]);
        }
        emit(p.x, p.y, centreZ, c, 0.5f, 0.5f);
        emit(p.x, p.y, centreZ, c, 0.5f, 0.5f);
        ++emitted;
    }
    vbo->ReleaseChunk(emitted * kVerticesPerHalo, 0);
    if (emitted == 0)
        return;
    float savedView[16];
    std::memcpy(savedView, device.GetViewMatrix(), sizeof(savedView));
    Matrix4x4f savedProjection;
    std::memcpy(savedProjection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);
    device.SetViewMatrix(Matrix4x4f::Identity().GetPtr());
    if (const Nerra::ChannelBindings* channels = material->SetPassWithShader(0, shader, 0))
        vbo->DrawChunk(*channels);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}


Nerra::Material* GetHaloMaterial()
{
    if (Nerra::Material* material = ResolveReference<Nerra::Material>(s_HaloMaterial))
        return material;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kHaloShaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Nerra::Material* material = Nerra::Material::CreateMaterial(shader, 13);
    s_HaloMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
