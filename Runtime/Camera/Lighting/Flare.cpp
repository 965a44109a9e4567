/*
 * Draws lens flares that fade in and out per camera. A LensFlare component takes a handle from the
 * FlareManager and pushes its values there whenever its transform or data changes; the manager
 * works from those copies. For the current camera, RenderFlares first steps the fades in Update,
 * using a viewport test and a raycast, and then has each visible Flare draw its elements as quads.
 * The handle is an index shared by the flare entries and each camera's fade array, so entries are
 * never moved or erased.
 */
#include "Runtime/Camera/Lighting/Flare.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Flare, "Flare")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(LensFlare, "LensFlare")

namespace
{
    constexpr const char* kFlareShaderName = "Hidden/Internal-Flare";
    // Position, colour and the first texture coordinate.
    constexpr uint32_t kFlareChannels = (1u << Nerra::kVertexChannelPosition) | (1u << Nerra::kVertexChannelColor) |
                                        (1u << Nerra::kVertexChannelTexCoord0);
    // How far the occlusion ray of a directional flare reaches.
    constexpr float kDirectionalRayLength = 10000.0f;

    // Looked up at each use: the name table starts again when the shader system restarts.
    int FlareTextureName() { return InternPropertyName("_FlareTexture"); }

    // Null until the first GetFlareManager call and again after CleanupFlareManager.
    FlareManager* s_FlareManager = nullptr;

    struct FlareVertex
    {
        Vector3f position;
        ColorRGBA32 color;
        float u, v;
    };

    void WriteVertex(uint8_t* base, int stride, int index, const Nerra::DynamicVBO& vbo, const FlareVertex& vertex)
    {
        // Each channel goes to the offset the buffer reports, so FlareVertex need not match the
        // chunk's layout. The offsets are read from the chunk, which must have been obtained
        // first.
        uint8_t* out = base + size_t(stride) * size_t(index);
        std::memcpy(out + vbo.GetChunkChannel(Nerra::kVertexChannelPosition).offset, &vertex.position, 12);
        std::memcpy(out + vbo.GetChunkChannel(Nerra::kVertexChannelColor).offset, &vertex.color, 4);
        const float uv[2] = { vertex.u, vertex.v };
        std::memcpy(out + vbo.GetChunkChannel(Nerra::kVertexChannelTexCoord0).offset, uv, 8);
    }
}

// Flare

Flare::Flare(MemoryLabel label) : NamedObject(label)
{
    Flare::Reset();
}

void Flare::Reset()
{
    NamedObject::Reset();
    m_FlareTexture = nullptr;
    m_TextureLayout = 0;
    // Starts with one default element, so a new flare has something to draw.
    m_Elements.assign(1, FlareElement());
    m_UseFog = true;
}

void Flare::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    // (-1, -1) marks the size as not yet known; Draw works it out from the texture at its next
    // call.
    m_HalfTexelSize = Vector2f(-1.0f, -1.0f);
}

Texture* Flare::GetTexture() const { return m_FlareTexture; }

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = texture;
    // The old half-texel size belonged to the previous texture, so it is marked unknown again.
    m_HalfTexelSize = Vector2f(-1.0f, -1.0f);
}

