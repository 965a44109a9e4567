/*
 * Pictures the tree prototypes side by side in one texture and supplies the view numbers their
 * billboards are drawn with. The constructor fixes the layout and makes the texture and a hidden
 * camera. Update turns that camera like the viewer, clears the whole texture and lets
 * RenderPrototype fill the cells one by one. The stored angles and the camera-to-world matrix
 * belong to the last redraw, so Update has to run before GetViewParameters or the matrix is read.
 */
#include "Runtime/Terrain/TreeImposter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    constexpr uint32_t kHideAndDontSave = 13;
    constexpr uint32_t kDontSave = 4;
    // Set the render target and leave the device state as the render left it, for the draws that follow.
    constexpr uint32_t kImposterRenderFlags = Camera::kRenderFlagSetRenderTarget | Camera::kRenderFlagDontRestoreRenderState;
    // 0.1 degree.
    constexpr float kRedrawAngle = 0.0017453292f;
    constexpr float kTwoPi = 6.283185307179586f;
    constexpr float kPi = 3.141592653589793f;
    constexpr float kRadiansToDegrees = 57.29578f;

    // Interned when an imposter is made: a clean-up of the names table gives names new ids.
    struct ImposterPropertyNames
    {
        int color = -1;
        int halfOverCutoff = -1;
        int bendTree = -1;

        void Intern()
        {
            color = InternPropertyName("_Color");
            halfOverCutoff = InternPropertyName("_HalfOverCutoff");
            bendTree = InternPropertyName("_TerrainEngineBendTree");
        }
    };

    // One table serves all imposters, so making a new one refreshes the ids the older ones use
    // too.
    ImposterPropertyNames s_Names;

    // The angle difference brought into (-pi, pi].
    float WrapAngle(float d)
    {
        // floor brings any difference into a full turn first. From 359 to 1 degree the raw
        // difference is -358, which becomes 2; from 1 to 359 it is 358, which becomes -2.
        float wrapped = d - std::floor(d / kTwoPi) * kTwoPi;
        if (wrapped > kPi)
            wrapped -= kTwoPi;
        return wrapped;
    }
}

// Each picture asks for 256 texels times its aspect, plus one. Aspects 1 and 0.5 give a sum of 257
// + 129 = 386, a texture 512 wide and shares of 256 / 386 and 128 / 386.
int TreeImposter::ComputeLayout(const std::vector<float>& aspects, std::vector<Rectf>& rectangles)
{
    rectangles.assign(aspects.size(), Rectf());
    std::vector<float> shares(aspects.size());
    float sum = 0.0f;
    for (size_t i = 0; i < aspects.size(); ++i)
    {
        // A prototype without sizes (0 / 0) gets the one texel every picture is given.
        const float a = std::min(aspects[i], 1.0f);
        // NaN passes through the min above but fails this comparison, so it ends as 0 and cannot
        // spoil the sum.
        shares[i] = a > 0.0f ? a : 0.0f;
        sum += 256.0f * shares[i] + 1.0f;
    }
    if (aspects.empty())
        return 0;
    const int64_t e = int64_t(sum + 0.5f);
    int64_t f = 1;
    while (f < e)
        f *= 2;
    // Takes the nearer power of two, the larger one on a tie: 386 is 130 above 256 but 126 below
    // 512, so 512; 257 goes down to 256.
    int64_t width = (e - f / 2 < f - e) ? f / 2 : f;
    // The rectangles are fractions of the width, so the cap leaves the pictures' proportions alone
    // and only costs them texels.
    width = std::min<int64_t>(width, 2048);
    const float texel = 1.0f / float(width);
    float offset = 0.0f;
    for (size_t i = 0; i < aspects.size(); ++i)
    {
        // The sum holds at least one texel for each aspect, so it is not zero here. Those extra
        // texels also keep the shares from filling the full width.
        const float share = 256.0f * shares[i] / sum;
        rectangles[i] = Rectf(offset + texel, 0.0f, share - 2.0f * texel, 1.0f);
        offset += share;
    }
    return int(width);
}

