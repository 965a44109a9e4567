/*
 * Gives the class registry the records and callbacks of a fixed list of classes. The list,
 * expanded from ClassListTable.inc, holds ids, bases, names and abstract flags; a second table
 * holds factories, sizes and class callbacks, and the two are joined by class id, with the script
 * host's code as a further source. RegisterAllClasses first hands the callbacks of the listed
 * classes to the registry and then starts the register callbacks. Each of those ends in
 * RegisterListed with its own list index, which registers the base before the class, so the list
 * need not put bases first.
 */
#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"

#include <array>
#include <utility>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Flare.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureManagerCallsSetup.h"
#include "Runtime/Textures/Procedural/ProceduralTextureManagerCalls.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/Video/WebCamTexture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Filters/LineRenderer.h"
#include "Runtime/Filters/TrailRenderer.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIRenderer.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioFilters.h"
#include "Runtime/Audio/AudioReverbZone.h"

namespace
{
    // One row of the class list: what can be said of a class without its C++ type. A class can
    // therefore be listed, and serve as a base in the list, while it has no row in kClassCode.
    struct ListedClass
    {
        // The key that joins this row to its code in kClassCode or in the script host's array. The
        // searches stop at the first match, so an id belongs in the list once.
        int classID;
        // Names the base by id, not by row index, so rows can be moved freely. An id with no row
        // of its own ends the climb to the bases, yet it is still passed on to the registry as it
        // stands.
        int baseClassID;
        // A string literal made by the # operator from the table's name argument, so it lives as
        // long as the program and can be handed to the registry as a bare pointer. It is the token
        // written in the table, without a namespace that the C++ type may have.
        const char* name;
        // Decides the factory in RegisterListed, where it takes precedence over the factory in the
        // code table, and is also passed to the registry.
        bool isAbstract;
    };

    // The included table is a series of NERRA_CLASS lines, and the macro turns each into a row of
    // this array. The macro takes the name second and the base third, while the struct stores the
    // base second, so the expansion reorders them: NERRA_CLASS(7, Foo, 3, false) becomes { 7, 3,
    // "Foo", false }. The macro is undefined afterwards so that the table can be expanded
    // differently elsewhere.
    constexpr ListedClass kClassList[] = {
#define NERRA_CLASS(classID, name, baseClassID, isAbstract) { classID, baseClassID, #name, isAbstract },
#include "Runtime/BaseClasses/ClassList/ClassListTable.inc"
#undef NERRA_CLASS
    };
    // Taken from the array itself, so it follows the table. It is a compile-time int because it
    // sets the length of the index sequence from which the register callbacks are made.
    constexpr int kListedCount = int(sizeof(kClassList) / sizeof(kClassList[0]));
    // Ties the table to the separately declared count: adding or removing a row without changing
    // kClassListCount stops the build here instead of leaving users of that count with a wrong
    // number.
    static_assert(kListedCount == kClassListCount);