void Flare::GetAtlasCell(int layout, uint32_t imageIndex, float hx, float hy, float cell[4])
{
    float u0, u1, t0, t1;
    // Clamped so that a huge unsigned index cannot turn into a negative int.
    const int i = int(std::min<uint32_t>(imageIndex, 0x7FFFFFFFu));
    if (layout == 1)
    {
        if (i == 0)
        {
            u0 = 0.0f, u1 = 1.0f - hx, t0 = 0.0f, t1 = 0.5f - hy;
        }
        else if (i == 1)
        {
            u0 = 0.0f, u1 = 0.5f - hx, t0 = 0.5f, t1 = 0.75f - hy;
        }
        else if (i == 2)
        {
            u0 = 0.0f, u1 = 0.5f - hx, t0 = 0.75f, t1 = 1.0f - hy;
        }
        else
        {
            // From image 3 on, cells are a quarter wide and an eighth high, two per row, in the
            // quadrant where u and t both start at 0.5. Image 6 gives k 3, col 1, row 1: u from
            // 0.75 to 1 and t from 0.625 to 0.75, before the half-texel inset.
            const int k = i - 3, col = k % 2, row = k / 2;
            u0 = 0.5f + float(col) / 4.0f + hx, u1 = 0.5f + float(col + 1) / 4.0f - hx;
            t0 = 0.5f + float(row) / 8.0f + hy, t1 = 0.5f + float(row + 1) / 8.0f - hy;
        }
    }
    else if (layout >= 2)
    {
        // A grid of m by m cells, numbered along t first and then along u. Layout 4 has m = 3, so
        // image 5 gives a = 1 and r = 2: u from 1/3 to 2/3 and t from 2/3 to 1, before the inset.
        const int m = layout - 1;
        const int a = i / m, r = i % m;
        u0 = float(a) / float(m) + hx, u1 = float(a + 1) / float(m) - hx;
        t0 = float(r) / float(m) + hy, t1 = float(r + 1) / float(m) - hy;
    }
    else if (i == 0)
    {
        // Layout 0, and any layout a damaged file gives below it.
        u0 = hx, u1 = 1.0f - hx, t0 = hy, t1 = 0.5f - hy;
    }
    else
    {
        // Image 0 takes the half with t below 0.5; the others are half as wide and a quarter high.
        // Image 4 gives k 3, col 1, row 1: u from 0.5 to 1 and t from 0.75 to 1, before the inset.
        const int k = i - 1, col = k % 2, row = k / 2;
        u0 = float(col) / 2.0f + hx, u1 = float(col + 1) / 2.0f - hx;
        t0 = 0.5f + float(row) / 4.0f + hy, t1 = 0.5f + float(row + 1) / 4.0f - hy;
    }
    cell[0] = u0;
    cell[1] = u1;
    cell[2] = t0;
    cell[3] = t1;
}

void Flare::Draw(const Vector3f& p, float brightness, const ColorRGBAf& lightColor,
    const Nerra::ChannelBindings& channels)
{
    if (m_HalfTexelSize.x == -1.0f && m_HalfTexelSize.y == -1.0f)
    {
        const Texture* texture = m_FlareTexture;
        m_HalfTexelSize = texture != nullptr
                              ? Vector2f(texture->GetTexelSizeX() * 0.5f, texture->GetTexelSizeY() * 0.5f)
                              : Vector2f(0.0f, 0.0f);
    }
    const float lengthSquared = p.x * p.x + p.y * p.y;
    Vector2f rotation(1.0f, 0.0f);
    // Close to the view axis the direction is not reliable, and at zero it would divide by zero,
    // so the default (1, 0) stays.
    if (lengthSquared > 1e-5f)
    {
        const float length = std::sqrt(lengthSquared);
        rotation = Vector2f(p.x / length, p.y / length);
    }
    float b = brightness;
    if (m_UseFog)
    {
        // Fog lowers the same brightness that drives both the zoom and the colour below.
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            b *= 1.0f - settings->CalcFogFactor(p.z);
    }
    const int count = int(m_Elements.size());
    if (count == 0 || !Nerra::IsGfxDevice())
        return;
    Nerra::DynamicVBO* vbo = Nerra::GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    // Four vertices per element and no indices, as the chunk is drawn as quads.
    if (vbo == nullptr || !vbo->GetChunk(kFlareChannels, 4 * count, 0, Nerra::kPrimitiveQuads, &vertices, nullptr))
        return;
    uint8_t* base = static_cast<uint8_t*>(vertices);
    const int stride = vbo->GetChunkVertexStride();
    int written = 0;
    for (const FlareElement& element : m_Elements)
    {
        float cell[4];
        GetAtlasCell(m_TextureLayout, element.m_ImageIndex, m_HalfTexelSize.x, m_HalfTexelSize.y, cell);
        const float u0 = cell[0], u1 = cell[1], t0 = cell[2], t1 = cell[3];
        // Scaling by p.z cancels the perspective divide, so an element keeps its size on screen at
        // any depth: size 1 at a p.z of 10 gives 0.1, and at 20 gives 0.2.
        float h = element.m_Size * p.z * 0.01f;
        if (element.m_Zoom)
            h *= b;
        float a = h, s = h;
        // Without rotation a and s are equal and the corners form an upright square. With it, the
        // corner (a, s) points along the line from the view centre to the light. The factor 1.4 is
        // close to the square root of 2, so the corners stay about as far from the centre as in
        // the upright square.
        if (element.m_Rotate)
        {
            a = 1.4f * h * rotation.x;
            s = 1.4f * h * rotation.y;
        }
        // Position 0 lies on the light, 1 at the view centre and larger values on the opposite
        // side: p.x of 4 with position 1.5 gives -2.
        const float cx = (1.0f - element.m_Position) * p.x;
        const float cy = (1.0f - element.m_Position) * p.y;
        ColorRGBAf color;
        // Brightness applies to all four components here whatever m_Fade says; with the light
        // colour it applies only when m_Fade is set.
        if (!element.m_UseLightColor)
            color = ColorRGBAf(element.m_Color.r * b, element.m_Color.g * b, element.m_Color.b * b, element.m_Color.a * b);
        else
        {
            color = ColorRGBAf(element.m_Color.r * lightColor.r, element.m_Color.g * lightColor.g,
                element.m_Color.b * lightColor.b, element.m_Color.a * lightColor.a);
            if (element.m_Fade)
                color = ColorRGBAf(color.r * b, color.g * b, color.b * b, color.a * b);
        }
        const ColorRGBA32 bytes = ToColorRGBA32(color);
        // The atlas cell counts t from the opposite end to v, hence 1 - t.
        const FlareVertex quad[4] = {
            { Vector3f(cx - a, cy - s, p.z), bytes, u1, 1.0f - t0 },
            { Vector3f(cx + s, cy - a, p.z), bytes, u0, 1.0f - t0 },
            { Vector3f(cx + a, cy + s, p.z), bytes, u0, 1.0f - t1 },
            { Vector3f(cx - s, cy + a, p.z), bytes, u1, 1.0f - t1 },
        };
        for (const FlareVertex& vertex : quad)
            WriteVertex(base, stride, written++, *vbo, vertex);
    }
    // The chunk is handed back with the number of vertices written before it can be drawn.
    vbo->ReleaseChunk(written, 0);
    vbo->DrawChunk(channels);
}