TreeImposter::TreeImposter(TreeDatabase* database)
    : m_Database(database), m_LastRotationX(std::numeric_limits<float>::infinity()),
      m_LastRotationY(std::numeric_limits<float>::infinity())
{
    // Has to come before the first RenderPrototype, which sets material values by these ids.
    s_Names.Intern();
    if (!RenderTexture::IsEnabled() || m_Database == nullptr)
        return;
    std::vector<float> aspects;
    for (const TreeDatabase::Prototype& prototype : m_Database->m_Prototypes)
        aspects.push_back(prototype.aspect);
    const int width = ComputeLayout(aspects, m_Rectangles);
    // Nothing to picture: no texture of width 0 and no camera.
    if (width == 0)
        return;
    // IsEnabled follows this flag alone. Update tests the camera and the texture for itself,
    // because either can go away later.
    m_Enabled = true;
    RenderTexture* texture = CreateImposterTexture(width, m_CellHeight);
    m_Texture = texture;

    Nerra::GameObject* holder = CreateGameObjectWithFlags("Imposter Camera", true, kHideAndDontSave, "Transform",
        "Camera", nullptr);
    auto* camera = holder != nullptr ? static_cast<Camera*>(holder->GetComponentExact(ClassID::Camera)) : nullptr;
    if (camera == nullptr)
        return;
    camera->SetHideFlags(kHideAndDontSave);
    m_Camera = camera;
    camera->SetTargetTexture(texture);
    camera->SetClearFlags(Camera::kSolidColor);
    // Alpha 0 marks the texels that no tree covers.
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    camera->SetOrthographic(true);
    // With an empty mask the camera's own render draws no scene objects. It clears and sets up
    // target, viewport and matrices, and RenderPrototype then draws the tree by hand.
    camera->SetCullingMask(0);
    // A disabled camera is left out of the regular camera rendering; it works only through
    // StandaloneRender.
    camera->SetEnabled(false);
}

TreeImposter::~TreeImposter()
{
    if (Camera* camera = m_Camera)
    {
        // The camera is a component, so destroying its game object takes the camera along.
        if (Nerra::GameObject* holder = camera->GetGameObjectPtr())
            DestroyObjectChecked(holder);
    }
    if (RenderTexture* texture = m_Texture)
    {
        // The active target is released before the delete, or rendering would go on into a texture
        // that is gone.
        if (RenderTexture::GetActive() == texture)
            RenderTexture::SetActive(nullptr);
        DeleteObject(texture);
    }
}

RenderTexture* TreeImposter::GetTexture() const
{
    return m_Texture;
}

Camera* TreeImposter::GetCamera() const
{
    return m_Camera;
}

RenderTexture* TreeImposter::CreateImposterTexture(int width, int height)
{
    auto* texture = static_cast<RenderTexture*>(ProduceObjectOfClass<RenderTexture>(kMemTerrain, 0));
    if (texture == nullptr)
        return nullptr;
    texture->AssignNewInstanceID();
    texture->Reset();
    texture->SetHideFlags(kDontSave);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetFormat(0);
    texture->SetDepthFormat(1);
    texture->SetSRGBReadWrite(GetActiveColorSpace() == 1);
    texture->SetName("Tree Imposter Texture");
    texture->SetMipMap(true);
    texture->SetMipMapBias(-1.0f);
    texture->AwakeAfterLoad(4);
    return texture;
}

bool TreeImposter::Update(Camera& camera)
{
    Camera* imposterCamera = m_Camera;
    RenderTexture* texture = m_Texture;
    if (!m_Enabled || imposterCamera == nullptr || texture == nullptr)
        return false;

    bool recreated = false;
    // Compared with the effective value for this format rather than the bare wish: where the two
    // differ, the bare wish would never match and the texture would be replaced on every call.
    if (texture->GetSRGBReadWrite() != RenderTexture::EffectiveSRGB(GetActiveColorSpace() == 1, texture->GetColorFormat()))
    {
        RenderTexture* replacement = CreateImposterTexture(texture->GetWidth(), texture->GetHeight());
        // The camera gets its new target before the old texture is deleted, so it does not point
        // at a dead one in between.
        imposterCamera->SetTargetTexture(replacement);
        if (RenderTexture::GetActive() == texture)
            RenderTexture::SetActive(nullptr);
        DeleteObject(texture);
        texture = replacement;
        m_Texture = replacement;
        recreated = true;
    }

    Transform* viewer = camera.GetGameObject().GetTransformPtr();
    // These angles are in radians. Roll is not compared below and the pictures are taken without
    // it.
    const Vector3f angles = viewer != nullptr ? QuaternionToEuler(viewer->GetRotation()) : Vector3f(0, 0, 0);
    // A new texture is drawn at once: setting it as the camera's target already made it on the device.
    if (!recreated && texture->IsCreated() && std::isfinite(m_LastRotationX) && std::isfinite(m_LastRotationY) &&
        std::fabs(WrapAngle(angles.x - m_LastRotationX)) < kRedrawAngle &&
        std::fabs(WrapAngle(angles.y - m_LastRotationY)) < kRedrawAngle)
        return recreated;

    // Angles are stored only on a redraw, so slow turns add up: with steps of 0.04 degree the
    // third one reaches 0.12 and redraws.
    m_LastRotationX = angles.x;
    m_LastRotationY = angles.y;
    Transform* eye = imposterCamera->GetGameObject().GetTransformPtr();
    eye->SetLocalEulerAngles(Vector3f(angles.x * kRadiansToDegrees, angles.y * kRadiansToDegrees, 0.0f));
    // Read before RenderPrototype moves the camera. The axes stay the same for all pictures; the
    // position does not.
    m_CameraToWorld = imposterCamera->GetCameraToWorldMatrix();

    CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* previous = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    RenderTexture* previousTarget = RenderTexture::GetActive();

    // The full viewport with a solid clear wipes the gaps between the cells as well.
    // RenderPrototype does not clear, so this has to come first.
    imposterCamera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    imposterCamera->SetClearFlags(Camera::kSolidColor);
    imposterCamera->StandaloneRender(kImposterRenderFlags, nullptr, std::string());

    // m_Enabled is set only when there is a database, so the pointer needs no test here.
    std::vector<TreeDatabase::Prototype>& prototypes = m_Database->m_Prototypes;
    // A refresh with other prototypes since the layout leaves the ones without a rectangle out.
    const size_t count = std::min(prototypes.size(), m_Rectangles.size());
    for (size_t i = 0; i < count; ++i)
        RenderPrototype(m_Rectangles[i], prototypes[i]);

    // The renders leave the imposter's texture as the target: the remembered camera's comes back.
    if (registry != nullptr)
        registry->SetCurrentCamera(previous);
    RenderTexture::SetActive(previousTarget);
    return recreated;
}