    // The code of the classes that exist so far. A class's issue adds its line here when its code lands.
    const ClassCode kClassCode[] = {
        { ClassID::Object, nullptr, int(sizeof(Object)), nullptr, nullptr, nullptr },
        { ClassID::LevelGameManager, &AbstractClassFactory, int(sizeof(LevelGameManager)), nullptr, nullptr, nullptr },
        { ClassID::GlobalGameManager, &AbstractClassFactory, int(sizeof(GlobalGameManager)), nullptr, nullptr, nullptr },
        { ClassID::GameManager, &AbstractClassFactory, int(sizeof(GameManager)), nullptr, nullptr, nullptr },
        { ClassID::EditorExtension, &ProduceObjectOfClass<EditorExtension>, int(sizeof(EditorExtension)), nullptr, nullptr, nullptr },
        { ClassID::NamedObject, &AbstractClassFactory, int(sizeof(NamedObject)), nullptr, nullptr, nullptr },
        { ClassID::TimeManager, &ProduceObjectOfClass<TimeManager>, int(sizeof(TimeManager)), nullptr, nullptr, nullptr },
        { ClassID::MasterServerInterface, &ProduceObjectOfClass<MasterServerInterface>, int(sizeof(MasterServerInterface)),
            nullptr, nullptr, nullptr },
        { ClassID::InputManager, &ProduceObjectOfClass<InputManager>, int(sizeof(InputManager)),
            &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass },
        { ClassID::GameObject, &ProduceObjectOfClass<Nerra::GameObject>, int(sizeof(Nerra::GameObject)),
            &Nerra::GameObject::InitializeClass, nullptr, &Nerra::GameObject::CleanupClass },
        { ClassID::Component, &ProduceObjectOfClass<Nerra::Component>, int(sizeof(Nerra::Component)), nullptr, nullptr, nullptr },
        { ClassID::Behaviour, &AbstractClassFactory, int(sizeof(Behaviour)), &Behaviour::InitializeClass, nullptr,
            &Behaviour::CleanupClass },
        { ClassID::GraphicsSettings, &ProduceObjectOfClass<GraphicsSettings>, int(sizeof(GraphicsSettings)),
            &GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass },
        { ClassID::DelayedCallManager, &ProduceObjectOfClass<DelayedCallManager>, int(sizeof(DelayedCallManager)),
            nullptr, nullptr, nullptr },
        { ClassID::TagManager, &ProduceObjectOfClass<TagManager>, int(sizeof(TagManager)), nullptr, nullptr, nullptr },
        { ClassID::Camera, &ProduceObjectOfClass<Camera>, int(sizeof(Camera)), &Camera::InitializeClass, nullptr,
            &Camera::CleanupClass },
        { ClassID::FlareLayer, &ProduceObjectOfClass<FlareLayer>, int(sizeof(FlareLayer)), nullptr, nullptr, nullptr },
        { ClassID::GUILayer, &ProduceObjectOfClass<GUILayer>, int(sizeof(GUILayer)), &GUILayer::InitializeClass,
            nullptr, &GUILayer::CleanupClass },
        // Lens flares and halos.
        { ClassID::Flare, &ProduceObjectOfClass<Flare>, int(sizeof(Flare)), nullptr, nullptr, nullptr },
        { ClassID::LensFlare, &ProduceObjectOfClass<LensFlare>, int(sizeof(LensFlare)), &LensFlare::InitializeClass,
            nullptr, &LensFlare::CleanupClass },
        { ClassID::Halo, &ProduceObjectOfClass<Halo>, int(sizeof(Halo)), &Halo::InitializeClass, nullptr,
            &Halo::CleanupClass },
        { ClassID::HaloManager, &ProduceObjectOfClass<HaloManager>, int(sizeof(HaloManager)), nullptr, nullptr, nullptr },
        { ClassID::RenderSettings, &ProduceObjectOfClass<RenderSettings>, int(sizeof(RenderSettings)),
            &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass },
        { ClassID::Light, &ProduceObjectOfClass<Light>, int(sizeof(Light)), &Light::InitializeClass, nullptr,
            &Light::CleanupClass },
        { ClassID::LightmapSettings, &ProduceObjectOfClass<LightmapSettings>, int(sizeof(LightmapSettings)), nullptr,
            nullptr, nullptr },
        { ClassID::LightProbeGroup, &ProduceObjectOfClass<LightProbeGroup>, int(sizeof(LightProbeGroup)), nullptr,
            nullptr, nullptr },
        { ClassID::Texture, &AbstractClassFactory, int(sizeof(Texture)), &Texture::InitializeClass, nullptr, nullptr },
        { ClassID::Texture2D, &ProduceObjectOfClass<Texture2D>, int(sizeof(Texture2D)), nullptr, nullptr, nullptr },
        { ClassID::Cubemap, &ProduceObjectOfClass<Cubemap>, int(sizeof(Cubemap)), nullptr, nullptr, nullptr },
        { ClassID::RenderTexture, &ProduceObjectOfClass<RenderTexture>, int(sizeof(RenderTexture)),
            &RenderTexture::InitializeClass, nullptr, nullptr },
        { ClassID::Texture3D, &ProduceObjectOfClass<Texture3D>, int(sizeof(Texture3D)), nullptr, nullptr, nullptr },
        { ClassID::WebCamTexture, &ProduceObjectOfClass<WebCamTexture>, int(sizeof(WebCamTexture)), nullptr, nullptr, nullptr },
        { ClassID::Transform, &ProduceObjectOfClass<Transform>, int(sizeof(Transform)), nullptr, nullptr, nullptr },
        { ClassID::TextAsset, &ProduceObjectOfClass<TextAsset>, int(sizeof(TextAsset)), nullptr, nullptr, nullptr },
        { ClassID::ResourceManager, &ProduceObjectOfClass<ResourceManager>, int(sizeof(ResourceManager)), nullptr, nullptr, nullptr },
        { ClassID::BuildSettings, &ProduceObjectOfClass<BuildSettings>, int(sizeof(BuildSettings)), nullptr, nullptr, nullptr },
        { ClassID::PreloadData, &ProduceObjectOfClass<PreloadData>, int(sizeof(PreloadData)), nullptr, nullptr, nullptr },
        { ClassID::PlayerSettings, &ProduceObjectOfClass<PlayerSettings>, int(sizeof(PlayerSettings)),
            &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, nullptr },
        { ClassID::QualitySettings, &ProduceObjectOfClass<QualitySettings>, int(sizeof(QualitySettings)), nullptr, nullptr, nullptr },
        { ClassID::Shader, &Shader::Produce, int(sizeof(Shader)), &Shader::InitializeClass, nullptr,
            &Shader::CleanupClass },
        { ClassID::ScriptMapper, &ProduceObjectOfClass<ScriptMapper>, int(sizeof(ScriptMapper)), nullptr, nullptr, nullptr },
        { ClassID::Material, &ProduceObjectOfClass<Nerra::Material>, int(sizeof(Nerra::Material)),
            &Nerra::Material::InitializeClass, nullptr, &Nerra::Material::CleanupClass },
        { ClassID::Mesh, &ProduceObjectOfClass<Mesh>, int(sizeof(Mesh)), nullptr, nullptr, nullptr },
        { ClassID::Motion, &AbstractClassFactory, int(sizeof(Motion)), nullptr, nullptr, nullptr },
        { ClassID::AnimationClip, &ProduceObjectOfClass<AnimationClip>, int(sizeof(AnimationClip)),
            &AnimationClip::InitializeClass, nullptr, nullptr },
        { ClassID::RuntimeAnimatorController, &AbstractClassFactory, int(sizeof(RuntimeAnimatorController)), nullptr,
            nullptr, nullptr },
        { ClassID::AnimatorController, &ProduceObjectOfClass<AnimatorController>, int(sizeof(AnimatorController)),
            &AnimatorController::InitializeClass, nullptr, nullptr },
        { ClassID::AnimatorOverrideController, &ProduceObjectOfClass<AnimatorOverrideController>,
            int(sizeof(AnimatorOverrideController)), &AnimatorOverrideController::InitializeClass, nullptr, nullptr },
        { ClassID::Avatar, &ProduceObjectOfClass<Avatar>, int(sizeof(Avatar)), nullptr, nullptr, nullptr },
        { ClassID::Renderer, &AbstractClassFactory, int(sizeof(Renderer)), &Renderer::InitializeClass, nullptr,
            &Renderer::CleanupClass },
        { ClassID::MeshRenderer, &ProduceObjectOfClass<MeshRenderer>, int(sizeof(MeshRenderer)),
            &MeshRenderer::InitializeClass, nullptr, &MeshRenderer::CleanupClass },
        { ClassID::MeshFilter, &ProduceObjectOfClass<MeshFilter>, int(sizeof(MeshFilter)), &MeshFilter::InitializeClass,
            nullptr, &MeshFilter::CleanupClass },

        // Lines and trails.
        { ClassID::LineRenderer, &ProduceObjectOfClass<LineRenderer>, int(sizeof(LineRenderer)),
            &LineRenderer::InitializeClass, nullptr, &LineRenderer::CleanupClass },
        { ClassID::TrailRenderer, &ProduceObjectOfClass<TrailRenderer>, int(sizeof(TrailRenderer)),
            &TrailRenderer::InitializeClass, nullptr, &TrailRenderer::CleanupClass },

        // The culling scene's owner.
        { ClassID::SceneSettings, &ProduceObjectOfClass<SceneSettings>, int(sizeof(SceneSettings)),
            &SceneSettings::InitializeClass, nullptr, &SceneSettings::CleanupClass },
        // Levels of detail and their manager.
        { ClassID::LODGroup, &ProduceObjectOfClass<LODGroup>, int(sizeof(LODGroup)), &LODGroup::InitializeClass,
            nullptr, &LODGroup::CleanupClass },

        // Skinned mesh renderers
        { ClassID::SkinnedMeshRenderer, &ProduceObjectOfClass<SkinnedMeshRenderer>, int(sizeof(SkinnedMeshRenderer)),
            &SkinnedMeshRenderer::InitializeClass, nullptr, &SkinnedMeshRenderer::CleanupClass },
        // Sprites and their renderer.
        { ClassID::Sprite, &ProduceObjectOfClass<Sprite>, int(sizeof(Sprite)), nullptr, nullptr, nullptr },
        { ClassID::SpriteRenderer, &ProduceObjectOfClass<SpriteRenderer>, int(sizeof(SpriteRenderer)),
            &SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass },
        { ClassID::RectTransform, &ProduceObjectOfClass<UI::RectTransform>, int(sizeof(UI::RectTransform)),
            &UI::RectTransform::InitializeClass, nullptr, &UI::RectTransform::CleanupClass },
        { ClassID::UIRenderer, &ProduceObjectOfClass<UI::UIRenderer>, int(sizeof(UI::UIRenderer)),
            &UI::UIRenderer::InitializeClass, nullptr, &UI::UIRenderer::CleanupClass },
        { ClassID::Canvas, &ProduceObjectOfClass<UI::Canvas>, int(sizeof(UI::Canvas)), &UI::Canvas::InitializeClass,
            nullptr, &UI::Canvas::CleanupClass },

        // 3D physics: the manager starts and stops the kit.
        { ClassID::PhysicsManager, &ProduceObjectOfClass<PhysicsManager>, int(sizeof(PhysicsManager)),
            &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass },
        { ClassID::PhysicMaterial, &ProduceObjectOfClass<PhysicMaterial>, int(sizeof(PhysicMaterial)),
            &PhysicMaterial::InitializeClass, nullptr, nullptr },
        // 3D colliders: the base registers the message handlers of every subclass.
        { ClassID::Collider, &AbstractClassFactory, int(sizeof(Collider)), &Collider::InitializeClass, nullptr,
            &Collider::CleanupClass },
        { ClassID::BoxCollider, &ProduceObjectOfClass<BoxCollider>, int(sizeof(BoxCollider)), nullptr, nullptr, nullptr },
        { ClassID::SphereCollider, &ProduceObjectOfClass<SphereCollider>, int(sizeof(SphereCollider)), nullptr, nullptr,
            nullptr },
        { ClassID::CapsuleCollider, &ProduceObjectOfClass<CapsuleCollider>, int(sizeof(CapsuleCollider)), nullptr,
            nullptr, nullptr },
        { ClassID::CharacterController, &ProduceObjectOfClass<CharacterController>, int(sizeof(CharacterController)),
            &CharacterController::InitializeClass, nullptr, &CharacterController::CleanupClass },
        { ClassID::RaycastCollider, &ProduceObjectOfClass<RaycastCollider>, int(sizeof(RaycastCollider)),
            &RaycastCollider::InitializeClass, nullptr, &RaycastCollider::CleanupClass },
        { ClassID::WheelCollider, &ProduceObjectOfClass<WheelCollider>, int(sizeof(WheelCollider)),
            &WheelCollider::InitializeClass, nullptr, &WheelCollider::CleanupClass },
        { ClassID::Rigidbody, &ProduceObjectOfClass<Rigidbody>, int(sizeof(Rigidbody)), &Rigidbody::InitializeClass,
            nullptr, &Rigidbody::CleanupClass },
        { ClassID::ConstantForce, &ProduceObjectOfClass<ConstantForce>, int(sizeof(ConstantForce)), nullptr, nullptr,
            nullptr },
        // Cloth: the base hooks the random generator's reseed at level loads.
        { ClassID::Cloth, &AbstractClassFactory, int(sizeof(Nerra::Cloth)), &Nerra::Cloth::InitializeClass, nullptr,
            &Nerra::Cloth::CleanupClass },
        { ClassID::InteractiveCloth, &ProduceObjectOfClass<Nerra::InteractiveCloth>, int(sizeof(Nerra::InteractiveCloth)),
            nullptr, nullptr, nullptr },
        { ClassID::ClothRenderer, &ProduceObjectOfClass<ClothRenderer>, int(sizeof(ClothRenderer)), nullptr, nullptr, nullptr },
        { ClassID::SkinnedCloth, &ProduceObjectOfClass<SkinnedCloth>, int(sizeof(SkinnedCloth)), nullptr, nullptr, nullptr },
        // 3D joints.
        { ClassID::Joint, &AbstractClassFactory, int(sizeof(Nerra::Joint)), nullptr, nullptr, nullptr },
        { ClassID::HingeJoint, &ProduceObjectOfClass<Nerra::HingeJoint>, int(sizeof(Nerra::HingeJoint)), nullptr,
            nullptr, nullptr },
        { ClassID::FixedJoint, &ProduceObjectOfClass<Nerra::FixedJoint>, int(sizeof(Nerra::FixedJoint)), nullptr,
            nullptr, nullptr },
        { ClassID::SpringJoint, &ProduceObjectOfClass<Nerra::SpringJoint>, int(sizeof(Nerra::SpringJoint)), nullptr,
            nullptr, nullptr },
        { ClassID::CharacterJoint, &ProduceObjectOfClass<Nerra::CharacterJoint>, int(sizeof(Nerra::CharacterJoint)),
            nullptr, nullptr, nullptr },
        { ClassID::ConfigurableJoint, &ProduceObjectOfClass<Nerra::ConfigurableJoint>,
            int(sizeof(Nerra::ConfigurableJoint)), nullptr, nullptr, nullptr },
        // Mesh colliders: a user of its mesh, told when the mesh goes.
        { ClassID::MeshCollider, &ProduceObjectOfClass<MeshCollider>, int(sizeof(MeshCollider)),
            &MeshCollider::InitializeClass, nullptr, &MeshCollider::CleanupClass },
        // Terrains: the data's class start-up makes the terrain manager; the collider hears the data's changes.
        { ClassID::TerrainData, &ProduceObjectOfClass<TerrainData>, int(sizeof(TerrainData)),
            &TerrainData::InitializeClass, nullptr, &TerrainData::CleanupClass },
        { ClassID::TerrainCollider, &ProduceObjectOfClass<TerrainCollider>, int(sizeof(TerrainCollider)),
            &TerrainCollider::InitializeClass, nullptr, &TerrainCollider::CleanupClass },
        { ClassID::Terrain, &ProduceObjectOfClass<Terrain>, int(sizeof(Terrain)), &Terrain::InitializeClass, nullptr,
            &Terrain::CleanupClass },
        { ClassID::Tree, &ProduceObjectOfClass<Tree>, int(sizeof(Tree)), &Tree::InitializeClass, nullptr,
            &Tree::CleanupClass },

        // 2D physics: the settings start and stop the module.
        { ClassID::Physics2DSettings, &Physics2DSettings::Produce, int(sizeof(Physics2DSettings)),
            &Physics2DSettings::InitializeClass, nullptr, &Physics2DSettings::CleanupClass },
        { ClassID::Rigidbody2D, &ProduceObjectOfClass<Rigidbody2D>, int(sizeof(Rigidbody2D)),
            &Rigidbody2D::InitializeClass, nullptr, &Rigidbody2D::CleanupClass },
        { ClassID::Joint2D, &AbstractClassFactory, int(sizeof(Joint2D)), nullptr, nullptr, nullptr },
        { ClassID::AnchoredJoint2D, &AbstractClassFactory, int(sizeof(AnchoredJoint2D)), nullptr, nullptr, nullptr },
        { ClassID::SpringJoint2D, &ProduceObjectOfClass<SpringJoint2D>, int(sizeof(SpringJoint2D)), nullptr, nullptr,
            nullptr },
        { ClassID::DistanceJoint2D, &ProduceObjectOfClass<DistanceJoint2D>, int(sizeof(DistanceJoint2D)), nullptr,
            nullptr, nullptr },
        { ClassID::HingeJoint2D, &ProduceObjectOfClass<HingeJoint2D>, int(sizeof(HingeJoint2D)), nullptr, nullptr,
            nullptr },
        { ClassID::SliderJoint2D, &ProduceObjectOfClass<SliderJoint2D>, int(sizeof(SliderJoint2D)), nullptr, nullptr,
            nullptr },
        { ClassID::WheelJoint2D, &ProduceObjectOfClass<WheelJoint2D>, int(sizeof(WheelJoint2D)), nullptr, nullptr,
            nullptr },
        { ClassID::PhysicsMaterial2D, &ProduceObjectOfClass<PhysicsMaterial2D>, int(sizeof(PhysicsMaterial2D)),
            nullptr, nullptr, nullptr },
        { ClassID::Collider2D, &AbstractClassFactory, int(sizeof(Collider2D)), &Collider2D::InitializeClass, nullptr,
            nullptr },
        { ClassID::CircleCollider2D, &ProduceObjectOfClass<CircleCollider2D>, int(sizeof(CircleCollider2D)), nullptr,
            nullptr, nullptr },
        { ClassID::PolygonColliderBase2D, &AbstractClassFactory, int(sizeof(PolygonColliderBase2D)), nullptr, nullptr,
            nullptr },
        { ClassID::PolygonCollider2D, &ProduceObjectOfClass<PolygonCollider2D>, int(sizeof(PolygonCollider2D)),
            nullptr, nullptr, nullptr },
        { ClassID::BoxCollider2D, &ProduceObjectOfClass<BoxCollider2D>, int(sizeof(BoxCollider2D)), nullptr, nullptr,
            nullptr },
        { ClassID::EdgeCollider2D, &ProduceObjectOfClass<EdgeCollider2D>, int(sizeof(EdgeCollider2D)), nullptr,
            nullptr, nullptr },

        // Legacy animation
        { ClassID::Animation, &ProduceObjectOfClass<Animation>, int(sizeof(Animation)), &Animation::InitializeClass,
            nullptr, &Animation::CleanupClass },

        // Animator
        { ClassID::Animator, &ProduceObjectOfClass<Animator>, int(sizeof(Animator)), &Animator::InitializeClass,
            nullptr, &Animator::CleanupClass },

        // Fonts and the process's FreeType library.
        { ClassID::Font, &ProduceObjectOfClass<Font>, int(sizeof(Font)), &Font::InitializeClass, nullptr, &Font::CleanupClass },
        // The audio manager starts and stops the sound kit.
        { ClassID::AudioManager, &ProduceObjectOfClass<AudioManager>, int(sizeof(AudioManager)), nullptr, nullptr, nullptr },
        { ClassID::AudioClip, &ProduceObjectOfClass<AudioClip>, int(sizeof(AudioClip)), nullptr, nullptr, nullptr },
        { ClassID::AudioBehaviour, &AbstractClassFactory, int(sizeof(AudioBehaviour)), nullptr, nullptr, nullptr },
        { ClassID::AudioSource, &ProduceObjectOfClass<AudioSource>, int(sizeof(AudioSource)),
            &AudioSource::InitializeClass, nullptr, &AudioSource::CleanupClass },
        { ClassID::AudioListener, &ProduceObjectOfClass<AudioListener>, int(sizeof(AudioListener)),
            &AudioListener::InitializeClass, nullptr, &AudioListener::CleanupClass },
        { ClassID::AudioFilter, &AbstractClassFactory, int(sizeof(AudioFilter)), nullptr, nullptr, nullptr },
        { ClassID::AudioLowPassFilter, &ProduceObjectOfClass<AudioLowPassFilter>, int(sizeof(AudioLowPassFilter)),
            nullptr, nullptr, nullptr },
        { ClassID::AudioHighPassFilter, &ProduceObjectOfClass<AudioHighPassFilter>, int(sizeof(AudioHighPassFilter)),
            nullptr, nullptr, nullptr },
        { ClassID::AudioEchoFilter, &ProduceObjectOfClass<AudioEchoFilter>, int(sizeof(AudioEchoFilter)), nullptr,
            nullptr, nullptr },
        { ClassID::AudioDistortionFilter, &ProduceObjectOfClass<AudioDistortionFilter>,
            int(sizeof(AudioDistortionFilter)), nullptr, nullptr, nullptr },
        { ClassID::AudioChorusFilter, &ProduceObjectOfClass<AudioChorusFilter>, int(sizeof(AudioChorusFilter)),
            nullptr, nullptr, nullptr },
        { ClassID::AudioReverbFilter, &ProduceObjectOfClass<AudioReverbFilter>, int(sizeof(AudioReverbFilter)),
            nullptr, nullptr, nullptr },
        { ClassID::AudioReverbZone, &ProduceObjectOfClass<AudioReverbZone>, int(sizeof(AudioReverbZone)), nullptr,
            nullptr, nullptr },

        // Navigation
        { ClassID::NavMeshLayers, &ProduceObjectOfClass<NavMeshLayers>, int(sizeof(NavMeshLayers)), nullptr, nullptr,
            nullptr },
        { ClassID::NavMesh, &ProduceObjectOfClass<NavMesh>, int(sizeof(NavMesh)), nullptr, nullptr, nullptr },
        { ClassID::NavMeshAgent, &ProduceObjectOfClass<NavMeshAgent>, int(sizeof(NavMeshAgent)),
            &NavMeshAgent::InitializeClass, nullptr, &NavMeshAgent::CleanupClass },
        // The settings' class callbacks own the navigation manager and its player-loop hook.
        { ClassID::NavMeshSettings, &ProduceObjectOfClass<NavMeshSettings>, int(sizeof(NavMeshSettings)),
            &InitializeNavMeshManager, nullptr, &CleanupNavMeshManager },
        { ClassID::NavMeshObstacle, &ProduceObjectOfClass<NavMeshObstacle>, int(sizeof(NavMeshObstacle)),
            &NavMeshObstacle::InitializeClass, nullptr, &NavMeshObstacle::CleanupClass },
        { ClassID::OffMeshLink, &ProduceObjectOfClass<OffMeshLink>, int(sizeof(OffMeshLink)), nullptr, nullptr, nullptr },

        // Particle systems
        { ClassID::ParticleSystem, &ProduceObjectOfClass<ParticleSystem>, int(sizeof(ParticleSystem)),
            &ParticleSystem::InitializeClass, nullptr, &ParticleSystem::CleanupClass },
        { ClassID::ParticleSystemRenderer, &ProduceObjectOfClass<ParticleSystemRenderer>, int(sizeof(ParticleSystemRenderer)),
            &ParticleSystemRenderer::InitializeClass, nullptr, &ParticleSystemRenderer::CleanupClass },
    };