// LensFlare

LensFlare::LensFlare(MemoryLabel label) : Behaviour(label)
{
    LensFlare::Reset();
}

void LensFlare::Reset()
{
    Behaviour::Reset();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    // Bits 1 and 2 are set, so layers 1 and 2 are ignored by default.
    m_IgnoreLayers.m_Bits = 6;
    m_Directional = false;
}

void LensFlare::InitializeClass()
{
    if (HasMessageRegistry())
    {
        // The manager holds a copy of the position, which would go stale if the component moved
        // without this message.
        RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
            &MemberMessageHandler<LensFlare, &LensFlare::OnTransformChanged>, MessageIdentifier::kIntParameter);
    }
}

void LensFlare::CleanupClass() { CleanupFlareManager(); }

void LensFlare::OnTransformChanged(MessageData&)
{
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // A component without a handle has nothing to update yet; AddToManager pushes its values when
    // it joins.
    if ((awakeMode & 1) == 0 && m_Handle != -1)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    // The handle has to be stored first, because UpdateFlare returns at once while it is -1.
    m_Handle = GetFlareManager().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    if (m_Handle != -1)
        GetFlareManager().RemoveFlare(m_Handle);
    // Cleared because the slot can be given to another flare; a second call must not release that
    // one.
    m_Handle = -1;
}

void LensFlare::UpdateFlare()
{
    if (m_Handle == -1)
        return;
    const Nerra::GameObject* owner = GetGameObjectPtr();
    const Transform* transform = owner != nullptr ? owner->GetTransformPtr() : nullptr;
    Vector3f position(0, 0, 0);
    // For a directional flare the position field carries the transform's forward direction in
    // world space, not a point. Update and RenderFlares read it according to the directional flag.
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0, 0, 1)) : transform->GetPosition();
    // Without an owner the flare counts as being on layer 0.
    const uint32_t layer = owner != nullptr ? owner->GetLayerMask() : 1u;
    GetFlareManager().UpdateFlare(m_Handle, m_Flare, position, m_Directional, m_Brightness, m_Color, m_FadeSpeed,
        layer, m_IgnoreLayers.m_Bits);
}

// FlareManager