// Relies on Update having turned the camera and cleared the texture; only position, viewport and
// size are set here.
void TreeImposter::RenderPrototype(const Rectf& rectangle, TreeDatabase::Prototype& prototype)
{
    Camera* imposterCamera = m_Camera;
    Mesh* mesh = prototype.mesh;
    if (imposterCamera == nullptr || prototype.billboardMaterials.empty() || mesh == nullptr)
        return;

    Transform& eye = *imposterCamera->GetGameObject().GetTransformPtr();
    // Aims at the middle of the tree: top 9 and height 10 give y = 4. The next step backs off by
    // twice height plus width. The projection is orthographic, so that distance keeps the tree in
    // front of the camera without changing its size.
    eye.SetPosition(Vector3f(0.0f, prototype.top - prototype.height * 0.5f, 0.0f));
    eye.SetPosition(eye.GetPosition() +
                    eye.TransformDirection(Vector3f(0, 0, 1)) * ((prototype.height + prototype.width) * -2.0f));

    imposterCamera->SetClearFlags(Camera::kDontClear);
    imposterCamera->SetNormalizedViewportRect(rectangle);
    // The same cap as in ComputeLayout, so the view has the shape of its cell.
    imposterCamera->SetAspect(std::min(prototype.aspect, 1.0f));
    // This is half the view's height. Height 4 and width 8 give 4, so the view is 8 high and, at
    // an aspect of 1, 8 wide.
    imposterCamera->SetOrthographicSize(std::max(prototype.height, prototype.width) * 0.5f);
    imposterCamera->StandaloneRender(kImposterRenderFlags, nullptr, std::string());

    const Matrix4x4f identity = Matrix4x4f::Identity();
    for (size_t i = 0; i < prototype.billboardMaterials.size(); ++i)
    {
        Nerra::Material* material = prototype.billboardMaterials[i];
        if (material == nullptr)
            continue;
        // Both value lists may be shorter than the material list; a material beyond their end
        // keeps its own values.
        if (i < prototype.baseColors.size())
            material->SetColor(s_Names.color, prototype.baseColors[i]);
        if (i < prototype.inverseCutoffs.size())
            material->SetFloat(s_Names.halfOverCutoff, prototype.inverseCutoffs[i]);
        // Identity means unbent: the pictures show the trees without wind.
        material->SetMatrix(s_Names.bendTree, identity);
        const int passes = material->GetPassCount();
        for (int pass = 0; pass < passes; ++pass)
        {
            if (!material->PassRequirementsMet(pass))
                continue;
            // Material i draws submesh i. The mesh stays at the origin, which is where the camera
            // was aimed.
            if (const Nerra::ChannelBindings* channels = material->SetPass(pass))
                Nerra::DrawMeshNow(*channels, *mesh, Vector3f(0, 0, 0), Quaternionf::identity(), int(i));
        }
    }
}

// Needs a redraw first, because the stored pitch starts out infinite.
void TreeImposter::GetViewParameters(float& a, float& b) const
{
    float degrees = m_LastRotationX * 0.5f / kPi * 360.0f;
    // A pitch just above the horizon may arrive as 350 degrees and becomes -10 here.
    if (degrees > 90.0f)
        degrees -= 360.0f;
    a = 1.0f - std::cos(degrees / kRadiansToDegrees);
    const float pitch = std::fabs(degrees);
    const float h = pitch >= 40.0f ? std::clamp((pitch - 40.0f) / 50.0f, 0.0f, 1.0f) : 0.0f;
    // The smoothstep starts at 40 degrees: 65 gives h = 0.5 and b = 0.5, while 45 gives h = 0.1
    // and 0.028, which the floor raises to 0.1.
    b = std::max(0.1f, 3.0f * h * h - 2.0f * h * h * h);
}