    // Finds the code of a class, looking in the table above first and in the script host's array
    // second, so an id present in both is answered from the table. The result points into one of
    // these arrays and is not owned by the caller. It is asked twice per listed class during a
    // registration: once for the class callbacks and once for the factory and size.
    const ClassCode* FindCode(int classID)
    {
        // A plain scan that relies on no order of the rows, so a new row can go next to related
        // classes wherever its id falls.
        for (const ClassCode& code : kClassCode)
        {
            // The id must match exactly; nothing is taken over from a base class. BoxCollider, for
            // instance, has a row with null callbacks although the row of its base Collider has an
            // initialise and a cleanup callback.
            if (code.classID == classID)
                return &code;
        }
        int hostCount = 0;
        // Fetched anew at each search rather than kept. The callbacks and the factories are looked
        // up in two separate steps, so the host's code has to be given before the first of them:
        // given in between, a host class would get its factory but no initialise callback.
        const ClassCode* hostCode = GetScriptHostClassCode(hostCount);
        // Before any host code is given the count is 0 and the pointer null. The setter also
        // forces the count to 0 for a null array, so the loop does not run and the null pointer is
        // not read.
        for (int i = 0; i < hostCount; ++i)
        {
            // The returned address lies in the host's own array, which is not copied here; this is
            // why that array must outlive the registration.
            if (hostCode[i].classID == classID)
                return &hostCode[i];
        }
        // An ordinary answer rather than an error. The callers turn it into size 0, no factory and
        // null class callbacks, and the class is registered all the same.
        return nullptr;
    }