FlareManager& GetFlareManager()
{
    if (s_FlareManager == nullptr)
    {
        s_FlareManager = new FlareManager();
        const ScriptMapper* mapper = GetScriptMapper();
        // The shader is looked up only when the manager is created. If it is not found, no
        // material is made and RenderFlares returns early.
        Shader* shader = mapper != nullptr ? mapper->FindShader(kFlareShaderName) : nullptr;
        if (shader != nullptr)
        {
            Nerra::Material* material = Nerra::Material::CreateMaterial(shader, 13);
            s_FlareManager->m_Material = material != nullptr ? material->GetInstanceID() : 0;
        }
    }
    return *s_FlareManager;
}

FlareManager* GetFlareManagerPtr() { return s_FlareManager; }

void CleanupFlareManager()
{
    if (s_FlareManager == nullptr)
        return;
    // The material is held by instance ID, so one that has already been destroyed resolves to
    // nothing and is not deleted twice.
    if (Object* material = InstanceIDToObject(s_FlareManager->m_Material))
        DeleteObject(material);
    delete s_FlareManager;
    s_FlareManager = nullptr;
}

Nerra::Material* FlareManager::GetMaterial() const { return ResolveReference<Nerra::Material>(m_Material); }

int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].used)
            continue;
        // The freed slot still holds its last owner's values until UpdateFlare replaces them,
        // which AddToManager does right away. The fades are zeroed so that the new flare does not
        // start half visible.
        m_Flares[i].used = true;
        for (auto& camera : m_CameraFades)
            camera.second[i] = 0.0f;
        return int(i);
    }
    m_Flares.push_back(FlareEntry());
    // Each camera's array grows along with the entries, so a handle is valid in both.
    for (auto& camera : m_CameraFades)
        camera.second.push_back(0.0f);
    return int(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional,
    float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers)
{
    // Handles outside the entries, including -1, are ignored.
    if (handle < 0 || size_t(handle) >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[size_t(handle)];
    entry.color = color;
    entry.position = position;
    entry.flare = flare;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
    entry.directional = directional;
}

void FlareManager::RemoveFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Flares.size())
        m_Flares[size_t(handle)].used = false;
}