    // Turns a class id into its row index in kClassList. RegisterListed works on indices while a
    // row names its base by id, so this is the step from a class to its base.
    int FindListIndex(int classID)
    {
        for (int i = 0; i < kListedCount; ++i)
        {
            if (kClassList[i].classID == classID)
                return i;
        }
        // No valid index is negative, so the caller can tell a base outside the list from row 0,
        // which is a legitimate result.
        return -1;
    }

    // Registers one row after its chain of bases, by recursion. With rows C (base B), B (base A)
    // and A in that order, the call for row 0 climbs to A and registers A, B and C; the later
    // calls for rows 1 and 2 find their records and return. The bases must not form a loop,
    // because a record is made after the climb and could not stop it.
    void RegisterListed(int index)
    {
        const ListedClass& listed = kClassList[index];
        // Makes repeated calls harmless: a class already registered as the base of an earlier row
        // still gets its own callback later. It also cuts the climb short, since a class
        // registered here had its bases handled first.
        if (Object::FindClassRecord(listed.classID) != nullptr)
            return;
        // The base first.
        const int baseIndex = FindListIndex(listed.baseClassID);
        // The recursion ends here for a class whose base has no row, such as the root of the
        // hierarchy. For the others the base's record exists by the time this class is registered
        // and can refer to it.
        if (baseIndex >= 0)
            RegisterListed(baseIndex);
        // Null for a class that is listed without code, so both uses below test it before reading
        // the factory or the size.
        const ClassCode* code = FindCode(listed.classID);
        // A provisional value. A class flagged abstract gets AbstractClassFactory next, whether or
        // not a code row was found and whatever factory that row holds. Object is left out of that
        // replacement and keeps the null factory of its row, so asking for its factory gives none
        // at all rather than a function that answers null.
        ObjectFactoryFunction factory = code ? code->factory : nullptr;
        // Abstract classes answer null; a class whose code has not landed has no factory yet.
        if (listed.isAbstract && listed.classID != ClassID::Object)
            factory = &AbstractClassFactory;
        // The id, base, name and abstract flag come from the list, the size and factory from the
        // code. A concrete class without code gets size 0 and a null factory here: its id, name
        // and place in the hierarchy are known although no object of it can be produced.
        Object::RegisterClass(listed.classID, listed.baseClassID, listed.name, code ? code->size : 0, factory,
            listed.isAbstract);
    }