void FlareManager::AddCamera(const Object& camera)
{
    std::vector<float>& fades = m_CameraFades[camera.GetInstanceID()];
    // resize fills only the elements it adds, so without the clear a camera added again would keep
    // its old fades.
    fades.clear();
    fades.resize(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Object& camera) { m_CameraFades.erase(camera.GetInstanceID()); }

bool FlareManager::HasCamera(const Object& camera) const
{
    return m_CameraFades.count(camera.GetInstanceID()) != 0;
}

float FlareManager::GetFade(const Object& camera, int handle) const
{
    auto found = m_CameraFades.find(camera.GetInstanceID());
    if (found == m_CameraFades.end() || handle < 0 || size_t(handle) >= found->second.size())
        return 0.0f;
    return found->second[size_t(handle)];
}

void FlareManager::Update()
{
    const RenderLoopCamera* camera = GetCurrentRenderLoopCamera();
    if (camera == nullptr)
        return;
    auto found = m_CameraFades.find(GetCurrentRenderCameraInstanceID());
    if (found == m_CameraFades.end() || m_Flares.empty())
        return;
    std::vector<float>& fades = found->second;
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play a step counts as one whole second, so the default fade speed of 3 takes a flare
    // from 0 to 1 in a single update.
    const float delta = IsWorldPlaying() ? (time != nullptr ? time->GetDeltaTime() : 0.0f) : 1.0f;
    const Vector3f cameraPosition = camera->GetPosition();
    const float farClip = camera->GetFar();
    IRaycast* raycast = GetIRaycast();
    for (size_t i = 0; i < m_Flares.size() && i < fades.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        // A flare whose own layers are all ignored is skipped and keeps its fade, which starts at
        // 0. Layer mask 2 with ignore bits 6 leaves 0, so it is skipped.
        if (!entry.used || (entry.layerMask & ~entry.ignoreLayers) == 0)
            continue;
        const float fadeIn = entry.fadeSpeed * delta;
        // Fading out takes twice as long as fading in: speed 3 over 0.1 seconds adds 0.3 or takes
        // away 0.15.
        const float fadeOut = fadeIn * 0.5f;
        bool visible;
        if (entry.directional)
        {
            const Vector3f viewport = camera->WorldToViewportPoint(cameraPosition + entry.position);
            visible = viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f;
        }
        else
        {
            const Vector3f viewport = camera->WorldToViewportPoint(entry.position);
            // A flare at or beyond the far plane counts as hidden, a test that directional flares
            // do not get.
            visible = viewport.z < farClip && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f &&
                      viewport.y < 1.0f;
        }
        // Without a raycast interface nothing can block a flare, and the viewport test alone
        // decides.
        if (visible && raycast != nullptr)
        {
            Ray ray;
            ray.origin = cameraPosition;
            float length;
            if (entry.directional)
            {
                const float size = Magnitude(entry.position);
                // The stored vector is the way the light shines, so the ray goes against it,
                // towards the source.
                ray.direction = size > 0.0f ? -entry.position / size : Vector3f(0, 0, 0);
                length = kDirectionalRayLength;
            }
            else
            {
                const Vector3f towards = entry.position - cameraPosition;
                // The ray ends at the flare, so objects behind it do not hide it.
                length = Magnitude(towards);
                ray.direction = length > 0.0f ? towards / length : Vector3f(0, 0, 0);
            }
            RaycastHit hit;
            // The mask is the complement of the ignored layers: objects on those layers do not
            // block the flare.
            if (raycast->Raycast(ray, length, int(~entry.ignoreLayers), hit))
                visible = false;
        }
        float& fade = fades[i];
        const float target = visible ? 1.0f : 0.0f;
        if (target > fade)
            fade = std::min(1.0f, fade + fadeIn);
        else if (target < fade)
            fade = std::max(0.0f, fade - fadeOut);
    }
}

void FlareManager::RenderFlares()
{
    Nerra::Material* material = GetMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const RenderLoopCamera* camera = GetCurrentRenderLoopCamera();
    if (shader == nullptr || camera == nullptr || !Nerra::IsGfxDevice())
        return;
    // Runs before the fades are read, so each call that gets this far advances the current
    // camera's fades by one step.
    Update();
    auto found = m_CameraFades.find(GetCurrentRenderCameraInstanceID());
    if (found == m_CameraFades.end())
        return;
    const std::vector<float>& fades = found->second;
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    float savedView[16];
    // Copied rather than kept as pointers, since the device's matrices change before they are put
    // back.
    std::memcpy(savedView, device.GetViewMatrix(), sizeof(savedView));
    Matrix4x4f savedProjection;
    std::memcpy(savedProjection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);
    // Positions are moved into camera space below, so the view must not be applied a second time.
    device.SetViewMatrix(Matrix4x4f::Identity().GetPtr());

    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const float nearClip = camera->GetNear();
    const Texture* lastTexture = nullptr;
    const Nerra::ChannelBindings* channels = nullptr;
    for (size_t i = 0; i < m_Flares.size() && i < fades.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        // Written as a negated test so that a fade that is not a number is skipped too.
        if (!entry.used || !(fades[i] > 0.0f))
            continue;
        Flare* flare = entry.flare;
        Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
        if (texture == nullptr)
            continue;
        // A directional flare is placed against the light's direction at twice the near distance,
        // so one straight ahead with a near plane of 0.3 sits 0.6 away, past that plane.
        // MultiplyVector3 suits a direction, as the camera's translation must not count.
        const Vector3f position = entry.directional
                                      ? worldToCamera.MultiplyVector3(entry.position) * (-2.0f * nearClip)
                                      : worldToCamera.MultiplyPoint3(entry.position);
        // Flares in a row that share a texture reuse the pass and its channels. The texture is set
        // before the pass is applied, so that the pass picks it up.
        if (texture != lastTexture)
        {
            Prismal::GetGlobalProperties()->SetTexture(FlareTextureName(), texture);
            channels = material->SetPassWithShader(0, shader, 0);
            lastTexture = texture;
        }
        // The fade scales the brightness, which is how a partly hidden flare dims. If the pass
        // gave no channels, flares with this texture are not drawn.
        if (channels != nullptr)
            flare->Draw(position, fades[i] * entry.brightness, entry.color, *channels);
    }
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

void RenderCameraFlares(const Nerra::Component& camera)
{
    const Nerra::GameObject* owner = camera.GetGameObjectPtr();
    const Behaviour* layer =
        owner != nullptr ? static_cast<const Behaviour*>(owner->GetComponentDerived(ClassID::FlareLayer)) : nullptr;
    // Flares are drawn only for a camera whose game object has an enabled flare layer.
    // GetFlareManager creates the manager here if no flare has done so yet.
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares();
}