    // A register callback is a plain function pointer without arguments, so it cannot be told
    // which row it serves. Making the index a template parameter gives each row a function of its
    // own with the index built in.
    template<int Index>
    void RegisterListedAt()
    {
        RegisterListed(Index);
    }

    // Builds the array of register callbacks from an index sequence. The argument is there for
    // deduction alone: its type supplies the Indices pack, whose length is also the array's
    // length. A sequence of 0, 1, 2 yields the three functions for rows 0, 1 and 2.
    template<int... Indices>
    constexpr std::array<ClassCallback, sizeof...(Indices)> MakeRegisterCallbacks(
        std::integer_sequence<int, Indices...>)
    {
        // Pack expansion keeps the order of the indices, so element i is the function for row i.
        // RegisterAllClassCallbacks depends on this when it uses one index for both arrays.
        return { &RegisterListedAt<Indices>... };
    }

    // Runs parallel to kClassList and grows with it, with no second list to maintain. Being
    // constexpr, it is complete at compile time and does not depend on the order of static
    // initialisers.
    constexpr std::array<ClassCallback, kListedCount> kRegisterCallbacks =
        MakeRegisterCallbacks(std::make_integer_sequence<int, kListedCount>());
}

// Hands the registry the callbacks of the listed classes; the class records themselves are made
// later by the register callbacks. The texture calls are installed ahead of the loop so that they
// are in place before any class callback can run.
void RegisterAllClassCallbacks()
{
    // The game managers reach the texture classes through the calls these install.
    InstallTextureManagerCalls();
    InstallProceduralTextureManagerCalls();
    // Classes are handed over in list order, derived ones possibly ahead of their bases. That does
    // no harm to the records, because RegisterListed puts the bases in order itself.
    for (int i = 0; i < kListedCount; ++i)
    {
        // A class without code is not skipped: it still needs its register callback to get a
        // record, and just its other three callbacks are null.
        const ClassCode* code = FindCode(kClassList[i].classID);
        // The register callback comes from the list and is present for each row; the other three
        // come from the code and may be null one by one. PlayerSettings passes an initialise and a
        // post-initialise callback but no cleanup, while Camera passes initialise and cleanup with
        // null between them.
        RegisterClassCallbacks(kClassList[i].classID, kRegisterCallbacks[i], code ? code->initialize : nullptr,
            code ? code->postInitialize : nullptr, code ? code->cleanup : nullptr);
    }
}

// The entry point of the registration. Script host code has to be set before this call, since both
// steps search it.
void RegisterAllClasses()
{
    // Must come first: the next call works from the callbacks stored here and would find none of
    // the listed classes otherwise.
    RegisterAllClassCallbacks();
    // Leads back into this code through the functions in kRegisterCallbacks, which make the
    // records. RegisterListed returns early for a class that already has one, so the outcome does
    // not depend on the order in which the registry calls them.
    CallRegisterClassCallbacks();
}
