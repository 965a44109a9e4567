/*
 * Builds a complete player data folder: it copies the managed assemblies, writes the service
 * settings, the bundle's information file and the intro movie, then makes engine objects in memory
 * and serializes them. WriteSampleDataFolder drives it. One FileBuilder per output file gives its
 * objects identities of file name and local number, so references between files resolve before any
 * of the files is written. The object work runs in a forked child with its own script runtime, or
 * in a separate tool when this process already holds one. Order matters: managers come first, then
 * the script assemblies, behaviours and shaders, then materials and other resources, then the
 * prefabs that look those up by path, and the files are written last. The steps share a success
 * flag and one error text, so the first failure stops the later steps and names the reason.
 */
#include "Tools/SampleData/SampleDataWriter.h"
#include "Tools/IntroMovie/IntroMovie.h"
#include "Tools/SampleData/PrefabText/PrefabText.h"
#include "Tools/SampleData/LayoutCheck.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/attrdefs.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Files/File.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeStart.h"
#include "Runtime/ScriptBindings/ScriptRuntimeStart.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Serialize/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tools/BuildPaths/BuildPaths.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleData/PrimitiveMeshes.h"
#include "Tools/SampleData/SoundText/SoundText.h"
#include "Tools/SampleData/SpriteSheet/SpriteSheet.h"

namespace SampleData
{
    namespace
    {
        // The content folder of the write in progress.
        std::string s_ContentFolder;
        // The pictures that AddMenuAtlas packs are read from here. WriteSampleDataFolder sets it
        // to a whole path before the fork, so the writer child inherits the value.
        std::string s_SpritePictureFolder;

        // The prefabs made, for the layout check; null when the write does not check.
        std::vector<LaidOutPrefab>* s_LaidOutPrefabs = nullptr;

        // The override wins when it is set; an empty one means the source tree's Content. The
        // value is looked up again at each call, so s_ContentFolder has to be set before the first
        // reader runs, and that is already AddGlobalManagers through StageSceneNames.
        std::string ContentFolder()
        {
            // Prefabs, stage scenes, sounds and sprites all hang below this one folder, so an
            // override replaces the four together.
            return s_ContentFolder.empty() ? NerraBuild::SourcePath("Content") : s_ContentFolder;
        }

        // Every global manager whose class can be made, in slot order.
        std::string ScriptAssemblyName(const Options& options)
        {
            // Keeps the file name alone, since the assembly is copied into the Managed folder
            // under that name: "/work/out/Extra.dll" gives "Extra.dll". With no assembly given,
            // the sample script is looked for in the game's own one.
            return options.scriptAssembly.empty() ? "Assembly-CSharp.dll"
                                                  : std::filesystem::path(options.scriptAssembly).filename().string();
        }

        // Declared ahead because AddGlobalManagers lists the stage levels, while the description
        // readers it rests on are defined much further down.
        std::vector<std::string> StageSceneNames();

        // Answers the name map among them.
        ScriptMapper* AddGlobalManagers(FileBuilder& file, const Options& options)
        {
            // Stays null when the script mapper's class cannot be made; the later steps test it
            // before they name a shader, so the write goes on without a name map.
            ScriptMapper* mapper = nullptr;
            // The bound is inclusive: the last slot holds a manager too. The builder is still
            // empty here, so the first manager made gets local 1 and the others follow in slot
            // order.
            for (int slot = 0; slot <= ManagerContext::kLastGlobalManagerSlot; ++slot)
            {
                const int classID = GetManagerContext().classIDs[slot];
                // A slot without a class of its own holds -1 and is passed over.
                if (classID == -1)
                    continue;
                const ClassRecord* record = Object::FindClassRecord(classID);
                // A class can be registered and still not be makeable: no record, no factory, or
                // an abstract class. Such a slot is left out of the file rather than failing the
                // write.
                if (record == nullptr || record->factory == nullptr || record->isAbstract)
                    continue;
                Object* manager = file.Make(classID);
                if (manager == nullptr)
                    continue;
                manager->SetName(Object::ClassIDToName(classID));
                if (classID == ClassID::BuildSettings)
                {
                    std::vector<std::string>& levels = static_cast<BuildSettings*>(manager)->levels;
                    // The order of this list has to match the numbering of the level files at the
                    // end of the write. With further levels A and B and one stage scene S, the
                    // list is Sample, A, B, S and the files are mainData, level0, level1 and
                    // level2.
                    levels = { "Assets/" + (options.firstLevel.empty() ? std::string("Sample") : options.firstLevel) +
                        ".nerra" };
                    for (const std::string& level : options.levels)
                        levels.push_back("Assets/" + level + ".nerra");
                    // The stage files are read here for their names and read again when the levels
                    // are written. If they cannot be read, the names are missing from the list
                    // here and the write fails later with the reason.
                    for (const std::string& stage : StageSceneNames())
                        levels.push_back("Assets/" + stage + ".nerra");
                    static_cast<BuildSettings*>(manager)->isDebugBuild = options.debugBuild;
                }
                if (classID == ClassID::ScriptMapper)
                    mapper = static_cast<ScriptMapper*>(manager);
                // The layer of the projected shadows' shapes, the first user layer.
                if (classID == ClassID::TagManager)
                {
                    RegisterLayer(8, "Shadows");
                    // The tag of the objects whose materials the tagged-material animator drives.
                    RegisterTag(TagManager::kFirstUserTag, kCurveAnimatedTag);
                }
                if (classID == ClassID::PlayerSettings)
                {
                    PlayerSettings* settings = static_cast<PlayerSettings*>(manager);
                    // Skinning on the graphics processor also raises the graphics target on the
                    // next statement: either option gives 2, and 1 remains when both are off.
                    settings->gpuSkinning = options.gpuSkinning;
                    // 1 allows ES 2 only, 2 ES 3 as well.
                    settings->targetGlesGraphics = options.allowGLES3 || options.gpuSkinning ? 2 : 1;
                    // The game plays in landscape, turning between its two sides only; the samples and the
                    // demo levels keep the default auto rotation.
                    if (options.gameStartup && options.firstLevel.empty())
                    {
                        // The fixed orientation and the four rotation flags go together: both
                        // landscape sides stay allowed and both portrait ones are switched off.
                        settings->defaultScreenOrientation = kGameScreenOrientation;
                        settings->allowedAutorotateToPortrait = false;
                        settings->allowedAutorotateToPortraitUpsideDown = false;
                        settings->allowedAutorotateToLandscapeRight = true;
                        settings->allowedAutorotateToLandscapeLeft = true;
                    }
                }
                if (classID == ClassID::MonoManager)
                {
                    std::vector<std::string>& names = static_cast<MonoManager*>(manager)->GetAssemblyNames();
                    // Positions count, because assemblies are addressed by their index in this
                    // list (kEngineAssembly for the engine, GetAssemblyIndex for the game). An
                    // extra script assembly is therefore appended behind the four fixed entries,
                    // of which the second is left empty.
                    names = { "NerraEngine.dll", "", "Assembly-CSharp-firstpass.dll", "Assembly-CSharp.dll" };
                    if (!options.scriptAssembly.empty())
                        names.push_back(ScriptAssemblyName(options));
                }
            }
            // The mapper is handed back because the shaders it names are made much later, after
            // the level's objects.
            return mapper;
        }

        // A shader object holding the text of a built-in shader source (parsed when the player loads it).
        Shader* MakeShaderFrom(FileBuilder& file, const std::string& folder, const char* source, int local,
                               std::string& error)
        {
            std::string text;
            // The source is read before the object is made, so a missing file leaves no
            // half-filled shader in the builder's list.
            if (!ReadTextFile((std::filesystem::path(folder) / source).string(), text, error))
                return nullptr;
            Shader* shader = static_cast<Shader*>(file.Make(ClassID::Shader, local));
            // The object carries its source's file name, such as "Lit.shader". The name by which
            // scripts find a shader is a separate matter and goes into the script mapper.
            shader->SetName(source);
            shader->SetScript(text);
            return shader;
        }

        // Takes the shader from the options' folder when one is given, otherwise from the source
        // tree's built-in shaders. A local of 0 lets the builder number it, and a fixed local is
        // for shaders that are referred to from elsewhere by number.
        Shader* MakeShader(FileBuilder& file, const Options& options, const char* source, int local,
                           std::string& error)
        {
            const std::string folder = options.shaderSource.empty() ? NerraBuild::SourcePath("Runtime/Shaders/Builtin") : options.shaderSource;
            return MakeShaderFrom(file, folder, source, local, error);
        }

        // The primitive meshes of the built-in resource file.
        void AddBuiltinMeshes(FileBuilder& file)
        {
            for (const BuiltinMeshRecord& record : kBuiltinMeshes)
            {
                // The meshes keep fixed locals because objects in other files refer to them by
                // file name and local alone, as a prefab's "mesh" component does.
                Mesh* mesh = static_cast<Mesh*>(file.Make(ClassID::Mesh, record.local));
                mesh->SetName(record.name);
                FillMesh(*mesh, record.make());
            }
        }

        // The shared assets of level 0: the preload list, then a mesh stored at compression level 2.
        void AddSharedAssets(FileBuilder& file)
        {
            // Both objects of this file have fixed locals. The mesh's is the number
            // AddStageRenderer uses to point at it from mainData, so the two uses of
            // kSampleMeshLocal have to stay the same.
            PreloadData* preload = static_cast<PreloadData*>(file.Make(ClassID::PreloadData, kPreloadDataLocal));
            Mesh* mesh = static_cast<Mesh*>(file.Make(ClassID::Mesh, kSampleMeshLocal));
            mesh->SetName(kSampleMeshName);
            FillMesh(*mesh, MakeSphereGeometry());
            mesh->SetMeshCompression(2);
            // The list is made before the mesh but filled after it, since the entry needs the mesh
            // to exist.
            preload->m_Assets.push_back(PPtr<Object>(mesh));
        }

        // The stage shows the shared sample mesh with a material of the Diffuse shader.
        void AddStageRenderer(FileBuilder& file, PersistentManager& manager, Shader& diffuse)
        {
            // Looks the object up by name among everything made for the file so far. There is no
            // early exit, so with several objects of the name the last one made would be taken.
            Nerra::GameObject* stage = nullptr;
            for (Object* object : file.GetObjects())
            {
                // The builder's list mixes game objects with components and assets, so the cast
                // filters out whatever is no game object.
                Nerra::GameObject* gameObject = dynamic_cast<Nerra::GameObject*>(object);
                if (gameObject != nullptr && std::string(gameObject->GetName()) == "Stage")
                    stage = gameObject;
            }
            // AddLevelObjects makes the "Stage" object. A level built without it gets no renderer,
            // and that counts as no failure.
            if (stage == nullptr)
                return;
            Nerra::Material* material = static_cast<Nerra::Material*>(file.Make(ClassID::Material));
            material->SetName("Diffuse");
            material->SetShader(&diffuse);
            MeshFilter* filter = static_cast<MeshFilter*>(file.Make(ClassID::MeshFilter));
            // The mesh lives in another file, so the reference is built from that file's name and
            // the mesh's local. The name has to equal the one given to the shared FileBuilder, or
            // the reference would point at a file that holds nothing.
            filter->SetSharedMesh(
                PPtr<Mesh>(manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", kSampleMeshLocal)));
            stage->AttachComponentSilently(*filter);
            MeshRenderer* renderer = static_cast<MeshRenderer*>(file.Make(ClassID::MeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Nerra::Material>(material), 0);
            stage->AttachComponentSilently(*renderer);
        }

        // The default sprite material over its shader, in the built-in resource file.
        bool AddSpriteMaterial(FileBuilder& resources, const Options& options, std::string& error)
        {
            // The shader is made first because the material holds a reference to it; when its
            // source is missing no material is made and the reason is already in error.
            Shader* shader = MakeShader(resources, options, "Sprites-Default.shader", kSpriteShaderLocal, error);
            if (shader == nullptr)
                return false;
            // The fixed local lets the sample sprite in mainData refer to this material without
            // having the object at hand.
            auto* material = static_cast<Nerra::Material*>(resources.Make(ClassID::Material, kSpriteMaterialLocal));
            material->SetName("Sprites-Default.mat");
            material->SetShader(shader);
            return true;
        }

        // A picture of this folder decoded into a texture of that name; null with the reason when it does not
        // decode.
        Texture2D* MakePicture(FileBuilder& file, const char* picture, const char* name, std::string& error)
        {
            const std::string path = (std::filesystem::path(NerraBuild::SourcePath("Tools/SampleData")) / picture).string();
            std::ifstream in(path, std::ios::binary);
            // A file that is missing or cannot be opened reads as no bytes, so it ends in the same
            // failure as a picture that does not decode.
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The texture is already in the builder's list when decoding fails. The callers turn
            // the null answer into a failed write, so the empty texture does not reach a file.
            auto* texture = static_cast<Texture2D*>(file.Make(ClassID::Texture2D));
            if (bytes.empty() || !LoadPNGIntoTexture(*texture, bytes.data(), bytes.size()))
            {
                error = "cannot decode " + path;
                return nullptr;
            }
            texture->SetName(name);
            return texture;
        }

        // The sample picture decoded into a readable texture, a sprite over its opaque square (texels 2 to
        // 13 at 8 pixels a unit, pivot in the middle) and a game object showing it with the default sprite
        // material.
        bool AddSampleSprite(FileBuilder& file, PersistentManager& manager, std::string& error)
        {
            Texture2D* texture = MakePicture(file, kSampleSpritePicture, "SampleSprite", error);
            if (texture == nullptr)
                return false;
            texture->SetIsReadable(true);
            // Filter mode 0 samples the nearest texel and wrap mode 1 clamps at the edges, so the
            // small picture shows hard squares and its borders do not mix with the opposite side.
            texture->SetFilterMode(0);
            texture->SetWrapMode(1);

            auto* sprite = static_cast<Sprite*>(file.Make(ClassID::Sprite));
            sprite->SetName("SampleSprite");
            // The rectangle is the whole 16 x 16 picture although the outline below covers 12 x 12
            // texels of it.
            sprite->SetRect(Rectf(0, 0, 16, 16));
            sprite->SetPixelsToUnits(8.0f);
            SpriteRenderData& data = sprite->GetRenderData();
            data.texture = PPtr<Texture2D>(texture);
            for (int corner = 0; corner < 4; ++corner)
            {
                SpriteVertex vertex;
                // Bit 0 of the corner picks the side in x and bit 1 the side in y: 0 is lower
                // left, 1 lower right, 2 upper left, 3 upper right. At 8 pixels a unit 0.75 is 6
                // texels, so the square runs from texel edge 8 - 6 = 2 to 8 + 6 = 14.
                vertex.pos = Vector3f(corner & 1 ? 0.75f : -0.75f, corner & 2 ? 0.75f : -0.75f, 0.0f);
                data.vertices.push_back(vertex);
            }
            // Two triangles over the shared diagonal from corner 0 to corner 3, both wound the
            // same way so that one side of the sprite faces the viewer throughout.
            for (int index : {0, 1, 3, 0, 3, 2})
                data.indices.push_back(uint16_t(index));
            data.textureRect = Rectf(0, 0, 16, 16);
            data.settingsRaw = SpriteRenderData::kDeriveUVs;
            // The same number serves as scale and as offset: 8 texels a unit and the middle of the
            // picture at texel 8. A corner at -0.75 gives -0.75 x 8 + 8 = 2 and one at 0.75 gives
            // 14, which are the edges of the opaque square.
            data.uvTransform = Vector4f(8, 8, 8, 8);

            Nerra::GameObject* gameObject = file.MakeGameObject(kSampleSpriteObject, nullptr);
            auto* renderer = static_cast<SpriteRenderer*>(file.Make(ClassID::SpriteRenderer));
            renderer->SetMaterialCount(1);
            // The material is in the built-in resource file, so it is named by that file's name
            // and the local AddSpriteMaterial gave it. The two places have to agree on both.
            renderer->SetMaterial(PPtr<Nerra::Material>(manager.GetInstanceIDFromPathAndFileID(
                                      "Library/nerra default resources", kSpriteMaterialLocal)),
                                  0);
            renderer->SetSprite(PPtr<Sprite>(sprite));
            gameObject->AttachComponentSilently(*renderer);
            return true;
        }

        // A print hook that swallows its message. It is installed around steps whose notices are
        // expected, and the hook is set to null again right after, so that other messages still
        // print.
        int DropConsolePrint(int, const char*, va_list)
        {
            return 0;
        }

        // A script of one of the data's assemblies on a game object. With the script runtime the behaviour
        // holds a new instance of its class, and its serialized fields are written with the values the
        // instance's initialisers and constructor gave, as the player reads them. A class the runtime does
        // not find is written without fields: the player, loading the same assemblies, finds none either.
        MonoBehaviour* AddScript(FileBuilder& file, Nerra::GameObject& gameObject, const std::string& className,
            const std::string& assembly, const std::string& namespaceName = std::string())
        {
            // Each call makes a script asset of its own, also for a class that another behaviour
            // of the file already uses.
            MonoScript* script = static_cast<MonoScript*>(file.Make(ClassID::MonoScript));
            script->SetName(className.c_str());
            script->Init(std::string(), className, namespaceName, assembly, false);
            // The class is looked up among the assemblies loaded so far. The script runtime
            // therefore has to be up before the first call, which is why LoadScriptAssemblies runs
            // ahead of the level's objects.
            script->Rebuild();
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(file.Make(ClassID::MonoBehaviour));
            // A class that was found lets the behaviour make its managed instance, which the
            // callers reach through GetInstance to set fields before the file is written.
            if (script->GetClass() != nullptr)
                behaviour->SetScript(PPtr<MonoScript>(script));
            else
            {
                // Reported only when the engine's assembly is loaded, that is, when this one class
                // is what is missing. If the whole runtime did not come up, LoadScriptAssemblies
                // has said so once already.
                if (IsMonoManagerAvailable() && GetMonoManager().GetAssemblyImage(MonoManager::kEngineAssembly))
                    std::fprintf(stderr, "The script class '%s' is not in %s: its behaviour is written without "
                                         "fields\n",
                        className.c_str(), assembly.c_str());
                // The behaviour's own warning of a missing class is the player's to give.
                SetConsolePrintHook(&DropConsolePrint);
                behaviour->SetScript(PPtr<MonoScript>(script));
                SetConsolePrintHook(nullptr);
            }
            // The behaviour is attached with its script already set.
            gameObject.AttachComponentSilently(*behaviour);
            return behaviour;
        }

        // The root's Animation plays a looping clip that moves "Fighter" along x from 0 to 1 in a second, with
        // events at 0, 0.5 and 1.
        void AddFighterAnimation(FileBuilder& file, Nerra::GameObject& root)
        {
            AnimationClip* clip = static_cast<AnimationClip*>(file.Make(ClassID::AnimationClip));
            clip->SetName(kSampleClipName);
            // Wrap mode 2 is the looping one.
            clip->SetWrapMode(2);
            Vector3Curve record;
            // The path names the moved object relative to the object that carries the Animation,
            // so the clip works on the root's child "Fighter".
            record.path = "Fighter";
            for (float time : { 0.0f, 1.0f })
            {
                KeyframeTpl<Vector3f> key(time, Vector3f(time, 0.0f, 0.0f));
                // A slope of 1 on both sides of both keys makes the curve between them a straight
                // line: at 0.25 s the object stands at x = 0.25. Without the slopes it would ease
                // in and out.
                key.inSlope = key.outSlope = Vector3f(1.0f, 0.0f, 0.0f);
                record.curve.AddKey(key);
            }
            clip->GetPositionCurves().push_back(record);
            // Marks at the start, the middle and the end of each loop, for the root's script to log.
            for (float time : { 0.0f, 0.5f, 1.0f })
            {
                AnimationEvent mark;
                mark.time = time;
                mark.functionName = kSampleClipEventMethod;
                // The event hands its own time to the method as its parameter, so the script can
                // tell the three marks apart.
                mark.floatParameter = time;
                clip->AddEvent(mark);
            }
            Animation* animation = static_cast<Animation*>(file.Make(ClassID::Animation));
            animation->SetClip(PPtr<AnimationClip>(clip));
            // The clip is entered twice, as the default clip and in the list of clips; the two are
            // separate settings of the component.
            animation->SetClips({ PPtr<AnimationClip>(clip) });
            root.AttachComponentSilently(*animation);
        }

        // A legacy animation holding one clip per name, each a second long at 30 frames a second (30 frames),
        // moving an object "Marker" that the model need not have; the first is its default clip.
        void AddNamedClips(FileBuilder& file, Nerra::GameObject& gameObject, const std::vector<std::string>& names)
        {
            std::vector<PPtr<AnimationClip>> clips;
            for (const std::string& entry : names)
            {
                // "<name>" is a clip of one second, "<name>:<seconds>" one of that length and
                // "<name>:<seconds>:<motion>" one with that motion (checked when read).
                const size_t colon = entry.find(':');
                // Without a first colon there is no second one either, and the missing position is
                // carried over as it is.
                const size_t second = colon == std::string::npos ? colon : entry.find(':', colon + 1);
                // With no colon the count is the largest possible one, and substr then takes the
                // whole entry.
                const std::string name = entry.substr(0, colon);
                // For "Run:2:hop" the first colon is at 3 and the second at 5, so one character,
                // "2", is read as the length. With a single colon the count wraps to a huge number
                // and substr stops at the end of the text.
                const float length =
                    colon == std::string::npos ? 1.0f : std::stof(entry.substr(colon + 1, second - colon - 1));
                AnimationClip* clip = static_cast<AnimationClip*>(file.Make(ClassID::AnimationClip));
                clip->SetName(name.c_str());
                clip->SetSampleRate(30.0f);
                Vector3Curve record;
                record.path = "Marker";
                std::vector<SampleData::ClipMotionKey> motion;
                // The third part is used only when it names a known motion. Otherwise the clip
                // falls through to the plain slide below, as it does for an entry of one or two
                // parts.
                if (second != std::string::npos && SampleData::ClipMotionKeys(entry.substr(second + 1), length, motion))
                {
                    // Eased keys: the object rests at each one. Its rotation is posed upright every frame, so
                    // that an offset a script adds on top of the pose does not build up.
                    for (const SampleData::ClipMotionKey& step : motion)
                        record.curve.AddKey(KeyframeTpl<Vector3f>(step.time, Vector3f(step.x, step.y, 0.0f)));
                    QuaternionCurve upright;
                    upright.path = "Marker";
                    // Two equal keys, at the start and at the end, hold the rotation for the
                    // clip's whole length.
                    for (float time : { 0.0f, length })
                        upright.curve.AddKey(KeyframeTpl<Quaternionf>(time, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
                    clip->GetRotationCurves().push_back(upright);
                }
                else
                {
                    // The plain motion slides the marker one unit a second along x, whatever the
                    // length: a clip of 2 s ends at x = 2. The slopes of 1 keep the speed even.
                    for (float time : { 0.0f, length })
                    {
                        KeyframeTpl<Vector3f> key(time, Vector3f(time, 0.0f, 0.0f));
                        key.inSlope = key.outSlope = Vector3f(1.0f, 0.0f, 0.0f);
                        record.curve.AddKey(key);
                    }
                }
                clip->GetPositionCurves().push_back(record);
                clips.push_back(PPtr<AnimationClip>(clip));
            }
            Animation* animation = static_cast<Animation*>(file.Make(ClassID::Animation));
            // The first name becomes the default clip, so the list of names must hold at least
            // one.
            animation->SetClip(clips.front());
            animation->SetClips(clips);
            gameObject.AttachComponentSilently(*animation);
        }

        // A character with the generic avatar's hierarchy whose Animator plays the walk controller; its
        // walk moves the object by root motion.
        bool AddWalker(FileBuilder& file, std::string& error)
        {
            // The four assets are made empty and filled together. One that cannot be filled fails
            // the whole character, before an object of it stands in the level.
            auto* avatar = static_cast<Avatar*>(file.Make(ClassID::Avatar));
            auto* controller = static_cast<AnimatorController*>(file.Make(ClassID::AnimatorController));
            auto* idle = static_cast<AnimationClip*>(file.Make(ClassID::AnimationClip));
            auto* walk = static_cast<AnimationClip*>(file.Make(ClassID::AnimationClip));
            if (!SampleAnimators::FillGenericAvatar(*avatar) || !SampleAnimators::FillWalkController(*controller) ||
                !SampleAnimators::FillWalkClips(*idle, *walk))
            {
                error = "cannot build the walking character";
                return false;
            }
            avatar->SetName("WalkerAvatar");
            controller->SetName("WalkerController");
            // The clips are the same two objects that were filled above, referred to from the
            // controller and written to the same file.
            controller->GetAnimationClips() = { PPtr<AnimationClip>(idle), PPtr<AnimationClip>(walk) };

            // The names and the nesting belong to the avatar: Body under the root, Arm and Head
            // under Body, Hand under Arm. Renaming or moving one here would leave the avatar
            // describing a bone the object does not have.
            Nerra::GameObject* root = file.MakeGameObject(kSampleWalkerObject, nullptr);
            Nerra::GameObject* body = file.MakeGameObject("Body", root->GetTransformPtr());
            Nerra::GameObject* arm = file.MakeGameObject("Arm", body->GetTransformPtr());
            file.MakeGameObject("Hand", arm->GetTransformPtr());
            file.MakeGameObject("Head", body->GetTransformPtr());
            auto* animator = static_cast<Animator*>(file.Make(ClassID::Animator));
            root->AttachComponentSilently(*animator);
            // The avatar and the controller are plain references to assets of this file, so the
            // order in which they are written does not matter.
            animator->SetAvatar(avatar);
            animator->SetController(controller);
            AddScript(file, *root, kSampleWalkerScriptClass, "Assembly-CSharp.dll");
            return true;
        }

        // A flat grid in the x-z plane facing +y, one-unit cells from (x0, z0), so that per-vertex values
        // such as fog follow the surface closely.
        PrimitiveGeometry MakeGroundGeometry(float x0, float z0, int columns, int rows)
        {
            // The vertices run row by row, columns + 1 to a row, and the indices rely on that
            // layout. They are 16 bits wide, so a grid may have at most 65536 vertices; the
            // sample's 30 x 60 cells need 31 x 61 = 1891.
            PrimitiveGeometry geometry;
            for (int j = 0; j <= rows; ++j)
            {
                for (int i = 0; i <= columns; ++i)
                {
                    PrimitiveVertex vertex;
                    vertex.position = Vector3f(x0 + float(i), 0.0f, z0 + float(j));
                    vertex.normal = Vector3f(0, 1, 0);
                    // The texture runs once over the whole grid, from 0 to 1 in both directions.
                    // Both counts have to be at least 1, as they are divisors.
                    vertex.uv = Vector2f(float(i) / float(columns), float(j) / float(rows));
                    vertex.tangent = Vector4f(1, 0, 0, 1);
                    geometry.vertices.push_back(vertex);
                }
            }
            for (int j = 0; j < rows; ++j)
            {
                for (int i = 0; i < columns; ++i)
                {
                    // The cell's corners: a and b on the near row, d and c above them on the next.
                    // With 30 columns the first cell has a = 0, b = 1, d = 31 and c = 32.
                    const int a = j * (columns + 1) + i, b = a + 1, d = a + columns + 1, c = d + 1;
                    // Both triangles turn the same way, so that their faces look along +y like the
                    // normals. Swapping two indices of one would make half of each cell face down.
                    for (int index : { a, c, b, a, d, c })
                        geometry.indices.push_back(uint16_t(index));
                }
            }
            return geometry;
        }

        // The colour and the texture go into the saved properties under the names the shader
        // reads, "_Color" and "_MainTex". Without a texture no entry is made for it, and the
        // shader's own default stands.
        Nerra::Material* MakeLitMaterial(FileBuilder& file, Shader& lit, const char* name, const ColorRGBAf& color,
            Texture* texture)
        {
            auto* material = static_cast<Nerra::Material*>(file.Make(ClassID::Material));
            material->SetName(name);
            material->SetShader(&lit);
            Nerra::NerraPropertySheet& saved = material->GetSavedProperties();
            saved.m_Colors[Prismal::SavedPropertyName(InternPropertyName("_Color"))] = color;
            if (texture != nullptr)
                saved.m_TexEnvs[Prismal::SavedPropertyName(InternPropertyName("_MainTex"))].m_Texture =
                    PPtr<Texture>(texture);
            return material;
        }

        // A material of the shader drawing the texture as its main one.
        Nerra::Material* MakeTexturedMaterial(FileBuilder& file, const char* name, Shader* shader, Texture* texture,
            int local = 0)
        {
            // A local of 0 lets the builder choose the number. The built-in font passes a fixed
            // one, since its material lies in the built-in resource file at a known place.
            auto* material = static_cast<Nerra::Material*>(file.Make(ClassID::Material, local));
            material->SetName(name);
            material->SetShader(shader);
            material->GetSavedProperties().m_TexEnvs[Prismal::SavedPropertyName(InternPropertyName("_MainTex"))].m_Texture =
                PPtr<Texture>(texture);
            return material;
        }

        // Makes a mesh, a root object and the filter and renderer that show it. Each call writes a
        // mesh of its own, also when the same geometry is used twice, and the renderer gets
        // exactly the one material.
        Nerra::GameObject* AddMeshObject(FileBuilder& file, const char* name, const PrimitiveGeometry& geometry,
            Nerra::Material& material, const Vector3f& position, const Vector3f& scale)
        {
            Mesh* mesh = static_cast<Mesh*>(file.Make(ClassID::Mesh));
            mesh->SetName(name);
            FillMesh(*mesh, geometry);
            Nerra::GameObject* gameObject = file.MakeGameObject(name, nullptr);
            // The object has no parent yet, so its position in the world and its local one are the
            // same. A caller that moves it below another object does so afterwards.
            gameObject->GetTransformPtr()->SetPosition(position);
            gameObject->GetTransformPtr()->SetLocalScale(scale);
            auto* filter = static_cast<MeshFilter*>(file.Make(ClassID::MeshFilter));
            filter->SetSharedMesh(PPtr<Mesh>(mesh));
            gameObject->AttachComponentSilently(*filter);
            auto* renderer = static_cast<MeshRenderer*>(file.Make(ClassID::MeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Nerra::Material>(&material), 0);
            gameObject->AttachComponentSilently(*renderer);
            return gameObject;
        }

        // The lit corner of level 0, away from the objects at the origin: a camera at (20, 3, 0) looking
        // along +z with a GUI layer and the HUD script, a sun with hard shadows, a textured cube on a ground
        // grid, the sprite moved into view, linear fog, ambient light and the flat-faced skybox, and a
        // quality level that draws shadows into a small map.
        // A sine of that frequency and amplitude as a WAV file: 16-bit mono at 44100 Hz.
        std::vector<uint8_t> ToneWav(double hertz, uint32_t frames, double amplitude)
        {
            // The size is fixed first, so the WAV data holds exactly as many samples as were asked
            // for, silence included when the amplitude is 0.
            std::vector<int16_t> samples(frames);
            for (uint32_t n = 0; n < frames; ++n)
                samples[n] = int16_t(std::lround(amplitude * std::sin(2.0 * 3.14159265358979323846 * hertz * n / 44100.0) * 32767.0));
            return Pcm16Wav(samples);
        }

        // The tone: one second of 441 Hz.
        std::vector<uint8_t> SampleToneWav()
        {
            // One second of 441 Hz is 441 whole periods of 100 samples, so the last sample runs on
            // into the first and the loop has no click at its seam.
            return ToneWav(441.0, 44100, kSampleToneAmplitude);
        }

        // The camera's listener with its measuring script, and the source of the looping tone beside it.
        void AddSampleSound(FileBuilder& file, Nerra::GameObject& camera)
        {
            // The listener sits on the camera together with the script that measures what it
            // hears, so the sound is judged from where the picture is taken.
            camera.AttachComponentSilently(*static_cast<AudioListener*>(file.Make(ClassID::AudioListener)));
            AddScript(file, camera, kSampleEarScriptClass, "Assembly-CSharp.dll");

            auto* clip = static_cast<AudioClip*>(file.Make(ClassID::AudioClip));
            clip->SetName(kSampleToneClip);
            // The format has to describe the bytes set below it: a WAV file of 16-bit samples,
            // decompressed as it loads.
            clip->SetStoredFormat(FMOD::kTypeWav, FMOD::kFormatPcm16, false, false, AudioClip::kDecompressOnLoad);
            const std::vector<uint8_t> wav = SampleToneWav();
            // The data is the complete WAV file with its header, not the bare samples.
            clip->SetAudioData(wav.data(), wav.size());

            Nerra::GameObject* speaker = file.MakeGameObject(kSampleSpeakerObject, nullptr);
            // The source stands exactly where the listener does, so distance does not weaken the
            // tone.
            speaker->GetTransformPtr()->SetPosition(camera.GetTransformPtr()->GetPosition());
            auto* source = static_cast<AudioSource*>(file.Make(ClassID::AudioSource));
            source->SetClip(clip);
            source->SetLoop(true);
            source->SetPlayOnAwake(true);
            source->SetVolume(kSampleToneVolume);
            speaker->AttachComponentSilently(*source);
        }

        // An orange particle system in world space, seeded, its particles born still at the emitter and living
        // 100 s, so that every one of them draws the same camera-facing square of side 0.5.
        bool AddSampleParticles(FileBuilder& file, const Options& options, std::string& error, Nerra::Material*& material)
        {
            // A local of 0: the shader is numbered by the file and reached through its material
            // alone.
            Shader* shader = MakeShader(file, options, "Particles-AlphaBlended.shader", 0, error);
            if (shader == nullptr)
                return false;
            // The material goes back to the caller, as the hinge's particles are drawn with the
            // same one.
            material = static_cast<Nerra::Material*>(file.Make(ClassID::Material));
            material->SetName("SampleParticles");
            material->SetShader(shader);
            Nerra::GameObject* holder = file.MakeGameObject(kSampleParticlesObject, nullptr);
            holder->GetTransformPtr()->SetPosition(kSampleParticlesPosition);
            auto* system = static_cast<ParticleSystem*>(file.Make(ClassID::ParticleSystem));
            ParticleSystemMainSettings& settings = system->GetMainSettings();
            // A fixed seed makes the particles' random draws the same on every run.
            settings.randomSeed = kSampleParticlesSeed;
            // False keeps the particles in world space: they stay where they were born if the
            // holder moves.
            settings.moveWithTransform = false;
            InitialModule& initial = system->GetInitialModule();
            // The four start values are switched to plain numbers first. The scalar set afterwards
            // is then what counts, not a curve over time.
            for (MinMaxCurve* curve : { &initial.startLifetime, &initial.startSpeed, &initial.startSize, &initial.startRotation })
                curve->minMaxState = kMMCScalar;
            initial.startLifetime.scalar = 100.0f;
            initial.startSpeed.scalar = 0.0f;
            initial.startSize.scalar = kSampleParticlesSize;
            initial.startRotation.scalar = 0.0f;
            // Built after the mode and the scalar are in place, so that what is derived from them
            // reflects the final values. A change to a scalar after this point would need the call
            // again.
            for (MinMaxCurve* curve : { &initial.startLifetime, &initial.startSpeed, &initial.startSize, &initial.startRotation })
                curve->BuildPolynomials();
            initial.startColor.minMaxState = kMMGColor;
            initial.startColor.maxColor = kSampleParticlesColor;
            initial.gravityModifier = 0.0f;
            // Without a shape the particles are all born at the holder's own position rather than
            // spread over a volume.
            system->GetShapeModule().SetEnabled(false);
            system->GetEmissionModule().rate.minMaxState = kMMCScalar;
            // Ten particles a second that live 100 s pile up on one spot: after 5 s about 50
            // squares lie over each other, and none of them has died yet.
            system->GetEmissionModule().rate.scalar = 10.0f;
            system->GetEmissionModule().rate.BuildPolynomials();
            // The system is attached before the renderer that draws it, and both sit on the same
            // object.
            holder->AttachComponentSilently(*system);
            auto* renderer = static_cast<ParticleSystemRenderer*>(file.Make(ClassID::ParticleSystemRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Nerra::Material>(material), 0);
            holder->AttachComponentSilently(*renderer);
            AddScript(file, *holder, kSampleParticleShotScriptClass, "Assembly-CSharp.dll");
            return true;
        }

        // The field of a script instance by name; null (reported) when the class has none.
        MonoClassField* ScriptField(MonoObject* instance, const char* name)
        {
            // Looks in the class of the instance itself, so the same name can be asked of any
            // managed object. A missing field is reported and not fatal: the scripts may have
            // changed since the data was described.
            MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
            if (field == nullptr)
                std::fprintf(stderr, "The script class '%s' has no field '%s'\n",
                    mono_class_get_name(mono_object_get_class(instance)), name);
            return field;
        }

        // The value follows Mono's convention for setting a field: the address of the value for a
        // value type, and the object pointer itself for a reference such as an array or a curve.
        // Mixing the two up would store an address as if it were data. A field that is missing is
        // skipped.
        void SetScriptValue(MonoObject* instance, const char* name, void* value)
        {
            if (MonoClassField* field = ScriptField(instance, name))
                mono_field_set_value(instance, field, value);
        }

        // A script field holds the managed object that stands for an engine object, so the engine
        // object is wrapped first.
        void SetScriptReference(MonoObject* instance, const char* name, Object* target)
        {
            SetScriptValue(instance, name, GetOrCreateManagedWrapper(target));
        }

        // A hinge of two flaps over a twinkle system, out of the camera's view, with the script that opens it
        // on start and logs the flaps' angles once they have settled. The animator's fields are set on its
        // script instance, so they are written as the object's saved settings.
        void AddSampleHinge(FileBuilder& file, Nerra::Material& material)
        {
            Nerra::GameObject* hinge = file.MakeGameObject(kSampleHingeObject, nullptr);
            hinge->GetTransformPtr()->SetPosition(kSampleHingePosition);
            Nerra::GameObject* left = file.MakeGameObject("HingeLeft", hinge->GetTransformPtr());
            Nerra::GameObject* right = file.MakeGameObject("HingeRight", hinge->GetTransformPtr());
            // Each flap starts at its own base angle about x, and only that axis is turned.
            left->GetTransformPtr()->SetLocalEulerAngles(Vector3f(kSampleHingeLeftBase, 0.0f, 0.0f));
            right->GetTransformPtr()->SetLocalEulerAngles(Vector3f(kSampleHingeRightBase, 0.0f, 0.0f));

            // Still, long-lived particles that only the animator makes and colours.
            auto* system = static_cast<ParticleSystem*>(file.Make(ClassID::ParticleSystem));
            ParticleSystemMainSettings& settings = system->GetMainSettings();
            // The next seed, so that these particles do not repeat the draws of the sample's own
            // system.
            settings.randomSeed = kSampleParticlesSeed + 1;
            InitialModule& initial = system->GetInitialModule();
            for (MinMaxCurve* curve : { &initial.startLifetime, &initial.startSpeed, &initial.startSize, &initial.startRotation })
                curve->minMaxState = kMMCScalar;
            // A lifetime this long outlasts a run, so a particle leaves only when the script
            // removes it.
            initial.startLifetime.scalar = 100000.0f;
            initial.startSpeed.scalar = 0.0f;
            initial.startSize.scalar = 0.2f;
            initial.startRotation.scalar = 0.0f;
            for (MinMaxCurve* curve : { &initial.startLifetime, &initial.startSpeed, &initial.startSize, &initial.startRotation })
                curve->BuildPolynomials();
            initial.gravityModifier = 0.0f;
            system->GetShapeModule().SetEnabled(false);
            system->GetEmissionModule().rate.minMaxState = kMMCScalar;
            // At a rate of 0 the system makes no particle by itself.
            system->GetEmissionModule().rate.scalar = 0.0f;
            system->GetEmissionModule().rate.BuildPolynomials();
            hinge->AttachComponentSilently(*system);
            auto* renderer = static_cast<ParticleSystemRenderer*>(file.Make(ClassID::ParticleSystemRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Nerra::Material>(&material), 0);
            hinge->AttachComponentSilently(*renderer);

            // The animator is added before the script that drives it, and its behaviour is kept to
            // set the fields below.
            MonoBehaviour* animator = AddScript(file, *hinge, kSampleHingeAnimatorClass, "Assembly-CSharp.dll");
            AddScript(file, *hinge, kSampleHingeScriptClass, "Assembly-CSharp.dll");
            // There is no instance without the script runtime or when the class was not found. The
            // hinge is then written with its components and without the settings.
            MonoObject* instance = animator->GetInstance();
            if (instance == nullptr)
                return;
            SetScriptReference(instance, "leftPart", left->GetTransformPtr());
            SetScriptReference(instance, "rightPart", right->GetTransformPtr());
            SetScriptReference(instance, "particles", system);
            // A local copy, because setting a float field needs the address of a value.
            float duration = kSampleHingeDuration;
            SetScriptValue(instance, "duration", &duration);

            // The managed vector and curve classes come from the engine's own assembly. If one is
            // missing, the references and the duration set above are kept and only the positions
            // and the curve are left out.
            MonoImage* engine = GetMonoManager().GetAssemblyImage(MonoManager::kEngineAssembly);
            MonoClass* vectorClass = mono_class_from_name(engine, "NerraEngine", "Vector3");
            MonoClass* curveClass = mono_class_from_name(engine, "NerraEngine", "AnimationCurve");
            if (vectorClass == nullptr || curveClass == nullptr)
                return;
            const Vector3f positions[] = { Vector3f(-0.5f, 0.2f, 0.0f), Vector3f(0.0f, 0.4f, 0.0f), Vector3f(0.5f, 0.2f, 0.0f) };
            // An array of vector values: the elements lie in the array itself, so they are
            // assigned in place.
            MonoArray* array = CreateScriptingArray(vectorClass, 3);
            for (int i = 0; i < 3; ++i)
                GetScriptingArrayElement<Vector3f>(array, i) = positions[i];
            // The array is a managed object, so it is passed as it is and not by address.
            SetScriptValue(instance, "particlePositions", array);

            // The constructor makes the native curve the keys go into.
            MonoObject* curve = InstantiateScriptingObject(curveClass);
            // Making the object only allocates it; its constructor has to be run as a step of its
            // own.
            mono_runtime_object_init(curve);
            void* address = nullptr;
            // The managed curve keeps the address of its native curve in this field. Reading it
            // lets the keys be added directly on the native side.
            if (MonoClassField* pointer = ScriptField(curve, "m_Ptr"))
                mono_field_get_value(curve, pointer, &address);
            // Without a native curve there is nothing to add keys to, and the field keeps the
            // value its class gave it.
            if (address == nullptr)
                return;
            auto* keys = static_cast<AnimationCurve*>(address);
            // The twinkle rises from 0 to 1 in the middle of the time and falls back to 0 at its
            // end.
            for (const auto& [time, value] : { std::pair{ 0.0f, 0.0f }, std::pair{ 0.5f, 1.0f }, std::pair{ 1.0f, 0.0f } })
                keys->AddKey(AnimationCurve::KeyframeType(time, value));
            SetScriptValue(instance, "twinkleCurve", curve);
        }

        // A managed object of a class of the game's assembly, made through its constructor; null (reported)
        // when the class is not there.
        MonoObject* MakeGameScriptObject(MonoObject* besideInstance, const char* className)
        {
            // The assembly is taken from an instance that is known to belong to the game, so no
            // assembly name is needed here. The empty namespace means classes declared outside
            // any.
            MonoImage* image = mono_class_get_image(mono_object_get_class(besideInstance));
            MonoClass* klass = mono_class_from_name(image, "", className);
            if (klass == nullptr)
            {
                std::fprintf(stderr, "The script class '%s' is not in the game's assembly\n", className);
                return nullptr;
            }
            MonoObject* instance = InstantiateScriptingObject(klass);
            // The constructor also runs the field initialisers, so whatever the caller does not
            // set afterwards keeps the class's own default.
            mono_runtime_object_init(instance);
            return instance;
        }

        // A curve of the engine's managed API with these keys, made through its constructor.
        MonoObject* MakeScriptCurve(std::initializer_list<std::pair<float, float>> points)
        {
            // Null is the answer when the class is missing or its native curve was not made. The
            // caller then leaves its field alone instead of storing a curve without keys.
            MonoImage* engine = GetMonoManager().GetAssemblyImage(MonoManager::kEngineAssembly);
            MonoClass* curveClass = mono_class_from_name(engine, "NerraEngine", "AnimationCurve");
            if (curveClass == nullptr)
                return nullptr;
            MonoObject* curve = InstantiateScriptingObject(curveClass);
            mono_runtime_object_init(curve);
            void* address = nullptr;
            if (MonoClassField* pointer = ScriptField(curve, "m_Ptr"))
                mono_field_get_value(curve, pointer, &address);
            // The constructor is expected to have filled the pointer; a null one means there is no
            // curve to receive the keys.
            if (address == nullptr)
                return nullptr;
            auto* keys = static_cast<AnimationCurve*>(address);
            // The keys carry no slopes, so the curve rests at each of them.
            for (const auto& [time, value] : points)
                keys->AddKey(AnimationCurve::KeyframeType(time, value));
            return curve;
        }

        // Adds three small set-ups to the sample scene: a wobbling cube, an object walking along a
        // path and a marker that pops up. Each is built as plain objects first and then has the
        // fields of its script instance set. Without script instances the objects are still
        // written, with their scripts bare.
        void AddSampleSceneBehaviours(FileBuilder& file, Shader& lit)
        {
            // The wobble: one cube, its three oscillations at their defaults but a larger scale swing.
            Nerra::Material* wobbleMaterial = MakeLitMaterial(file, lit, "SampleWobble", ColorRGBAf(0.4f, 0.6f, 1, 1), nullptr);
            Nerra::GameObject* wobbled = AddMeshObject(file, "WobbleCube", MakeCubeGeometry(), *wobbleMaterial,
                kSampleWobblePosition, Vector3f(1, 1, 1));
            // The object with the script is separate from the cube it moves; both stand at the
            // same place, and the script reaches the cube through its item.
            Nerra::GameObject* wobble = file.MakeGameObject(kSampleWobbleObject, nullptr);
            wobble->GetTransformPtr()->SetPosition(kSampleWobblePosition);
            MonoBehaviour* wobbleScript = AddScript(file, *wobble, kSampleWobbleClass, "Assembly-CSharp.dll");
            if (MonoObject* instance = wobbleScript->GetInstance())
            {
                // The item is a plain managed object, not an engine object, so it exists only as a
                // value in the script's array and is written with the behaviour.
                if (MonoObject* item = MakeGameScriptObject(instance, "WobbleItem"))
                {
                    SetScriptReference(item, "target", wobbled->GetTransformPtr());
                    float amplitude = 0.3f;
                    SetScriptValue(item, "scaleAmplitude", &amplitude);
                    // The array's element type is taken from the item itself, so it fits the field
                    // whatever assembly the class comes from.
                    MonoArray* items = CreateScriptingArray(mono_object_get_class(item), 1);
                    // References go into a managed array through this call and not by plain
                    // assignment, so that the garbage collector learns of the store.
                    mono_array_setref(items, 0, item);
                    SetScriptValue(instance, "items", items);
                }
            }

            // The walker and its clip, which bobs it up and down each second.
            Nerra::GameObject* walker = AddMeshObject(file, kSamplePathWalkerObject, MakeCubeGeometry(), *wobbleMaterial,
                kSampleWaypoints[1].position, Vector3f(0.5f, 0.5f, 0.5f));
            AnimationClip* clip = static_cast<AnimationClip*>(file.Make(ClassID::AnimationClip));
            // The clip belongs to the walker alone; its looping wrap mode is set on the next line.
            clip->SetName(kSamplePathClip);
            clip->SetWrapMode(2);
            // No path is set, so the curve acts on the object that carries the Animation.
            Vector3Curve bob;
            // The bob is a stretch in y from 0.5 to 0.7 and back within a second. The other two
            // axes stay at 0.5, the scale the cube was made with, because a scale curve sets all
            // three at once.
            for (const auto& [time, height] : { std::pair{ 0.0f, 0.5f }, std::pair{ 0.5f, 0.7f }, std::pair{ 1.0f, 0.5f } })
                bob.curve.AddKey(KeyframeTpl<Vector3f>(time, Vector3f(0.5f, height, 0.5f)));
            clip->GetScaleCurves().push_back(bob);
            Animation* animation = static_cast<Animation*>(file.Make(ClassID::Animation));
            animation->SetClip(PPtr<AnimationClip>(clip));
            animation->SetClips({ PPtr<AnimationClip>(clip) });
            walker->AttachComponentSilently(*animation);

            // The path's object and the walker both start at the second waypoint.
            Nerra::GameObject* path = file.MakeGameObject(kSamplePathObject, nullptr);
            path->GetTransformPtr()->SetPosition(kSampleWaypoints[1].position);
            for (const SampleWaypoint& point : kSampleWaypoints)
            {
                Nerra::GameObject* child = file.MakeGameObject(point.name, path->GetTransformPtr());
                // Set in world space after the parent is, so a waypoint lands on its listed
                // position and not on that position shifted by the path's own.
                child->GetTransformPtr()->SetPosition(point.position);
            }
            MonoBehaviour* follower = AddScript(file, *path, kSampleFollowerClass, "Assembly-CSharp.dll");
            // The follower needs its target before it can do anything; speed is copied to a local
            // since a float field is set by address.
            if (MonoObject* instance = follower->GetInstance())
            {
                SetScriptReference(instance, "target", walker->GetTransformPtr());
                float speed = kSamplePathSpeed;
                SetScriptValue(instance, "speed", &speed);
            }
            AddScript(file, *path, kSamplePathScriptClass, "Assembly-CSharp.dll");

            // The marker: three kind materials and a pop that overshoots a little before it rests.
            Nerra::GameObject* stage = file.MakeGameObject(kSampleMarkerStageObject, nullptr);
            // The stage is placed before the marker goes below it, and the marker is made at the
            // same position.
            stage->GetTransformPtr()->SetPosition(kSampleMarkerStagePosition);
            Nerra::GameObject* marker = AddMeshObject(file, kSampleMarkerObject, MakePyramidGeometry(), *wobbleMaterial,
                kSampleMarkerStagePosition, Vector3f(0.3f, 0.3f, 0.3f));
            // The marker was made as a root object and is moved below the stage here, so the
            // hierarchy is settled before the script refers to anything.
            marker->GetTransformPtr()->SetParent(stage->GetTransformPtr());
            MonoBehaviour* markerScript = AddScript(file, *marker, kSampleMarkerClass, "Assembly-CSharp.dll");
            if (MonoObject* instance = markerScript->GetInstance())
            {
                const ColorRGBAf kinds[3] = { ColorRGBAf(1, 0.3f, 0.2f, 1), ColorRGBAf(0.2f, 1, 0.3f, 1), ColorRGBAf(0.3f, 0.4f, 1, 1) };
                const char* fields[3] = { "kindMaterial1", "kindMaterial2", "kindMaterial3" };
                for (int i = 0; i < 3; ++i)
                {
                    // Gives the names SampleKind1 to SampleKind3, which pair with the fields of
                    // the same digits.
                    const std::string name = std::string("SampleKind") + char('1' + i);
                    // The three materials share the scene's lit shader and differ in colour only.
                    SetScriptReference(instance, fields[i], MakeLitMaterial(file, lit, name.c_str(), kinds[i], nullptr));
                }
                // A null curve means it could not be made; the marker then keeps whatever curve
                // its script class starts with.
                if (MonoObject* curve = MakeScriptCurve({ { 0.0f, 0.0f }, { 0.8f, 1.1f }, { 1.0f, 1.0f } }))
                    SetScriptValue(instance, "popCurve", curve);
            }
        }

        // A texture of 4 x 4 texels of one colour, readable for the terrain's base map.
        Texture2D* MakeSolidTexture(FileBuilder& file, const char* name, int format, const uint8_t bytes[4])
        {
            auto* texture = static_cast<Texture2D*>(file.Make(ClassID::Texture2D));
            // False means that no storage could be set up, and the caller gets null. The texture
            // has no name at that point but stays in the builder's list.
            if (!texture->InitTexture(4, 4, format, 0, 1, 0))
                return nullptr;
            texture->SetName(name);
            texture->SetIsReadable(true);
            texture->SetWrapMode(1);
            // Copies the four bytes into the 16 texels as they are. The format must therefore take
            // 4 bytes a texel, and the bytes must be in its channel order: red first for RGBA32,
            // alpha first for ARGB32.
            for (int i = 0; i < 16; ++i)
                std::memcpy(texture->GetRawImageData() + 4 * i, bytes, 4);
            return texture;
        }

        // Builds a terrain of 4 x 4 units that rises evenly along z to a height of 8, with one
        // flat-coloured layer. The height data, the patch data and the layer textures are all
        // filled by hand, so their sizes must agree with each other.
        void AddSampleTerrain(FileBuilder& file)
        {
            auto* data = static_cast<TerrainData*>(file.Make(ClassID::TerrainData));
            data->SetName("SampleTerrain");
            Heightmap& map = data->GetHeightmap();
            map.SetResolution(33, 33, 1);
            // 33 samples a side make 32 cells of 0.125 units, 4 units in all. The middle number is
            // the height that a full sample stands for.
            map.SetScale(Vector3f(4.0f / 32.0f, 8.0f, 4.0f / 32.0f));
            map.GetHeights().resize_uninitialized(33 * 33);
            // The heights are stored with x as the slow index and z as the fast one. The value
            // depends on z alone: 0 at z = 0, 16383 at z = 16 and 32766 at z = 32.
            for (int x = 0; x < 33; ++x)
                for (int z = 0; z < 33; ++z)
                    map.GetHeights()[size_t(x) * 33 + size_t(z)] = int16_t(std::lround(32766.0 * z / 32.0));
            // A plane: no patch has a geometric error; every patch spans its share of the ramp.
            map.GetPrecomputedError().resize_initialized(5, 0.0f);
            // Level 0 has 2 x 2 patches and level 1 a single one, 5 in all, as many as the errors
            // set above. Changing the resolution would change the number of levels and both of
            // these arrays.
            for (int level = 0; level <= 1; ++level)
            {
                const int n = 1 << (1 - level);
                for (int z = 0; z < n; ++z)
                    for (int x = 0; x < n; ++x)
                    {
                        // Lowest then highest height of the patch as a fraction of the full
                        // height. Level 0 gives 0 and 0.5 for the two near patches and 0.5 and 1
                        // for the two far ones; level 1 gives 0 and 1.
                        map.GetMinMaxPatchHeights().push_back(float(z) / float(n));
                        map.GetMinMaxPatchHeights().push_back(float(z + 1) / float(n));
                    }
            }
            const uint8_t layerBytes[4] = { kSampleTerrainColor.r, kSampleTerrainColor.g, kSampleTerrainColor.b, 255 };
            // ARGB: full weight in red for the one layer.
            const uint8_t alphaBytes[4] = { 0, 255, 0, 0 };
            SplatDatabase& splats = data->GetSplatDatabase();
            // The weight map and the base map are as large as the 4 x 4 textures made below.
            splats.m_AlphamapResolution = 4;
            splats.m_BaseMapResolution = 4;
            SplatPrototype layer;
            // The layer's colour is in red, green, blue, alpha order, while the weight texture
            // that follows has its alpha first.
            layer.texture = MakeSolidTexture(file, "SampleTerrainLayer", kTexFormatRGBA32, layerBytes);
            splats.m_Splats.push_back(layer);
            splats.m_AlphaTextures.push_back(PPtr<Texture2D>(MakeSolidTexture(file, "SplatAlpha 0", kTexFormatARGB32,
                alphaBytes)));

            Nerra::GameObject* gameObject = file.MakeGameObject(kSampleTerrainObject, nullptr);
            // The terrain's position is its corner: its surface runs 4 units from there in x and
            // z, which AddSampleTrees uses to turn world positions into fractions.
            gameObject->GetTransformPtr()->SetPosition(kSampleTerrainPosition);
            auto* terrain = static_cast<Terrain*>(file.Make(ClassID::Terrain));
            terrain->SetTerrainData(PPtr<TerrainData>(data));
            // The ramp casts no shadow, so it does not darken the rest of the scene.
            terrain->SetCastShadows(false);
            gameObject->AttachComponentSilently(*terrain);
        }

        // The tree prototypes of the sample terrain, from inactive box prefabs in the tree shader.
        void AddSampleTrees(FileBuilder& file, Shader& treeShader)
        {
            // Finds the terrain's data by class among the objects of the file. AddSampleTerrain
            // must have run before; a level without a terrain gets no trees, and that is no
            // failure.
            TerrainData* data = nullptr;
            for (Object* object : file.GetObjects())
                if (object->GetClassID() == ClassID::TerrainData)
                    data = static_cast<TerrainData*>(object);
            if (data == nullptr)
                return;
            for (const SampleTreePrefab& tree : kSampleTreePrefabs)
            {
                PrimitiveGeometry box = MakeCubeGeometry();
                // Turns the unit cube into a box of the tree's size that stands on the ground: y
                // from -0.5 to 0.5 becomes 0 to the full height, while x and z stay centred on the
                // trunk.
                for (PrimitiveVertex& vertex : box.vertices)
                    vertex.position = Vector3f(vertex.position.x * tree.size.x,
                        (vertex.position.y + 0.5f) * tree.size.y, vertex.position.z * tree.size.z);
                auto* material = static_cast<Nerra::Material*>(file.Make(ClassID::Material));
                // Mesh, object and material of one tree share its name.
                material->SetName(tree.name);
                material->SetShader(&treeShader);
                // The table's colour is in bytes and the material's in fractions, so 255 becomes
                // 1.
                material->GetSavedProperties().m_Colors[Prismal::SavedPropertyName(InternPropertyName("_Color"))] =
                    ColorRGBAf(tree.color.r / 255.0f, tree.color.g / 255.0f, tree.color.b / 255.0f, 1.0f);
                Nerra::GameObject* prefab = AddMeshObject(file, tree.name, box, *material, Vector3f(0, 0, 0),
                    Vector3f(1, 1, 1));
                // The tree component marks the object as one that the terrain can plant.
                prefab->AttachComponentSilently(*static_cast<Nerra::Component*>(file.Make(ClassID::Tree)));
                // Inactive, so that the prefab itself does not stand at the origin of the level;
                // the terrain uses it as a pattern.
                prefab->SetActive(false);
                TreePrototype prototype;
                prototype.prefab = PPtr<Nerra::GameObject>(prefab);
                // Prototypes are referred to by their position in this list. The order of
                // kSampleTreePrefabs is therefore what the prototype numbers of the places below
                // count on.
                data->GetTreeDatabase().m_TreePrototypes.push_back(prototype);
            }
            // On the ramp: the height at z is 8 x (z - 10) / 4 of the terrain's 8.
            for (const SampleTreePlace& place : kSampleTreePlaces)
            {
                TreeInstance tree;
                const Vector3f local = Vector3f(place.x, 0, place.z) - kSampleTerrainPosition;
                // Positions are fractions of the terrain, 4 units on a side. A tree 2 units in
                // along z gets 0.5 for z and, as the ramp rises evenly, 0.5 for its height too,
                // which is 4 units up.
                tree.position = Vector3f(local.x / 4.0f, local.z / 4.0f, local.z / 4.0f);
                tree.widthScale = tree.heightScale = 1.0f;
                tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
                tree.index = place.prototype;
                data->GetTreeDatabase().m_TreeInstances.push_back(tree);
            }
        }

        // The camera script of the options; the four-circle effect with its material and the sample circles.
        bool AddCameraScript(FileBuilder& file, Nerra::GameObject& eye, const Options& options, std::string& error)
        {
            // The script is added whichever class it is. Only the circle effect needs a material
            // and settings, so any other class is done at this point.
            MonoBehaviour* behaviour = AddScript(file, eye, options.cameraScript, "Assembly-CSharp.dll");
            if (options.cameraScript != kCircleMaskScriptClass)
                return true;
            // The effect's shader comes from the menus' scripts, not from the built-in shaders.
            Shader* shader = MakeShaderFrom(file, NerraBuild::SourcePath("Scripts/Menus/Shaders"), "CircleMask.shader",
                0, error);
            if (shader == nullptr)
                return false;
            auto* material = static_cast<Nerra::Material*>(file.Make(ClassID::Material));
            material->SetName("CircleMask");
            material->SetShader(shader);
            // A missing instance is an error here, unlike for the sample scene's other scripts:
            // the effect was asked for by name and draws nothing without its material.
            MonoObject* instance = behaviour->GetInstance();
            if (instance == nullptr)
            {
                error = "the fields of the camera script " + options.cameraScript +
                        " cannot be set: its class was not found or no script runtime runs";
                return false;
            }
            SetScriptReference(instance, "effectMaterial", material);
            const char* centres[] = { "circle1Center", "circle2Center", "circle3Center", "circle4Center" };
            const char* radii[] = { "circle1Radius", "circle2Radius", "circle3Radius", "circle4Radius" };
            for (int i = 0; i < 4; ++i)
            {
                // The values are copied to locals because the fields are set from an address.
                Vector2f centre = kCircleMaskCentres[i];
                float radius = kCircleMaskRadius;
                SetScriptValue(instance, centres[i], &centre);
                SetScriptValue(instance, radii[i], &radius);
            }
            float edge = kCircleMaskEdge;
            SetScriptValue(instance, "edgeValue", &edge);
            return true;
        }

        // Builds the lit part of the level and hands out the lit shader, which the write needs
        // again for the game's materials. AddSampleSprite has to come before it, since a second
        // view of that sprite is set up here. A false answer leaves its reason in error.
        bool AddSampleScene(FileBuilder& file, const Options& options, std::string& error, Shader*& lit)
        {
            lit = MakeShader(file, options, "Lit.shader", 0, error);
            // The second shader is asked for only when the first was made, so one test of sky
            // covers both and error still holds the first failure.
            Shader* sky = lit != nullptr ? MakeShader(file, options, "Skybox-FlatFaces.shader", 0, error) : nullptr;
            if (sky == nullptr)
                return false;

            Texture2D* picture = MakePicture(file, kSampleCubePicture, "SampleCube", error);
            if (picture == nullptr)
                return false;
            // Nearest sampling and clamping, so that the cube's texels show as sharp squares.
            picture->SetFilterMode(0);
            picture->SetWrapMode(1);

            Nerra::Material* cubeMaterial = MakeLitMaterial(file, *lit, "SampleCube", ColorRGBAf(1, 1, 1, 1), picture);
            Nerra::GameObject* cube = AddMeshObject(file, kSampleCubeObject, MakeCubeGeometry(), *cubeMaterial,
                Vector3f(20.0f, 0.75f, 8.0f), Vector3f(1.5f, 1.5f, 1.5f));
            // The cube casts a shadow on the ground but takes none on its own faces.
            static_cast<MeshRenderer*>(cube->GetComponentExact(ClassID::MeshRenderer))->SetReceiveShadows(false);
            cube->AttachComponentSilently(*static_cast<Nerra::Component*>(file.Make(ClassID::BoxCollider)));
            // The ball and the pillar have colliders and no renderer: they can be hit and are not
            // seen.
            Nerra::GameObject* ball = file.MakeGameObject(kSampleBallObject, nullptr);
            ball->GetTransformPtr()->SetPosition(Vector3f(22.0f, 0.5f, 8.0f));
            ball->AttachComponentSilently(*static_cast<Nerra::Component*>(file.Make(ClassID::SphereCollider)));
            Nerra::GameObject* pillar = file.MakeGameObject(kSamplePillarObject, nullptr);
            pillar->GetTransformPtr()->SetPosition(Vector3f(18.0f, 1.0f, 8.0f));
            auto* capsule = static_cast<CapsuleCollider*>(file.Make(ClassID::CapsuleCollider));
            capsule->SetHeight(2);
            pillar->AttachComponentSilently(*capsule);
            // The spinner at x = 60 and the drop at x = 80 stand far to the side of the camera at
            // x = 20, so their motion does not show in the picture.
            Nerra::GameObject* spinner = file.MakeGameObject(kSampleSpinnerObject, nullptr);
            spinner->GetTransformPtr()->SetPosition(Vector3f(60.0f, 5.0f, 8.0f));
            auto* body = static_cast<Rigidbody*>(file.Make(ClassID::Rigidbody));
            body->SetStoredSettings(2.0f, false, false);
            spinner->AttachComponentSilently(*body);
            auto* spin = static_cast<ConstantForce*>(file.Make(ClassID::ConstantForce));
            // The torque is about y alone, so the body turns in place around its upright axis.
            spin->m_Torque = Vector3f(0, 0.5f, 0);
            spinner->AttachComponentSilently(*spin);
            Nerra::GameObject* dropFloor = file.MakeGameObject(kSampleDropFloorObject, nullptr);
            // The floor is centred at -0.5 with a height scale of 1, which puts the top of a unit
            // box at height 0. The ball starts at height 3 above its middle.
            dropFloor->GetTransformPtr()->SetPosition(Vector3f(80.0f, -0.5f, 8.0f));
            dropFloor->GetTransformPtr()->SetLocalScale(Vector3f(4.0f, 1.0f, 4.0f));
            dropFloor->AttachComponentSilently(*static_cast<Nerra::Component*>(file.Make(ClassID::BoxCollider)));
            // The floor and the ball carry the same contact script, so both sides of the contact
            // are reported.
            AddScript(file, *dropFloor, kSampleContactScriptClass, "Assembly-CSharp.dll");
            Nerra::GameObject* dropBall = file.MakeGameObject(kSampleDropBallObject, nullptr);
            dropBall->GetTransformPtr()->SetPosition(Vector3f(80.0f, 3.0f, 8.0f));
            dropBall->AttachComponentSilently(*static_cast<Nerra::Component*>(file.Make(ClassID::SphereCollider)));
            auto* dropBody = static_cast<Rigidbody*>(file.Make(ClassID::Rigidbody));
            dropBody->SetStoredSettings(1.0f, true, false);
            dropBall->AttachComponentSilently(*dropBody);
            AddScript(file, *dropBall, kSampleContactScriptClass, "Assembly-CSharp.dll");
            const struct
            {
                const char* name;
                float z;
                float size;
            } sightBoxes[] = { { kSampleNearBoxObject, 30.0f, 1.0f }, { kSampleFarBoxObject, 40.0f, 2.0f } };
            for (const auto& sight : sightBoxes)
            {
                Nerra::GameObject* box = file.MakeGameObject(sight.name, nullptr);
                box->GetTransformPtr()->SetPosition(Vector3f(20.0f, 3.0f, sight.z));
                box->GetTransformPtr()->SetLocalScale(Vector3f(sight.size, sight.size, sight.size));
                box->AttachComponentSilently(*static_cast<Nerra::Component*>(file.Make(ClassID::BoxCollider)));
            }
            Nerra::Material* groundMaterial =
                MakeLitMaterial(file, *lit, "SampleGround", ColorRGBAf(0.6f, 0.8f, 0.4f, 1.0f), nullptr);
            // The grid covers x from 5 to 35 and z from -2 to 58. It starts behind the camera and
            // reaches beyond the end of the fog, so its far edge is fully fogged.
            Nerra::GameObject* ground = AddMeshObject(file, kSampleGroundObject, MakeGroundGeometry(5.0f, -2.0f, 30, 60),
                *groundMaterial, Vector3f(0, 0, 0), Vector3f(1, 1, 1));
            // The flat ground has nothing below it to shade, so it is kept out of the shadow map.
            static_cast<MeshRenderer*>(ground->GetComponentExact(ClassID::MeshRenderer))->SetCastShadows(false);

            // The sun shines along (0.6, -0.64, 0.48): from the left, above and behind the camera.
            Nerra::GameObject* sun = file.MakeGameObject(kSampleSunObject, nullptr);
            if (sun != nullptr)
            {
                // The axis is +z crossed with the sun's direction, (0, 0, 1) x (0.6, -0.64, 0.48)
                // = (0.64, 0.6, 0), and the angle between the two is acos(0.48). Turning +z by it
                // about that axis gives the direction, and the quaternion takes half the angle.
                const Vector3f axis = Normalize(Vector3f(0.64f, 0.6f, 0.0f));
                const float half = 0.5f * std::acos(0.48f);
                sun->GetTransformPtr()->SetLocalRotation(
                    Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half)));
                sun->GetTransformPtr()->SetPosition(Vector3f(20.0f, 10.0f, 0.0f));
                auto* light = static_cast<Light*>(file.Make(ClassID::Light));
                light->SetType(kLightTypeDirectional);
                light->SetColor(ColorRGBAf(1, 1, 1, 1));
                light->SetIntensity(0.8f);
                light->SetRenderMode(kLightRenderImportant);
                // Shadow type 1 is the hard one, drawn at full strength.
                light->GetShadowSettings().m_Type = 1;
                light->GetShadowSettings().m_Strength = 1.0f;
                sun->AttachComponentSilently(*light);
            }

            Nerra::GameObject* eye = file.MakeGameObject(kSampleCameraObject, nullptr);
            eye->GetTransformPtr()->SetPosition(Vector3f(20.0f, 3.0f, 0.0f));
            auto* camera = static_cast<Camera*>(file.Make(ClassID::Camera));
            camera->SetClearFlags(Camera::kSkybox);
            // The rendering path comes from the options, so one scene can be drawn by the
            // different paths and compared.
            camera->SetRenderingPath(options.cameraRenderingPath);
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            eye->AttachComponentSilently(*camera);
            eye->AttachComponentSilently(*static_cast<GUILayer*>(file.Make(ClassID::GUILayer)));
            AddScript(file, *eye, kSampleHudScriptClass, "Assembly-CSharp.dll");
            AddScript(file, *eye, kSampleOverlayScriptClass, "Assembly-CSharp.dll");
            // Extra camera scripts go on after the two standard ones. One that cannot be set up
            // fails the scene, with its reason in error.
            if (!options.cameraScript.empty() && !AddCameraScript(file, *eye, options, error))
                return false;
            AddSampleSound(file, *eye);

            Nerra::Material* particleMaterial = nullptr;
            // The particle system comes first because the hinge borrows its material.
            if (!AddSampleParticles(file, options, error, particleMaterial))
                return false;
            AddSampleHinge(file, *particleMaterial);
            AddSampleSceneBehaviours(file, *lit);

            // A second view of the sample sprite stands before the ground on the left, nearer than the cube.
            for (Object* object : file.GetObjects())
            {
                // The walk is over the main file's mixed object list, so anything that is no game
                // object falls out here.
                auto* gameObject = dynamic_cast<Nerra::GameObject*>(object);
                if (gameObject == nullptr || std::string(gameObject->GetName()) != kSampleSpriteObject)
                    continue;
                // AddSampleSprite has attached this renderer, so the lookup finds one on an object
                // of this name.
                const auto* shown = static_cast<SpriteRenderer*>(gameObject->GetComponentExact(ClassID::SpriteRenderer));
                Nerra::GameObject* sign = file.MakeGameObject(kSampleSignObject, nullptr);
                sign->GetTransformPtr()->SetPosition(Vector3f(19.0f, 3.5f, 6.0f));
                auto* renderer = static_cast<SpriteRenderer*>(file.Make(ClassID::SpriteRenderer));
                renderer->SetMaterialCount(1);
                // The sign shares the material and the sprite of the first view, so both views
                // stay alike when the sprite changes.
                renderer->SetMaterial(shown->GetMaterial(0), 0);
                renderer->SetSprite(shown->GetSprite());
                sign->AttachComponentSilently(*renderer);
                // The objects just made have grown the list this loop walks, so it must stop here
                // instead of going on to the next element.
                break;
            }

            auto* skybox = static_cast<Nerra::Material*>(file.Make(ClassID::Material));
            skybox->SetName("SampleSky");
            skybox->SetShader(sky);
            // The level's render settings are an object in the same file. The skybox material is
            // made before them because they refer to it.
            auto* settings = static_cast<RenderSettings*>(file.Make(ClassID::RenderSettings));
            settings->SetFog(true);
            settings->SetFogMode(Nerra::kFogLinear);
            settings->SetFogColor(ColorRGBAf(0.6f, 0.6f, 0.7f, 1.0f));
            // Linear fog from 15 to 45 units: the cube about 8 units away is clear, a surface at
            // 30 is half fogged, and from 45 on only the fog colour is left.
            settings->SetLinearFogStart(15.0f);
            settings->SetLinearFogEnd(45.0f);
            settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
            settings->SetSkyboxMaterial(skybox);
            // Made with its defaults: the level holds a settings object of its own though nothing
            // is light-mapped.
            file.Make(ClassID::LightmapSettings);
            AddSampleTerrain(file);

            for (Object* object : file.GetObjects())
            {
                if (object->GetClassID() != ClassID::QualitySettings)
                    continue;
                auto* quality = static_cast<QualitySettings*>(object);
                // Only the level in use is changed; the other quality levels keep their defaults.
                QualitySetting& level = quality->GetQualitySettings()[size_t(quality->GetCurrentIndex())];
                level.shadows = 1;
                level.shadowResolution = 0;
                // The shadow distance ends before the fog does, so the cube at 8 units is covered
                // and the far ground is not.
                level.shadowDistance = 40.0f;
                level.pixelLightCount = 1;
            }
            return true;
        }

        // Names the object in the resource manager by its path (kept with A to Z lowered, as looked up).
        void AddResource(ResourceManager& resources, std::string path, Object& object)
        {
            // Lowers the letters A to Z and leaves any other byte alone, independent of the
            // locale. LowerPath has to follow the same rule, or ResourceAt would miss the entries
            // made here.
            std::transform(path.begin(), path.end(), path.begin(),
                [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
            // The path is not checked for an earlier owner. A caller for which a doubled path is a
            // fault asks ResourceAt first, as AddPrefab and AddSounds do.
            resources.GetContainer().emplace(path, PPtr<Object>(&object));
        }

        // Every file of the folder with the extension as a text asset of its stem, found by the resource
        // loader at "<resourceFolder>/<stem>" (lower case), in name order; none is an error.
        bool AddTextAssets(FileBuilder& file, ResourceManager& resources, const std::filesystem::path& folder,
            const char* resourceFolder, const char* extension, std::string& error)
        {
            namespace fs = std::filesystem;
            std::vector<fs::path> sources;
            std::error_code code;
            // With an error code given, a missing folder yields no entries instead of an
            // exception, and the code is tested after the loop.
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, code))
            {
                // Folders that happen to end in the extension are left out.
                if (entry.path().extension() == extension && entry.is_regular_file(code))
                    sources.push_back(entry.path());
            }
            if (code || sources.empty())
            {
                error = std::string("cannot list the ") + extension + " files in " + folder.string();
                return false;
            }
            // A directory is listed in no fixed order. Sorting gives the assets the same locals on
            // each write, so the same sources give the same file.
            std::sort(sources.begin(), sources.end());
            for (const fs::path& source : sources)
            {
                std::string text;
                // The file that failed is named by ReadTextFile's own error; the assets made
                // before it are dropped with the failed write.
                if (!ReadTextFile(source.string(), text, error))
                    return false;
                auto* asset = static_cast<TextAsset*>(file.Make(ClassID::TextAsset));
                // The stem is both the asset's name and the last part of its path: "English.txt"
                // becomes "<resourceFolder>/English".
                const std::string stem = source.stem().string();
                asset->SetName(stem.c_str());
                asset->SetScript(text);
                AddResource(resources, std::string(resourceFolder) + "/" + stem, *asset);
            }
            return true;
        }

        // The game's character materials, lit like the sample scene (its Lit shader, in mainData), each
        // named in the resource manager by its group's folder and name; and the two stock user pictures.
        bool AddGameResources(FileBuilder& file, Shader& lit, ResourceManager& resources, std::string& error)
        {
            // Each record gives a lit material. A record of the body folder gives a second one as
            // well, under the ground folder with the same name, so the two are told apart by their
            // paths only.
            for (const GameMaterialRecord& record : kGameMaterials)
            {
                Nerra::Material* material = MakeLitMaterial(file, lit, record.name,
                    ColorRGBAf(record.red, record.green, record.blue, 1.0f), nullptr);
                AddResource(resources, std::string(record.folder) + record.name, *material);
                // The stages' grounds take the body colours as a texture: a ground that receives the projected
                // shadows keeps its colour under the receiver's material, which draws the texture alone.
                if (std::strcmp(record.folder, kBodyMaterialFolder) != 0)
                    continue;
                // Adding 0.5 before the cut rounds to the nearest step: 0.5 x 255 + 0.5 = 128.
                const uint8_t bytes[4] = { uint8_t(record.red * 255.0f + 0.5f), uint8_t(record.green * 255.0f + 0.5f),
                    uint8_t(record.blue * 255.0f + 0.5f), 255 };
                Texture2D* ground = MakeSolidTexture(file, record.name, kTexFormatRGBA32, bytes);
                if (ground == nullptr)
                {
                    error = std::string("the ground texture ") + record.name + " cannot be made";
                    return false;
                }
                // White, so that the texture alone carries the colour and is not tinted a second
                // time.
                Nerra::Material* groundMaterial =
                    MakeLitMaterial(file, lit, record.name, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), ground);
                AddResource(resources, std::string(kGroundMaterialFolder) + record.name, *groundMaterial);
            }
            // The sample's two pictures also serve as the stock user pictures. They are decoded
            // again, since this file needs texture objects of its own.
            Texture2D* picture = MakePicture(file, kSampleCubePicture, "DefaultUser", error);
            if (picture == nullptr)
                return false;
            AddResource(resources, kDefaultUserPicture, *picture);
            picture = MakePicture(file, kSampleSpritePicture, "ReservedUser", error);
            if (picture == nullptr)
                return false;
            AddResource(resources, kReservedUserPicture, *picture);
            return true;
        }

        // The menus' flat sprites: a texture of one colour under the UI toolkit's tinted shader, named in the
        // resource manager for the atlases of the content's prefabs.
        bool AddFlatSpriteMaterial(FileBuilder& file, Shader* tinted, ResourceManager& resources, std::string& error)
        {
            // The shader comes from the UI shader list made earlier in the write. It is null when
            // that list was not reached or did not hold the shader.
            if (tinted == nullptr)
            {
                error = "the UI toolkit's tinted shader is missing";
                return false;
            }
            Texture2D* texture = MakeSolidTexture(file, "FlatSprites", kTexFormatRGBA32, kFlatSpriteColour);
            if (texture == nullptr)
            {
                error = "cannot make the flat sprites' texture";
                return false;
            }
            // The texture is named like the material; the prefabs find the material by its path.
            AddResource(resources, kFlatSpriteMaterial, *MakeTexturedMaterial(file, "FlatSprites", tinted, texture));
            return true;
        }

        // Names the built-in dynamic font (of the built-in resource file) in the resource manager.
        bool AddBuiltinFontResource(FileBuilder& builtins, ResourceManager& resources, std::string& error)
        {
            // The font is an object of the built-in resource file while the resource manager is in
            // mainData, so the entry is a reference from one file to another. AddBuiltinFont must
            // have run before; the first font found is the one named.
            for (Object* object : builtins.GetObjects())
            {
                if (object->GetClassID() == ClassID::Font)
                {
                    AddResource(resources, kBuiltinFontResource, *object);
                    return true;
                }
            }
            error = "the built-in font is missing";
            return false;
        }

        // A particle's look: a disc texture whose texels' alpha and colour follow from their distance r from the
        // middle (1 at the middle of an edge), so a particle draws round whatever its size.
        struct DiscTexel
        {
            // May leave the range from 0 to 1; MakeDiscTexture clamps it, so a profile can be
            // written as a plain slope.
            float alpha;
            uint8_t colour[3];
        };
        using DiscProfile = DiscTexel (*)(float r);

        // Draws a round picture by asking the profile for each texel by its distance from the
        // middle. The size has to be even and not 0, since half of it is taken in whole numbers.
        Texture2D* MakeDiscTexture(FileBuilder& file, const char* name, int size, DiscProfile profile)
        {
            auto* texture = static_cast<Texture2D*>(file.Make(ClassID::Texture2D));
            if (!texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, 0))
                return nullptr;
            texture->SetName(name);
            texture->SetIsReadable(true);
            texture->SetWrapMode(1);
            uint8_t* pixels = texture->GetRawImageData();
            for (int y = 0; y < size; ++y)
            {
                for (int x = 0; x < size; ++x)
                {
                    // Measured at the middle of the texel and scaled so that the picture's edge is
                    // at 1. For a size of 32, x = 0 gives 0.5 / 16 - 1 = -0.96875 and x = 16 gives
                    // 0.03125, so the picture is symmetric about its centre.
                    const float dx = (x + 0.5f) / (size / 2) - 1.0f;
                    const float dy = (y + 0.5f) / (size / 2) - 1.0f;
                    // In the corners the distance goes beyond 1, up to about 1.37 at a size of 32,
                    // so a profile must also answer there.
                    const DiscTexel texel = profile(std::sqrt(dx * dx + dy * dy));
                    uint8_t* pixel = pixels + 4 * (y * size + x);
                    std::copy(texel.colour, texel.colour + 3, pixel);
                    // Clamped before rounding, as a value outside the range would wrap round in a
                    // byte.
                    pixel[3] = uint8_t(std::lround(255.0f * std::clamp(texel.alpha, 0.0f, 1.0f)));
                }
            }
            return texture;
        }

        // A white disc, opaque to 0.4 of its radius and fading to nothing at its edge.
        DiscTexel SoftDisc(float r)
        {
            // The slope passes 1 at r = 0.4, 0.5 at r = 0.7 and 0 at r = 1. Nearer the middle it
            // is above 1 and in the corners below 0, and the clamp flattens both ends.
            return { (1.0f - r) / 0.6f, { 255, 255, 255 } };
        }

        // A white core an eighth of the quad across, then a faint warm halo gone at half the quad's width: most
        // of a large particle's quad shows what lies behind it.
        DiscTexel BrightCore(float r)
        {
            // The distances are in half widths of the quad: the core is solid to 0.08, changes
            // into the halo until 0.16, and the halo ends at 0.5.
            constexpr float kCore = 0.08f, kCoreEdge = 0.16f, kHaloEnd = 0.5f, kHalo = 0.3f;
            if (r <= kCore)
                return { 1.0f, { 255, 255, 255 } };
            if (r <= kCoreEdge)
            {
                // Runs from 0 to 1 across the core's edge. At r = 0.12 it is 0.5 and the alpha
                // 0.65; at 1 the alpha is 0.3 and the colour 255, 220, 140, which is where the
                // halo takes over without a step.
                const float t = (r - kCore) / (kCoreEdge - kCore);
                return { 1.0f + (kHalo - 1.0f) * t, { 255, uint8_t(std::lround(255.0f - 35.0f * t)),
                                                          uint8_t(std::lround(255.0f - 115.0f * t)) } };
            }
            // The halo falls with the square, so it thins out softly: at r = 0.33 the fall is 0.5
            // and the alpha 0.3 x 0.25 = 0.075. Beyond 0.5 it is held at 0.
            const float fall = std::max(0.0f, 1.0f - (r - kCoreEdge) / (kHaloEnd - kCoreEdge));
            return { kHalo * fall * fall, { 255, 220, 140 } };
        }

        // The fading materials, named in the resource manager for the content's particles and trails: over white
        // (the celebration's particles, the trails, the ball game's finger trails), over a soft disc (the
        // fight's sparks, flakes and embers) and over a bright core (the ball game's hits).
        bool AddBurstFadeMaterial(FileBuilder& file, Shader* fade, ResourceManager& resources, std::string& error)
        {
            // Without the shader none of the textures is made, so the one test that follows covers
            // a missing shader and a failed texture alike.
            constexpr uint8_t kWhite[4] = { 255, 255, 255, 255 };
            Texture2D* texture = fade != nullptr ? MakeSolidTexture(file, "BurstFade", kTexFormatRGBA32, kWhite) : nullptr;
            Texture2D* spark = fade != nullptr ? MakeDiscTexture(file, "SparkFade", 32, SoftDisc) : nullptr;
            Texture2D* core = fade != nullptr ? MakeDiscTexture(file, "BallSpark", 64, BrightCore) : nullptr;
            if (texture == nullptr || spark == nullptr || core == nullptr)
            {
                error = "the celebration particles' fading shader or texture is missing";
                return false;
            }
            AddResource(resources, kBurstFadeMaterial, *MakeTexturedMaterial(file, "BurstFade", fade, texture));
            AddResource(resources, kSparkFadeMaterial, *MakeTexturedMaterial(file, "SparkFade", fade, spark));
            AddResource(resources, kBallSparkMaterial, *MakeTexturedMaterial(file, "BallSpark", fade, core));
            // A material of its own over the same white texture as the first, so the trails can be
            // given other properties without changing the particles.
            AddResource(resources, kFingerTrailMaterial, *MakeTexturedMaterial(file, "FingerTrail", fade, texture));
            return true;
        }

        // Every "<language>Texts.txt" of the source folder's language folder.
        bool AddLanguageTexts(FileBuilder& file, ResourceManager& resources, std::string& error)
        {
            // The same constant names the source folder and the resource folder, so a file keeps
            // its folder's name in the path it is loaded by.
            const std::filesystem::path folder = std::filesystem::path(NerraBuild::SourcePath("Tools/SampleData")) / kLanguageTextFolder;
            return AddTextAssets(file, resources, folder, kLanguageTextFolder, ".txt", error);
        }

        // One text file under one fixed path. The asset's name and its resource path are the same
        // constant, and a file that cannot be read fails the write.
        bool AddToolkitTable(FileBuilder& file, ResourceManager& resources, std::string& error)
        {
            const std::filesystem::path source =
                std::filesystem::path(NerraBuild::SourcePath("Tools/SampleData")) / kToolkitTableSource;
            std::string text;
            if (!ReadTextFile(source.string(), text, error))
                return false;
            auto* asset = static_cast<TextAsset*>(file.Make(ClassID::TextAsset));
            asset->SetName(kToolkitTableResource);
            asset->SetScript(text);
            AddResource(resources, kToolkitTableResource, *asset);
            return true;
        }

        // The root certificates the game's HTTP client trusts: every "<name>.pem" of the options' folder.
        bool AddTrustedRoots(FileBuilder& file, ResourceManager& resources, const Options& options, std::string& error)
        {
            // The folder is optional: an empty name adds nothing and is no failure. A folder that
            // is named and holds no ".pem" file does fail, as AddTextAssets takes an empty listing
            // for an error.
            if (options.trustedRootFolder.empty())
                return true;
            return AddTextAssets(file, resources, options.trustedRootFolder, kTrustedRootFolder, ".pem", error);
        }

        // Has to lower exactly the letters that AddResource lowers, since its result is compared
        // with the keys stored there.
        std::string LowerPath(std::string path)
        {
            std::transform(path.begin(), path.end(), path.begin(),
                [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
            return path;
        }

        // The resource at the path (in any case), or null.
        Object* ResourceAt(ResourceManager& resources, const std::string& path)
        {
            // A path can have several entries; the first of the range is taken. Looking up sees
            // only what has been added so far, so whatever a prefab names by path must be made
            // before it.
            const ResourceManager::Range found = resources.GetPathRange(LowerPath(path));
            return found.first != found.second ? static_cast<Object*>(found.first->second) : nullptr;
        }

        // The material at the path; null, the error starting with at, for anything else.
        Nerra::Material* MaterialAt(ResourceManager& resources, const std::string& path, const std::string& at,
            std::string& error)
        {
            // Covers two cases with one message: nothing at the path, or an object of another
            // class, which a blind cast would treat as a material.
            Object* material = ResourceAt(resources, path);
            if (material == nullptr || material->GetClassID() != ClassID::Material)
            {
                error = at + "no material at the resource path \"" + path + "\"";
                return nullptr;
            }
            return static_cast<Nerra::Material*>(material);
        }

        // Whether the script runtime holds the engine's and the game's assemblies.
        bool AreGameScriptsLoaded()
        {
            // Tells a missing runtime from a missing class. AddPrefab uses it to report an unknown
            // script as a fault only when the game's scripts could have been found.
            if (!IsMonoManagerAvailable())
                return false;
            MonoManager& scripts = GetMonoManager();
            const int game = scripts.GetAssemblyIndex("Assembly-CSharp.dll");
            // An assembly can be listed and still not be loaded, so its image is asked for as well
            // as its index.
            return scripts.GetAssemblyImage(MonoManager::kEngineAssembly) != nullptr && game >= 0 &&
                scripts.GetAssemblyImage(game) != nullptr;
        }

        // The managed objects a reference field can take from an object: the object itself, then each
        // of its components in order.
        std::vector<MonoObject*> ReferenceCandidates(Nerra::GameObject& gameObject)
        {
            // The order decides which object a field gets, since ReferenceTarget takes the first
            // that fits. The game object comes first, so a field of the general object type
            // receives it and not a component.
            std::vector<MonoObject*> candidates;
            if (MonoObject* wrapper = GetOrCreateManagedWrapper(&gameObject))
                candidates.push_back(wrapper);
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            {
                Nerra::Component& component = gameObject.GetComponentAtIndex(i);
                // A script behaviour is represented by its own instance, so that a field of the
                // script's class can take it. Other components go through their wrapper, and a
                // behaviour without an instance is left out.
                MonoObject* wrapper = component.GetClassID() == ClassID::MonoBehaviour ?
                    static_cast<MonoBehaviour&>(component).GetInstance() :
                    GetOrCreateManagedWrapper(&component);
                if (wrapper != nullptr)
                    candidates.push_back(wrapper);
            }
            return candidates;
        }

        // One value of a field as the script instance takes it: the bytes of a value type, or an object.
        struct FieldValue
        {
            // The value exactly as it lies in the managed field. It stays empty for strings,
            // curves and engine objects, which use the pointer below; a pointer that is not null
            // tells SetPrefabField which of the two to store.
            std::vector<char> bytes;
            MonoObject* object = nullptr;
        };

        // The engine's value types the description sets from numbers, by name: how many numbers each takes.
        struct EngineValueType
        {
            const char* name;
            // How many numbers the text holds, which can differ from how many the value stores: a
            // rotation is written as 3 angles and stored as 4 numbers.
            int numbers;
        };
        // A value type that is not in this table cannot be set from a description; ReadEngineValue
        // reports it.
        constexpr EngineValueType kEngineValueTypes[] = { { "Vector2", 2 }, { "Vector3", 3 }, { "Vector4", 4 },
            { "Rect", 4 }, { "Quaternion", 3 }, { "Color", 4 }, { "Color32", 4 } };

        // Compares namespace and simple name, so a class of the game that merely shares a name
        // such as "Vector3" is not mistaken for the engine's.
        bool IsEngineClass(MonoClass* klass, const char* name)
        {
            return klass != nullptr && std::strcmp(mono_class_get_namespace(klass), "NerraEngine") == 0 &&
                std::strcmp(mono_class_get_name(klass), name) == 0;
        }

        // Whether the class is an engine object's (NerraEngine.Object or one of its kinds).
        bool IsEngineObjectClass(MonoClass* klass)
        {
            // Starts at the class itself and climbs to the root, so the base class and whatever
            // derives from it both answer true.
            for (MonoClass* k = klass; k != nullptr; k = mono_class_get_parent(k))
            {
                if (IsEngineClass(k, "Object"))
                    return true;
            }
            return false;
        }

        // The words of a field's values split into tokens, each comma a token of its own.
        std::vector<std::string> ValueTokens(const PrefabField& field)
        {
            // A field of one value is kept whole, commas included, so that a text such as "Ready,
            // go" stays one string. Only a field given as several words is split.
            const std::vector<std::string> words = field.values.empty() ? std::vector<std::string>{ field.value } :
                field.values;
            if (field.values.empty())
                return words;
            std::vector<std::string> tokens;
            for (const std::string& word : words)
            {
                // The words "1,2" and "3" become the tokens "1", ",", "2" and "3". A comma
                // standing alone, or at either end of a word, gives no empty token beside it.
                size_t start = 0;
                for (size_t comma = word.find(','); comma != std::string::npos; comma = word.find(',', start))
                {
                    if (comma > start)
                        tokens.push_back(word.substr(start, comma - start));
                    tokens.emplace_back(",");
                    start = comma + 1;
                }
                // The rest after the last comma; for a word without commas this is the whole word.
                if (start < word.size())
                    tokens.push_back(word.substr(start));
            }
            return tokens;
        }

        // Reads the values of one field from its tokens, in order.
        class FieldValueReader
        {
        public:
            // Keeps references to the field, the resources, the place and the error text, so those
            // have to outlive the reader. The tokens are its own copy.
            FieldValueReader(const PrefabField& field, ResourceManager& resources, const std::string& at,
                std::string& error)
                : m_Tokens(ValueTokens(field)), m_Field(field), m_Resources(resources), m_At(at), m_Error(error)
            {
            }

            // True once all the tokens are read. Read must not be given a null class, and it
            // checks this state itself, so a missing value is reported and not read past the end.
            bool AtEnd() const { return m_Next >= m_Tokens.size(); }

            // Past a comma between two elements of a list; false for a comma with no element after it.
            bool SkipSeparator()
            {
                // The comma is optional: "1 2" and "1, 2" both read as two elements. Only one is
                // passed, so a doubled comma reaches Read as a value and is refused there.
                if (!AtEnd() && m_Tokens[m_Next] == ",")
                {
                    ++m_Next;
                    if (AtEnd())
                        return Fail("a list ends in a comma");
                }
                return true;
            }

            // One value of the class from the next tokens.
            bool Read(MonoClass* klass, FieldValue& out)
            {
                // Takes as many tokens as the class needs and leaves m_Next on the first one not
                // used, so a list is read by calling it again and again. On failure error is set
                // and the position no longer matters.
                if (AtEnd())
                    return Fail("\"" + m_Field.name + "\" takes a value of the type " + mono_class_get_name(klass) +
                        ", and the line ends");
                MonoType* type = mono_class_get_type(klass);
                int kind = mono_type_get_type(type);
                const bool enumeration = kind == MONO_TYPE_VALUETYPE && mono_class_is_enum(klass);
                // An enumeration is read as its underlying whole number, so a description gives
                // the number and not the member's name.
                if (enumeration)
                    kind = mono_type_get_type(mono_class_enum_basetype(klass));
                const std::string& token = m_Tokens[m_Next];
                if (kind == MONO_TYPE_I4)
                {
                    char* end = nullptr;
                    errno = 0;
                    const long value = std::strtol(token.c_str(), &end, 10);
                    // Four ways not to be an int: a number beyond long, no text at all, characters
                    // left after the digits, or a value that fits a long but not 32 bits. "12x"
                    // stops at the x and is refused.
                    if (errno != 0 || token.empty() || *end != 0 || value < INT32_MIN || value > INT32_MAX)
                        return Misfit(token);
                    // The cast fixes the width at 4 bytes, which is what the managed field holds.
                    return Put(out, int32_t(value));
                }
                if (kind == MONO_TYPE_R4)
                {
                    float value = 0.0f;
                    return Number(token, value) ? Put(out, value) : Misfit(token);
                }
                if (kind == MONO_TYPE_BOOLEAN)
                {
                    if (token != "true" && token != "false")
                        return Misfit(token);
                    // A managed bool takes its own type here, so that as many bytes are stored as
                    // the field has.
                    return Put(out, MonoBoolean(token == "true"));
                }
                if (kind == MONO_TYPE_STRING)
                {
                    ++m_Next;
                    // A string takes its token as it stands. It is passed on as an object, because
                    // a string field holds a reference.
                    out.object = reinterpret_cast<MonoObject*>(mono_string_new(mono_domain_get(), token.c_str()));
                    return true;
                }
                // Enumerations no longer reach this point, as their kind was replaced above. What
                // remains are structures, and only those in the table are understood.
                if (kind == MONO_TYPE_VALUETYPE)
                    return ReadEngineValue(klass, out);
                // A curve is written out in the description and built here, while the engine
                // objects of the next case are fetched from the resources.
                if (kind == MONO_TYPE_CLASS && IsEngineClass(klass, "AnimationCurve"))
                    return ReadCurve(klass, out);
                if (kind == MONO_TYPE_CLASS && IsEngineObjectClass(klass))
                    return ReadResource(klass, out);
                return Fail("the field \"" + m_Field.name + "\" is of a type the description cannot set");
            }

            // Always false, so a caller can report and leave in one statement. The message starts
            // with the place in the description that the field came from.
            bool Fail(const std::string& reason)
            {
                m_Error = m_At + reason;
                return false;
            }

        private:
            // Stores the plain bytes of a value and moves past its one token. The type passed in
            // decides how many bytes are stored, so it must be as wide as the managed field.
            template <typename Value>
            bool Put(FieldValue& out, Value value)
            {
                out.bytes.resize(sizeof(Value));
                std::memcpy(out.bytes.data(), &value, sizeof(Value));
                ++m_Next;
                return true;
            }

            // The message for a value whose text is of the wrong form; the position stays on the
            // token.
            bool Misfit(const std::string& token)
            {
                return Fail("\"" + token + "\" does not fit the field \"" + m_Field.name + "\"");
            }

            // The whole token has to be a number: "1.5m" is refused because something is left
            // over. Infinity, not-a-number and values too large for a float are refused as well.
            static bool Number(const std::string& token, float& value)
            {
                char* end = nullptr;
                value = std::strtof(token.c_str(), &end);
                return !token.empty() && *end == 0 && std::isfinite(value);
            }

            // A vector, rectangle, Euler rotation or colour: its numbers (a colour also "#rrggbbaa").
            bool ReadEngineValue(MonoClass* klass, FieldValue& out)
            {
                // The class is found by name in the table of known value types; the entry then
                // says how many numbers to read.
                const EngineValueType* found = nullptr;
                for (const EngineValueType& value : kEngineValueTypes)
                {
                    if (IsEngineClass(klass, value.name))
                        found = &value;
                }
                if (found == nullptr)
                    return Fail("the field \"" + m_Field.name + "\" is of a type the description cannot set");
                const std::string name = found->name;
                const bool colour = name == "Color" || name == "Color32";
                float numbers[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
                const std::string& first = m_Tokens[m_Next];
                if (colour && !first.empty() && first[0] == '#')
                {
                    // Nine characters are the sign and eight digits, so the short form without
                    // alpha is refused.
                    if (first.size() != 9 || first.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                        return Fail("\"" + first + "\" is no colour \"#rrggbbaa\" of the field \"" + m_Field.name + "\"");
                    // Two digits a channel: "#ff8000ff" gives 1, 128 / 255 = about 0.502, 0 and 1.
                    for (int i = 0; i < 4; ++i)
                        numbers[i] = float(std::strtol(first.substr(size_t(1 + 2 * i), 2).c_str(), nullptr, 16)) / 255.0f;
                    ++m_Next;
                }
                else
                {
                    for (int i = 0; i < found->numbers; ++i)
                    {
                        // The numbers of one value stand side by side without commas, since a
                        // comma is a token of its own and no number. A list of vectors is written
                        // "1 2 3, 4 5 6".
                        if (m_Next >= m_Tokens.size() || !Number(m_Tokens[m_Next], numbers[i]))
                        {
                            const std::string shape = name == "Quaternion" ? "3 Euler angles in degrees" :
                                colour ? "4 numbers from 0 to 1 (red, green, blue, alpha) or \"#rrggbbaa\"" :
                                name == "Rect" ? "4 numbers (x, y, width, height)" :
                                std::to_string(found->numbers) + " numbers";
                            return Fail("the field \"" + m_Field.name + "\" takes " + shape);
                        }
                        // Only the written-out numbers need the range test; two hexadecimal digits
                        // cannot leave it.
                        if (colour && (numbers[i] < 0.0f || numbers[i] > 1.0f))
                            return Fail("a colour's numbers run from 0 to 1, not " + m_Tokens[m_Next] + " (the field \"" +
                                m_Field.name + "\")");
                        ++m_Next;
                    }
                }
                if (name == "Quaternion")
                {
                    const float toRadians = 3.14159265358979323846f / 180.0f;
                    // The description gives degrees and the conversion takes radians. The result
                    // overwrites the three angles and fills the fourth number, in the order x, y,
                    // z, w in which the rotation is stored.
                    const Quaternionf q =
                        EulerToQuaternion(Vector3f(numbers[0] * toRadians, numbers[1] * toRadians, numbers[2] * toRadians));
                    numbers[0] = q.x;
                    numbers[1] = q.y;
                    numbers[2] = q.z;
                    numbers[3] = q.w;
                }
                if (name == "Color32")
                {
                    // This colour type stores 4 bytes where the other stores 4 floats, so the
                    // fractions are rounded back: 0.502 gives 128 again.
                    out.bytes.resize(4);
                    for (int i = 0; i < 4; ++i)
                        out.bytes[size_t(i)] = char(uint8_t(std::lround(numbers[i] * 255.0f)));
                    return true;
                }
                // The count of stored numbers and not of numbers read: a rotation took 3 and
                // stores 4.
                const size_t count = name == "Vector2" ? 2 : name == "Vector3" ? 3 : 4;
                out.bytes.resize(count * sizeof(float));
                std::memcpy(out.bytes.data(), numbers, count * sizeof(float));
                return true;
            }

            // "curve t v [in out], t v [in out], ...": the keys, in time order, each of 2 or 4 numbers.
            bool ReadCurve(MonoClass* curveClass, FieldValue& out)
            {
                // One text serves all the faults of form, so each of them tells the writer of the
                // description the whole expected shape.
                const std::string usage = "the field \"" + m_Field.name +
                    "\" takes a curve: \"curve <time> <value> [<in slope> <out slope>], ...\", the keys in time order";
                if (m_Tokens[m_Next] != "curve")
                    return Fail(usage);
                ++m_Next;
                std::vector<std::array<float, 4>> keys;
                std::vector<float> numbers;
                // Closes the key whose numbers were collected. It accepts 2 or 4 numbers and a
                // time later than the last key's, so two keys at the same time are refused.
                const auto endKey = [&]() {
                    if (numbers.size() != 2 && numbers.size() != 4)
                        return false;
                    if (!keys.empty() && !(numbers[0] > keys.back()[0]))
                        return false;
                    // Without slopes of its own a key gets 0 on both sides, so the curve is level
                    // there.
                    keys.push_back({ numbers[0], numbers[1], numbers.size() == 4 ? numbers[2] : 0.0f,
                        numbers.size() == 4 ? numbers[3] : 0.0f });
                    numbers.clear();
                    return true;
                };
                // Another "curve" ends this one too, so in a list the comma between two curves may
                // be left out.
                while (m_Next < m_Tokens.size() && m_Tokens[m_Next] != "curve")
                {
                    const std::string& token = m_Tokens[m_Next];
                    float value = 0.0f;
                    if (token == ",")
                    {
                        // A comma after a whole key ends it; after a curve's last key it ends the curve (in a list).
                        if (numbers.empty())
                            break;
                        if (!endKey())
                            return Fail(usage);
                        // Looks one token ahead, because commas divide both keys and curves. In
                        // "curve 0 0, 1 1, curve 0 1" the first comma is passed as part of the
                        // curve, while the second stays for SkipSeparator.
                        const bool nextIsKey = m_Next + 1 < m_Tokens.size() && m_Tokens[m_Next + 1] != "curve";
                        if (!nextIsKey)
                            break;
                        ++m_Next;
                        continue;
                    }
                    if (!Number(token, value))
                        return Fail(usage);
                    numbers.push_back(value);
                    ++m_Next;
                }
                // The last key has no comma behind it, so it is closed here. After a comma that
                // ended the curve nothing is pending and this does nothing.
                if (!numbers.empty() && !endKey())
                    return Fail(usage);
                if (keys.empty())
                    return Fail(usage);
                // The key's class is looked for in the assembly of the curve's class, so both come
                // from the same engine.
                MonoClass* keyClass = mono_class_from_name(mono_class_get_image(curveClass), "NerraEngine", "Keyframe");
                MonoMethod* make = mono_class_get_method_from_name(curveClass, ".ctor", 1);
                // The keys are copied byte for byte, so the managed key has to be exactly four
                // floats, 16 bytes, in the order time, value, in slope, out slope. A different
                // layout is reported instead of being filled wrongly.
                if (keyClass == nullptr || make == nullptr || mono_class_value_size(keyClass, nullptr) != 16)
                    return Fail("the engine's AnimationCurve or Keyframe is not as the description expects");
                MonoArray* array = mono_array_new(mono_domain_get(), keyClass, keys.size());
                for (size_t i = 0; i < keys.size(); ++i)
                    std::memcpy(mono_array_addr_with_size(array, 16, i), keys[i].data(), 16);
                MonoObject* curve = mono_object_new(mono_domain_get(), curveClass);
                // The constructor takes the array of keys as its one argument; the object made
                // above is still raw until it has run.
                void* arguments[] = { array };
                MonoObject* thrown = nullptr;
                // An exception of the constructor comes back in the last argument instead of
                // passing through native code.
                mono_runtime_invoke(make, curve, arguments, &thrown);
                if (curve == nullptr || thrown != nullptr)
                    return Fail("cannot make the curve of the field \"" + m_Field.name + "\"");
                out.object = curve;
                return true;
            }

            // An engine object of the resources by its path; at a prefab's path, the first of its root and the
            // root's components that the class takes.
            bool ReadResource(MonoClass* wanted, FieldValue& out)
            {
                // The path is looked up as written, in any case of letters. Prefabs can be named
                // too when they were added earlier, which is how one prefab refers to another.
                const std::string& path = m_Tokens[m_Next];
                Object* resource = ResourceAt(m_Resources, path);
                MonoObject* wrapper = resource != nullptr ? GetOrCreateManagedWrapper(resource) : nullptr;
                // Only a game object that does not fit by itself is searched. A field that wants
                // the game object takes the root directly, while one that wants a script gets the
                // root's instance of it.
                if (wrapper != nullptr && mono_object_isinst(wrapper, wanted) == nullptr &&
                    resource->GetClassID() == ClassID::GameObject)
                {
                    wrapper = nullptr;
                    for (MonoObject* candidate : ReferenceCandidates(*static_cast<Nerra::GameObject*>(resource)))
                    {
                        if (mono_object_isinst(candidate, wanted) != nullptr)
                        {
                            wrapper = candidate;
                            break;
                        }
                    }
                }
                // One test covers an unknown path, a resource of another type and a prefab whose
                // root has nothing that fits.
                if (wrapper == nullptr || mono_object_isinst(wrapper, wanted) == nullptr)
                    return Fail("no " + std::string(mono_class_get_name(wanted)) + " at the resource path \"" + path + "\"");
                out.object = wrapper;
                ++m_Next;
                return true;
            }

            std::vector<std::string> m_Tokens;
            // The first token not read yet; the whole reader advances by moving it.
            size_t m_Next = 0;
            const PrefabField& m_Field;
            ResourceManager& m_Resources;
            const std::string& m_At;
            std::string& m_Error;
        };

        // The element class of an array or List<> field, and the list's Add; null for any other field.
        MonoClass* CollectionElement(MonoClassField* slot, MonoMethod*& add)
        {
            // An array is filled by index, so it needs no Add and leaves it null. SetCollection
            // tells the two kinds apart by that.
            MonoType* type = mono_field_get_type(slot);
            MonoClass* fieldClass = mono_class_from_mono_type(type);
            add = nullptr;
            if (mono_type_get_type(type) == MONO_TYPE_SZARRAY)
                return mono_class_get_element_class(fieldClass);
            if (mono_type_get_type(type) != MONO_TYPE_GENERICINST)
                return nullptr;
            // Any generic type whose Add takes one argument passes as a list, and the type of that
            // argument is the element's. A generic type without one gives null and is treated as a
            // single value.
            add = mono_class_get_method_from_name(fieldClass, "Add", 1);
            void* iterator = nullptr;
            MonoType* parameter = add != nullptr ? mono_signature_get_params(mono_method_signature(add), &iterator) : nullptr;
            return parameter != nullptr ? mono_class_from_mono_type(parameter) : nullptr;
        }

        // The array or list of the values, in order, set into the field.
        bool SetCollection(MonoObject* instance, MonoClassField* slot, MonoClass* element, MonoMethod* add,
            const std::vector<FieldValue>& values, const std::string& at, const std::string& name, std::string& error)
        {
            MonoDomain* domain = mono_domain_get();
            // Values are stored in the array themselves, references as pointers, and the two are
            // copied and passed differently below.
            const bool valueType = mono_class_is_valuetype(element);
            if (add == nullptr)
            {
                const int size = valueType ? mono_class_array_element_size(element) : int(sizeof(void*));
                MonoArray* array = mono_array_new(domain, element, values.size());
                for (size_t i = 0; i < values.size(); ++i)
                {
                    // Elements lie at a fixed distance in the array. The smaller of the two sizes
                    // is copied, so neither the value nor the element is run over.
                    if (valueType)
                        std::memcpy(mono_array_addr_with_size(array, size, i), values[i].bytes.data(),
                            std::min(values[i].bytes.size(), size_t(size)));
                    else
                        mono_array_setref(array, i, values[i].object);
                }
                // The new array replaces the one the field held, so a list in a description gives
                // the whole content and does not add to the class's default.
                mono_field_set_value(instance, slot, array);
                return true;
            }
            MonoObject* list = mono_object_new(domain, mono_class_from_mono_type(mono_field_get_type(slot)));
            // The list's own constructor has to run before Add can be called on it.
            mono_runtime_object_init(list);
            for (const FieldValue& value : values)
            {
                std::vector<char> bytes = value.bytes;
                // Mono takes a value-type argument by address and a reference as the object
                // itself. The bytes are copied first, since the call needs memory it may write to.
                void* arguments[] = { valueType ? static_cast<void*>(bytes.data()) : static_cast<void*>(value.object) };
                MonoObject* raised = nullptr;
                mono_runtime_invoke(add, list, arguments, &raised);
                // An exception from Add becomes a fault of the description, and the field is left
                // as it was.
                if (raised != nullptr)
                {
                    error = at + "the list \"" + name + "\" takes no more values";
                    return false;
                }
            }
            mono_field_set_value(instance, slot, list);
            return true;
        }

        // A reference's target: the object named, or with ":<type>" its first component of that class (or a
        // class derived from it).
        MonoObject* ReferenceTarget(const std::string& reference, MonoClass* wanted,
            const std::map<std::string, Nerra::GameObject*>& objects, const std::string& at, std::string& error)
        {
            // "Panel:UILabel" gives the object "Panel" and the type "UILabel"; without a colon the
            // type name is empty and the field's own type decides alone.
            const size_t colon = reference.find(':');
            const std::string name = reference.substr(0, colon);
            const std::string typeName = colon == std::string::npos ? std::string() : reference.substr(colon + 1);
            auto target = objects.find(name);
            if (target == objects.end())
            {
                error = at + "the prefab has no object \"" + name + "\"";
                return nullptr;
            }
            // A colon with nothing behind it is told apart from no colon at all, which is allowed.
            if (colon != std::string::npos && typeName.empty())
            {
                error = at + "\"@" + reference + "\" names no type: \"@<object>:<type>\"";
                return nullptr;
            }
            // A clip field takes a clip of the object's legacy animation by its name, "@<object>:<clip>".
            if (std::strcmp(mono_class_get_name(wanted), "AnimationClip") == 0 && !typeName.empty())
            {
                const Nerra::GameObject& holder = *target->second;
                for (int i = 0; i < holder.GetComponentCount(); ++i)
                {
                    Nerra::Component& component = holder.GetComponentAtIndex(i);
                    if (component.GetClassID() != ClassID::Animation)
                        continue;
                    for (const PPtr<AnimationClip>& clip : static_cast<Animation&>(component).GetClips())
                    {
                        AnimationClip* held = clip;
                        if (held != nullptr && typeName == held->GetName())
                            return GetOrCreateManagedWrapper(held);
                    }
                }
                // Every clip of every Animation of the object has been compared at this point.
                error = at + "the object \"" + name + "\" has no animation clip \"" + typeName + "\"";
                return nullptr;
            }
            for (MonoObject* candidate : ReferenceCandidates(*target->second))
            {
                // The field's type comes first: a candidate of the named type that the field
                // cannot hold is passed over as well.
                if (mono_object_isinst(candidate, wanted) == nullptr)
                    continue;
                bool named = typeName.empty();
                // Climbs from the candidate's class to its bases and compares simple names without
                // namespaces, so naming a base class finds a component of a derived one.
                for (MonoClass* k = mono_object_get_class(candidate); k != nullptr && !named; k = mono_class_get_parent(k))
                    named = typeName == mono_class_get_name(k);
                if (named)
                    return candidate;
            }
            // The message names the type asked for. When the description named another type than
            // the field's, it adds what the field needs, for a component of that name may exist
            // and still not fit.
            error = at + "the object \"" + name + "\" has nothing of the type " +
                (typeName.empty() ? std::string(mono_class_get_name(wanted)) : typeName) +
                (typeName.empty() || typeName == mono_class_get_name(wanted) ? std::string() :
                    std::string(" that is a ") + mono_class_get_name(wanted));
            return nullptr;
        }

        // An array or list field of references: for each named object the first of it and its components that
        // the element type takes (of the named type with ":<type>"), in order.
        bool SetPrefabReferences(MonoObject* instance, MonoClassField* slot, const PrefabField& field,
            const std::map<std::string, Nerra::GameObject*>& objects, const std::string& at, std::string& error)
        {
            MonoMethod* add = nullptr;
            MonoClass* element = CollectionElement(slot, add);
            // References can go only into collections of objects; a list of numbers or of vectors
            // is refused here.
            if (element == nullptr || mono_class_is_valuetype(element))
            {
                error = at + "the field \"" + field.name + "\" takes no objects";
                return false;
            }
            // A single reference in a collection field is read as a list of one.
            const std::vector<std::string> names = field.references.empty() ? std::vector<std::string>{ field.value } :
                field.references;
            std::vector<FieldValue> found(names.size());
            for (size_t i = 0; i < names.size(); ++i)
            {
                // The first name that does not resolve ends it, and the field is not changed.
                found[i].object = ReferenceTarget(names[i], element, objects, at, error);
                if (found[i].object == nullptr)
                    return false;
            }
            return SetCollection(instance, slot, element, add, found, at, field.name, error);
        }

        // A field of the behaviour's script instance from its text: an int (or int enumeration), float, bool,
        // string, vector, rectangle, rotation, colour or curve, an engine object of the resources by path, or a
        // reference to an object of the prefab (the first of the object and its components that the field's type
        // takes), or an array or list of any of these. Without a script instance the behaviour is written without
        // fields.
        bool SetPrefabField(MonoBehaviour& behaviour, const PrefabField& field,
            const std::map<std::string, Nerra::GameObject*>& objects, ResourceManager& resources, const std::string& where,
            std::string& error)
        {
            MonoObject* instance = behaviour.GetInstance();
            // A behaviour has no instance without the script runtime. That was reported when the
            // script was added, so its fields are skipped and do not fail the prefab.
            if (instance == nullptr)
                return true;
            const std::string at = where + ":" + std::to_string(field.line) + ": ";
            // A dotted name ("pair.firstX") reaches a field of a record field, the record made when the
            // instance holds none; "rows[2].x" reaches element 2 of an array of records, the array grown
            // to hold it.
            std::string name = field.name;
            // Each turn takes the part up to the first dot and steps the instance into that
            // record. "rows[2].x" first handles "rows[2]", and then "x" is left as the field to
            // set. A name without dots skips the loop.
            for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.'))
            {
                std::string record = name.substr(0, dot);
                name = name.substr(dot + 1);
                // -1 stands for a part without an index.
                long index = -1;
                const size_t open = record.find('[');
                if (open != std::string::npos)
                {
                    char* end = nullptr;
                    const std::string digits = record.substr(open + 1);
                    index = std::strtol(digits.c_str(), &end, 10);
                    // The digits have to be followed by the closing bracket and nothing else. The
                    // upper limit keeps a mistyped index from growing an array to an enormous
                    // size.
                    if (digits.empty() || end == digits.c_str() || std::string(end) != "]" || index < 0 ||
                        index > 1000)
                    {
                        error = at + "\"" + record + "\" is no element of an array: \"<field>[<index>]\"";
                        return false;
                    }
                    record = record.substr(0, open);
                }
                // Looked up in the instance reached so far, so the second part of a name is a
                // field of the record and not of the script.
                MonoClassField* holder = record.empty() ? nullptr :
                    mono_class_get_field_from_name(mono_object_get_class(instance), record.c_str());
                if (holder == nullptr)
                {
                    error = at + "the script has no field \"" + record + "\"";
                    return false;
                }
                MonoType* holderType = mono_field_get_type(holder);
                const int holderKind = mono_type_get_type(holderType);
                // A list of records keeps them in its "_items" array, its first "_size" in use.
                MonoClass* listClass = index >= 0 && holderKind == MONO_TYPE_GENERICINST ?
                    mono_class_from_mono_type(holderType) : nullptr;
                MonoClassField* listItems = listClass != nullptr ? mono_class_get_field_from_name(listClass, "_items") : nullptr;
                MonoClassField* listSize = listClass != nullptr ? mono_class_get_field_from_name(listClass, "_size") : nullptr;
                MonoMethod* listAdd = listClass != nullptr ? mono_class_get_method_from_name(listClass, "Add", 1) : nullptr;
                const bool list = listItems != nullptr && listSize != nullptr && listAdd != nullptr;
                // Without an index the field must hold a record object; with one it must be an
                // array or a list. "rows.x" on an array is refused, and so is "pair[0].x" on a
                // plain record.
                if ((index < 0 && holderKind != MONO_TYPE_CLASS) || (index >= 0 && holderKind != MONO_TYPE_SZARRAY && !list))
                {
                    error = at + "the field \"" + record + "\" is no record";
                    return false;
                }
                // A record is a serializable class of the script's own (engine objects are not).
                MonoClass* recordClass = index < 0 ? mono_class_from_mono_type(holderType) :
                    list ? mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(listItems))) :
                    mono_class_get_element_class(mono_class_from_mono_type(holderType));
                // Only a class marked serializable is written as part of the behaviour, and an
                // abstract one could not be made below.
                const uint32_t flags = mono_class_get_flags(recordClass);
                if ((flags & MONO_TYPE_ATTR_SERIALIZABLE) == 0 || (flags & MONO_TYPE_ATTR_ABSTRACT) != 0)
                {
                    error = at + "the field \"" + record + "\" is no record";
                    return false;
                }
                if (list)
                {
                    MonoObject* items = nullptr;
                    // The field may still be null when the class does not make its list itself; an
                    // empty list is then made and stored first.
                    mono_field_get_value(instance, holder, &items);
                    if (items == nullptr)
                    {
                        items = mono_object_new(mono_domain_get(), listClass);
                        mono_runtime_object_init(items);
                        mono_field_set_value(instance, holder, items);
                    }
                    int32_t size = 0;
                    mono_field_get_value(items, listSize, &size);
                    // Adds records until the index exists. The count goes up in step with Add, so
                    // "rows[2]" on an empty list makes the elements 0, 1 and 2.
                    for (; size <= index; ++size)
                    {
                        MonoObject* made = mono_object_new(mono_domain_get(), recordClass);
                        mono_runtime_object_init(made);
                        void* args[] = { made };
                        mono_runtime_invoke(listAdd, items, args, nullptr);
                    }
                    // Read after the records were added, since adding can replace the list's inner
                    // array with a larger one.
                    MonoArray* array = nullptr;
                    mono_field_get_value(items, listItems, &array);
                    // An element that was already there can be null, and is filled so that the
                    // step into it does not fail.
                    if (mono_array_get(array, MonoObject*, index) == nullptr)
                    {
                        MonoObject* made = mono_object_new(mono_domain_get(), recordClass);
                        mono_runtime_object_init(made);
                        mono_array_setref(array, index, made);
                    }
                    // The instance is now the record inside the list. It is a reference, so what
                    // is set on it shows in the list without storing it back.
                    instance = mono_array_get(array, MonoObject*, index);
                    continue;
                }
                if (index >= 0)
                {
                    MonoArray* array = nullptr;
                    mono_field_get_value(instance, holder, &array);
                    // A field that was never set counts as an array of length 0.
                    const uintptr_t length = array != nullptr ? mono_array_length(array) : 0;
                    if (length <= uintptr_t(index))
                    {
                        // A managed array cannot grow, so a longer one is made and the old
                        // elements are moved over. The records set by earlier lines of the
                        // description keep their values that way.
                        MonoArray* grown = mono_array_new(mono_domain_get(), recordClass, uintptr_t(index) + 1);
                        for (uintptr_t i = 0; i < length; ++i)
                            mono_array_setref(grown, i, mono_array_get(array, MonoObject*, i));
                        mono_field_set_value(instance, holder, grown);
                        array = grown;
                    }
                    // Every element up to the index is a record of its own, none left empty.
                    for (uintptr_t i = 0; i <= uintptr_t(index); ++i)
                    {
                        if (mono_array_get(array, MonoObject*, i) == nullptr)
                        {
                            MonoObject* made = mono_object_new(mono_domain_get(), recordClass);
                            mono_runtime_object_init(made);
                            mono_array_setref(array, i, made);
                        }
                    }
                    instance = mono_array_get(array, MonoObject*, index);
                    continue;
                }
                MonoObject* inner = nullptr;
                mono_field_get_value(instance, holder, &inner);
                // An existing record is reused, so several lines such as "pair.firstX" and
                // "pair.firstY" fill the same object.
                if (inner == nullptr)
                {
                    inner = mono_object_new(mono_domain_get(), recordClass);
                    mono_runtime_object_init(inner);
                    mono_field_set_value(instance, holder, inner);
                }
                instance = inner;
            }
            // What is left of the name is the last part; a name that ends in a dot leaves it empty
            // and is refused like an unknown field.
            MonoClassField* slot = name.empty() ? nullptr :
                mono_class_get_field_from_name(mono_object_get_class(instance), name.c_str());
            if (slot == nullptr)
            {
                error = at + "the script has no field \"" + field.name + "\"";
                return false;
            }
            MonoType* type = mono_field_get_type(slot);
            const int kind = mono_type_get_type(type);
            MonoMethod* add = nullptr;
            // Null for any field that is not a collection, which is how the cases below are told
            // apart.
            MonoClass* element = kind == MONO_TYPE_SZARRAY || kind == MONO_TYPE_GENERICINST ? CollectionElement(slot, add) : nullptr;
            if (field.reference && element != nullptr)
                return SetPrefabReferences(instance, slot, field, objects, at, error);
            if (field.reference)
            {
                if (!field.references.empty())
                {
                    error = at + "the field \"" + field.name + "\" takes one value, not a list";
                    return false;
                }
                // Numbers, strings and structures cannot hold an object of the prefab.
                if (kind != MONO_TYPE_CLASS)
                {
                    error = at + "the field \"" + field.name + "\" takes no object";
                    return false;
                }
                MonoObject* target = ReferenceTarget(field.value, mono_class_from_mono_type(type), objects, at, error);
                if (target != nullptr)
                    mono_field_set_value(instance, slot, target);
                return target != nullptr;
            }
            // The reader reports through the same error text, with the place in front.
            FieldValueReader reader(field, resources, at, error);
            if (element != nullptr)
            {
                // An array or list of any of the values below, in order.
                std::vector<FieldValue> values;
                // Reads elements until the tokens run out. The first one that does not fit ends
                // it, with the field unchanged.
                while (!reader.AtEnd())
                {
                    values.emplace_back();
                    if (!reader.Read(element, values.back()) || !reader.SkipSeparator())
                        return false;
                }
                return SetCollection(instance, slot, element, add, values, at, field.name, error);
            }
            FieldValue value;
            if (!reader.Read(mono_class_from_mono_type(type), value))
                return false;
            // One value was read and something is left over: the description gave a list to a
            // field that takes a single value.
            if (!reader.AtEnd())
                return reader.Fail("the field \"" + field.name + "\" takes one value, not a list");
            // A reference is stored as the object itself, a value from the address of its bytes.
            mono_field_set_value(instance, slot, value.object != nullptr ? static_cast<void*>(value.object) :
                static_cast<void*>(value.bytes.data()));
            return true;
        }

        // A particle system without a renderer: scalar start lifetime, speed and size, a steady emission rate,
        // no shape; it plays on awake as a new system does.
        void AddPrefabParticles(FileBuilder& file, Nerra::GameObject& gameObject, const std::vector<std::string>& args,
            bool world, bool once)
        {
            // The numbers come in the order lifetime, speed, size and emission rate, with any
            // trailing words already taken off by the caller.
            auto* system = static_cast<ParticleSystem*>(file.Make(ClassID::ParticleSystem));
            ParticleSystemMainSettings& settings = system->GetMainSettings();
            settings.moveWithTransform = !world;
            if (once)
            {
                // A system that plays once waits for a script to start it. It runs as long as one
                // particle lives, so its length is the first number too.
                settings.looping = false;
                settings.playOnAwake = false;
                settings.lengthInSec = std::strtof(args[0].c_str(), nullptr);
            }
            InitialModule& initial = system->GetInitialModule();
            MinMaxCurve* curves[] = { &initial.startLifetime, &initial.startSpeed, &initial.startSize };
            // The loop pairs the first three numbers with the three start values by position.
            for (size_t i = 0; i < 3; ++i)
            {
                curves[i]->minMaxState = kMMCScalar;
                curves[i]->scalar = std::strtof(args[i].c_str(), nullptr);
                curves[i]->BuildPolynomials();
            }
            initial.gravityModifier = 0.0f;
            system->GetShapeModule().SetEnabled(false);
            system->GetEmissionModule().rate.minMaxState = kMMCScalar;
            system->GetEmissionModule().rate.scalar = std::strtof(args[3].c_str(), nullptr);
            system->GetEmissionModule().rate.BuildPolynomials();
            gameObject.AttachComponentSilently(*system);
        }

        // One prefab of a description under one name: the objects, their components, then the script fields
        // (references may name later objects); the root is named in the resource manager.
        // Scripts that build parts of their prefab while not playing, and the method that builds them: run as
        // the prefab is written, with the world not playing; what they make under it is written with it.
        struct WriteTimeBuild
        {
            // Matched with the simple name of the script's class; a class derived from it does not
            // match.
            const char* className;
            const char* method;
        };
        constexpr WriteTimeBuild kWriteTimeBuilds[] = { { "LayeredTextEffect", "Rebuild" } };

        // Runs the listed build methods once all the fields of the prefab are set, as they build
        // from those settings. If any ran, the whole hierarchy is gone through again to take in
        // what the scripts made.
        bool RunWriteTimeBuilds(FileBuilder& file, Nerra::GameObject& root,
            const std::vector<std::pair<MonoBehaviour*, const PrefabComponent*>>& scripts, const std::string& where,
            std::string& error)
        {
            bool built = false;
            for (const auto& [behaviour, component] : scripts)
            {
                MonoObject* instance = behaviour->GetInstance();
                if (instance == nullptr)
                    continue;
                MonoClass* klass = mono_object_get_class(instance);
                for (const WriteTimeBuild& build : kWriteTimeBuilds)
                {
                    // Scripts without an entry in the table are left alone.
                    if (std::strcmp(mono_class_get_name(klass), build.className) != 0)
                        continue;
                    const std::string at = where + ":" + std::to_string(component->line) + ": ";
                    MonoMethod* method = mono_class_get_method_from_name(klass, build.method, 0);
                    if (method == nullptr)
                    {
                        error = at + build.className + " has no method " + build.method;
                        return false;
                    }
                    // The flag is put back as soon as the method returns, before the exception is
                    // looked at, so a failing script does not leave the world marked as not
                    // playing.
                    const bool playing = IsWorldPlaying();
                    SetIsWorldPlaying(false);
                    MonoObject* thrown = nullptr;
                    mono_runtime_invoke(method, instance, nullptr, &thrown);
                    SetIsWorldPlaying(playing);
                    if (thrown != nullptr)
                    {
                        MonoObject* inner = nullptr;
                        // Turning the exception into text runs managed code that can itself throw.
                        // Then the message is left out, and the class and method still name the
                        // failure.
                        MonoString* text = mono_object_to_string(thrown, &inner);
                        char* message = text != nullptr && inner == nullptr ? mono_string_to_utf8(text) : nullptr;
                        error = at + build.className + "." + build.method + " failed" +
                            (message != nullptr ? std::string(": ") + message : std::string());
                        mono_free(message);
                        return false;
                    }
                    built = true;
                }
            }
            // The new objects have no place in a file yet. Without this step they would be missing
            // from the written prefab. Nothing built means nothing to look for.
            return !built || file.AdoptHierarchy(root, error);
        }

        // Turns one description into objects of the file. It goes in passes: objects and
        // components first, then switching off, then the script fields, then the build methods,
        // and last the entry in the resource manager. The later passes need what the earlier ones
        // made, so they cannot be merged. A failure leaves the objects in the builder and the root
        // unnamed.
        bool AddPrefab(FileBuilder& file, PersistentManager& manager, ResourceManager& resources,
            const PrefabDescription& description, const std::string& name, const std::string& where, std::string& error)
        {
            // Keyed by the names of the description, which the fields' references use, and not by
            // the names the objects show.
            std::map<std::string, Nerra::GameObject*> objects;
            std::vector<std::pair<MonoBehaviour*, const PrefabComponent*>> scripts;
            Nerra::GameObject* root = nullptr;
            for (const PrefabObject& object : description.objects)
            {
                // The parent is looked up among the objects made so far, so a description must
                // list a parent before its children.
                Transform* parent = object.parent.empty() ? nullptr : objects[object.parent]->GetTransformPtr();
                const std::string& shown = object.shownName.empty() ? object.name : object.shownName;
                // In a prefab the root carries the prefab's own name, so one description written
                // under two names gives two roots that can be told apart. In a scene the objects
                // keep their own names.
                Nerra::GameObject* gameObject =
                    file.MakeGameObject(parent || description.scene ? shown.c_str() : name.c_str(), parent);
                objects[object.name] = gameObject;
                // The first object listed is the root, the one that is put in the resource
                // manager.
                if (root == nullptr)
                    root = gameObject;
                gameObject->SetLayer(uint32_t(object.layer));
                Transform* transform = gameObject->GetTransformPtr();
                // Position, rotation and scale are relative to the parent, which is already set at
                // this point.
                transform->SetLocalPosition(object.position);
                transform->SetLocalEulerAngles(object.rotation);
                transform->SetLocalScale(object.scale);
                for (const PrefabComponent& component : object.components)
                {
                    const std::string at = where + ":" + std::to_string(component.line) + ": ";
                    if (component.kind == "script")
                    {
                        const std::string& full = component.args[0];
                        // "Game.Menus.Panel" is split at its last dot into the namespace
                        // "Game.Menus" and the class "Panel"; a name without a dot has no
                        // namespace.
                        const size_t dot = full.rfind('.');
                        const std::string className = dot == std::string::npos ? full : full.substr(dot + 1);
                        const std::string space = dot == std::string::npos ? std::string() : full.substr(0, dot);
                        MonoBehaviour* behaviour = AddScript(file, *gameObject, className, "Assembly-CSharp.dll", space);
                        // With the game's scripts loaded, a class they do not hold is a fault of the description.
                        if (behaviour->GetInstance() == nullptr && AreGameScriptsLoaded())
                        {
                            error = at + "the game's scripts have no class \"" + full + "\"";
                            return false;
                        }
                        // The component is kept by address, which works because the description
                        // outlives the passes. Its fields are set once all the objects exist.
                        scripts.emplace_back(behaviour, &component);
                    }
                    else if (component.kind == "particles")
                    {
                        // A copy, since the trailing words are taken off it. They are tested from
                        // the end, so "once" has to come after "world" when both are given.
                        std::vector<std::string> args = component.args;
                        const bool once = args.back() == "once";
                        if (once)
                            args.pop_back();
                        const bool world = args.back() == "world";
                        if (world)
                            args.pop_back();
                        AddPrefabParticles(file, *gameObject, args, world, once);
                        // With a material's path the particles are drawn through it.
                        if (args.size() == 5)
                        {
                            Nerra::Material* material = MaterialAt(resources, component.args[4], at, error);
                            if (material == nullptr)
                                return false;
                            auto* renderer = static_cast<ParticleSystemRenderer*>(file.Make(ClassID::ParticleSystemRenderer));
                            renderer->SetMaterialCount(1);
                            renderer->SetMaterial(PPtr<Nerra::Material>(material), 0);
                            gameObject->AttachComponentSilently(*renderer);
                        }
                    }
                    else if (component.kind == "emitsphere")
                    {
                        // Components are made in the order listed, so this one finds only a
                        // particle system that stands above it.
                        auto* system = static_cast<ParticleSystem*>(gameObject->GetComponentExact(ClassID::ParticleSystem));
                        if (system == nullptr)
                        {
                            error = at + "\"emitsphere\" needs the object's \"particles\" above it";
                            return false;
                        }
                        ShapeModule& shape = system->GetShapeModule();
                        // The system was made with its shape switched off; this turns it on again
                        // as a sphere of the given radius.
                        shape.SetEnabled(true);
                        shape.type = kShapeSphere;
                        shape.radius = std::strtof(component.args[0].c_str(), nullptr);
                    }
                    else if (component.kind == "startcolour")
                    {
                        auto* system = static_cast<ParticleSystem*>(gameObject->GetComponentExact(ClassID::ParticleSystem));
                        if (system == nullptr)
                        {
                            error = at + "\"startcolour\" needs the object's \"particles\" above it";
                            return false;
                        }
                        // Channels that are not given stay at 255, so three numbers make an opaque
                        // colour. 0.5 becomes 128.
                        uint8_t channels[4] = { 255, 255, 255, 255 };
                        for (size_t k = 0; k < component.args.size() && k < 4; ++k)
                            channels[k] = uint8_t(std::lround(std::strtof(component.args[k].c_str(), nullptr) * 255.0f));
                        MinMaxGradient& start = system->GetInitialModule().startColor;
                        start.minMaxState = kMMGColor;
                        start.maxColor = ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
                    }
                    else if (component.kind == "audio")
                    {
                        auto* source = static_cast<AudioSource*>(file.Make(ClassID::AudioSource));
                        // With a sound clip's path the source holds that clip, for the scripts to play: it never
                        // plays by itself as its object wakes.
                        source->SetPlayOnAwake(false);
                        if (!component.args.empty())
                        {
                            Object* clip = ResourceAt(resources, component.args[0]);
                            // A resource of another class at the path is refused as well, before
                            // the cast.
                            if (clip == nullptr || clip->GetClassID() != ClassID::AudioClip)
                            {
                                error = at + "no sound clip at the resource path \"" + component.args[0] + "\"";
                                return false;
                            }
                            source->SetClip(static_cast<AudioClip*>(clip));
                        }
                        gameObject->AttachComponentSilently(*source);
                    }
                    else if (component.kind == "light")
                    {
                        const float intensity = std::strtof(component.args[0].c_str(), nullptr);
                        auto* light = static_cast<Light*>(file.Make(ClassID::Light));
                        light->SetType(kLightTypeDirectional);
                        light->SetColor(ColorRGBAf(1, 1, 1, 1));
                        light->SetIntensity(intensity);
                        light->SetRenderMode(kLightRenderImportant);
                        // Lights and cameras share the culling mask of the parsed component.
                        light->SetCullingMask(component.camera.cullingMask);
                        gameObject->AttachComponentSilently(*light);
                    }
                    else if (component.kind == "mesh")
                    {
                        // 0 stands for not found, as the builder also reads it as no number of its
                        // own.
                        int local = 0;
                        for (const BuiltinMeshRecord& record : kBuiltinMeshes)
                        {
                            if (component.args[0] == record.name)
                                local = record.local;
                        }
                        if (local == 0)
                        {
                            error = at + "no built-in mesh \"" + component.args[0] + "\"";
                            return false;
                        }
                        Nerra::Material* material = MaterialAt(resources, component.args[1], at, error);
                        if (material == nullptr)
                            return false;
                        auto* filter = static_cast<MeshFilter*>(file.Make(ClassID::MeshFilter));
                        // The mesh is not copied into the prefab's file. It is referred to by the
                        // built-in file's name and local, which AddBuiltinMeshes fixed.
                        filter->SetSharedMesh(PPtr<Mesh>(
                            manager.GetInstanceIDFromPathAndFileID("Library/nerra default resources", local)));
                        gameObject->AttachComponentSilently(*filter);
                        auto* renderer = static_cast<MeshRenderer*>(file.Make(ClassID::MeshRenderer));
                        renderer->SetMaterialCount(1);
                        renderer->SetMaterial(PPtr<Nerra::Material>(material), 0);
                        gameObject->AttachComponentSilently(*renderer);
                    }
                    else if (component.kind == "renderer")
                    {
                        // A mesh renderer without a mesh: it draws nothing itself and holds the material that
                        // a script of the object draws with.
                        Nerra::Material* material = MaterialAt(resources, component.args[0], at, error);
                        if (material == nullptr)
                            return false;
                        auto* renderer = static_cast<MeshRenderer*>(file.Make(ClassID::MeshRenderer));
                        renderer->SetMaterialCount(1);
                        renderer->SetMaterial(PPtr<Nerra::Material>(material), 0);
                        gameObject->AttachComponentSilently(*renderer);
                    }
                    else if (component.kind == "shadowshape")
                    {
                        // The shadow shape skinned wholly to the prefab's root, which it follows.
                        Object* shape = ResourceAt(resources, kShadowShapeResource);
                        if (shape == nullptr || shape->GetClassID() != ClassID::Mesh)
                        {
                            error = at + "no mesh at the resource path \"" + kShadowShapeResource + "\"";
                            return false;
                        }
                        auto* skinned = static_cast<SkinnedMeshRenderer*>(file.Make(ClassID::SkinnedMeshRenderer));
                        skinned->SetMesh(static_cast<Mesh*>(shape));
                        // A single bone, the prefab's root. The shape's vertices hang wholly on
                        // bone 0, so the list must have exactly this bone at its front.
                        dynamic_array<PPtr<Transform>> bones;
                        bones.push_back(PPtr<Transform>(root->GetTransformPtr()));
                        skinned->SetBones(bones);
                        skinned->SetRootBone(PPtr<Transform>(root->GetTransformPtr()));
                        gameObject->AttachComponentSilently(*skinned);
                    }
                    else if (component.kind == "boxcollider")
                    {
                        auto* box = static_cast<BoxCollider*>(file.Make(ClassID::BoxCollider));
                        // The three sizes are along the object's own axes.
                        box->SetSize(Vector3f(std::strtof(component.args[0].c_str(), nullptr),
                            std::strtof(component.args[1].c_str(), nullptr), std::strtof(component.args[2].c_str(), nullptr)));
                        gameObject->AttachComponentSilently(*box);
                    }
                    else if (component.kind == "camera" || component.kind == "orthocamera")
                    {
                        auto* camera = static_cast<Camera*>(file.Make(ClassID::Camera));
                        // The first number is the field of view for one kind and the orthographic
                        // size for the other; the two further numbers are the near and far planes
                        // for both.
                        const float first = std::strtof(component.args[0].c_str(), nullptr);
                        if (component.kind == "camera")
                            camera->SetFov(first);
                        else
                        {
                            camera->SetOrthographic(true);
                            camera->SetOrthographicSize(first);
                        }
                        camera->SetNear(std::strtof(component.args[1].c_str(), nullptr));
                        camera->SetFar(std::strtof(component.args[2].c_str(), nullptr));
                        camera->SetCullingMask(component.camera.cullingMask);
                        camera->SetDepth(component.camera.depth);
                        // Mask, depth and clear mode were read with the component and hold
                        // defaults when the description does not set them.
                        camera->SetClearFlags(uint32_t(component.camera.clearFlags));
                        gameObject->AttachComponentSilently(*camera);
                    }
                    else if (component.kind == "rigidbody")
                    {
                        auto* body = static_cast<Rigidbody*>(file.Make(ClassID::Rigidbody));
                        gameObject->AttachComponentSilently(*body);
                    }
                    else if (component.kind == "animation")
                        AddNamedClips(file, *gameObject, component.args);
                }
            }
            // Deactivated once every component is on, parents before children as listed.
            for (const PrefabObject& object : description.objects)
            {
                if (!object.active)
                    objects[object.name]->SetActive(false);
            }
            for (const auto& [behaviour, component] : scripts)
            {
                // Fields are set in the order written, so a later line for the same field wins,
                // and a line for a record finds what the earlier lines made.
                for (const PrefabField& field : component->fields)
                {
                    if (!SetPrefabField(*behaviour, field, objects, resources, where, error))
                        return false;
                }
            }
            // Comes after the fields and before the naming, so that a prefab that cannot be built
            // is not entered in the resource manager.
            if (!RunWriteTimeBuilds(file, *root, scripts, where, error))
                return false;
            // A scene is a level file of its own and is not loaded by a resource path.
            if (description.scene)
                return true;
            const std::string path = PrefabCategoryFolder(description.category) + name;
            // Two prefabs at one path would leave it to chance which one a script gets, so the
            // second is a fault. The comparison ignores case.
            if (ResourceAt(resources, path) != nullptr)
            {
                error = where + ":" + std::to_string(description.line) + ": a second resource at \"" + path + "\"";
                return false;
            }
            AddResource(resources, path, *root);
            // The entry keeps the description and the map of objects by value, as both are gone
            // before the check runs.
            if (s_LaidOutPrefabs != nullptr)
                s_LaidOutPrefabs->push_back({ where, name, description, objects });
            return true;
        }

        // The game's sounds: each description of the content's Sounds folder rendered to a clip at its resource
        // path, and the loops among them listed by id, in description order, in the sound library the sounds
        // manager loads (a prefab of the game's SoundLibrary). Content without a Sounds folder has no sounds.
        bool AddSounds(FileBuilder& file, PersistentManager& manager, ResourceManager& resources, std::string& error)
        {
            namespace fs = std::filesystem;
            const fs::path folder = fs::path(ContentFolder()) / kSoundFolder;
            std::vector<SoundDescription> sounds;
            std::error_code code;
            // A missing folder is no failure and leaves the list empty; the sound library below is
            // then made without entries.
            if (fs::is_directory(folder, code) &&
                !ReadSoundDescriptions(folder.string(), std::string(kSoundFolder) + "/", sounds, error))
                return false;
            // The library is written as a prefab text and read by the same parser as the content's
            // own, so its fields go through the same checks.
            std::string text = std::string("prefab 0 ") + kSoundLibraryPath + "\nobject root\n  script SoundLibrary\n";
            int entries = 0;
            for (const SoundDescription& sound : sounds)
            {
                // The clips share the path space with the materials and prefabs, so a path already
                // taken is refused.
                if (ResourceAt(resources, sound.path) != nullptr)
                {
                    error = sound.source + ":" + std::to_string(sound.line) + ": a second resource at \"" + sound.path + "\"";
                    return false;
                }
                auto* clip = static_cast<AudioClip*>(file.Make(ClassID::AudioClip));
                clip->SetName(sound.name.c_str());
                clip->SetStoredFormat(FMOD::kTypeWav, FMOD::kFormatPcm16, false, false, AudioClip::kDecompressOnLoad);
                // The sound is computed from its description and wrapped as a 16-bit WAV file,
                // matching the format set above.
                const std::vector<uint8_t> wav = Pcm16Wav(RenderSound(sound));
                clip->SetAudioData(wav.data(), wav.size());
                AddResource(resources, sound.path, *clip);
                // A negative id marks a sound that does not loop; it is reached by its path alone
                // and has no library entry.
                if (sound.loopId < 0)
                    continue;
                // The index counts the loops and not the sounds, so the entries follow each other
                // without gaps. The first loop writes "field Entries[0].Id", "field
                // Entries[0].Sound.Clip" and "field Entries[0].Sound.TimingMs".
                const std::string entry = "  field Entries[" + std::to_string(entries++) + "].";
                text += entry + "Id " + std::to_string(sound.loopId) + "\n" + entry + "Sound.Clip " + sound.path + "\n" +
                    entry + "Sound.TimingMs " + std::to_string(sound.loopTimingMs) + "\n";
            }
            std::vector<PrefabDescription> library;
            const std::string where = std::string(kSoundFolder) + " (the sound library)";
            // The prefab refers to the clips by path, so it is made after all of them are named.
            return ParsePrefabText(text, where, library, error) &&
                AddPrefab(file, manager, resources, library[0], kSoundLibraryPath, where, error);
        }

        // The layout check of the prefabs made: false with every fault, one a line, in error.
        bool CheckWrittenLayouts(std::string& error)
        {
            // The list exists only when the options ask for the check.
            if (s_LaidOutPrefabs == nullptr)
                return true;
            // Two kinds of outcome: error is set when the check itself could not run, while the
            // returned texts are faults it found in the layouts.
            const std::vector<std::string> faults = CheckLayouts(*s_LaidOutPrefabs, error);
            if (!error.empty())
                return false;
            // The names the check laid out, for a run that asks whether a screen it opened was checked.
            std::string names;
            int count = 0;
            for (const LaidOutPrefab& prefab : *s_LaidOutPrefabs)
                if (IsLaidOutCategory(prefab.description.category))
                {
                    names += " " + prefab.name;
                    ++count;
                }
            std::printf("Laid out %d screens and popups:%s\n", count, names.c_str());
            // Joins the faults with line breaks between them and none at the start.
            for (const std::string& fault : faults)
                error += (error.empty() ? "" : "\n") + fault;
            return faults.empty();
        }

        // The descriptions of one text file, read into out; false with the fault in error.
        bool ReadDescriptions(const std::filesystem::path& source, const std::string& where,
            std::vector<PrefabDescription>& out, std::string& error)
        {
            std::string text;
            // The second step runs only if the file was read, so error holds the first failure.
            return ReadTextFile(source.string(), text, error) && ParsePrefabText(text, where, out, error);
        }

        // The regular files of the folder (and, when recursive, below it) with the extension, in path order; false
        // with the fault in error when the folder cannot be listed.
        bool ListTextSources(const std::filesystem::path& folder, const char* extension, bool recursive, const char* what,
            std::vector<std::filesystem::path>& sources, std::string& error)
        {
            namespace fs = std::filesystem;
            std::error_code code;
            // Shared by both ways of listing. The test for a regular file reports into the same
            // code as the listing.
            auto take = [&](const fs::directory_entry& entry) {
                if (entry.path().extension() == extension && entry.is_regular_file(code))
                    sources.push_back(entry.path());
            };
            if (recursive)
            {
                // The end is reached either by running out of entries or by an error, and the code
                // tested below tells which. Stepping with a code avoids exceptions for a folder
                // that cannot be read.
                for (fs::recursive_directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
                    take(*it);
            }
            else
            {
                for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
                    take(*it);
            }
            if (code)
            {
                error = std::string("cannot list ") + what + " in " + folder.string() + ": " + code.message();
                return false;
            }
            // Sorted, since a directory has no order of its own and the order decides the locals
            // and the numbers of the level files.
            std::sort(sources.begin(), sources.end());
            return true;
        }

        // Every "<name>.scene" of the source tree's Content/Stages, in path order; each holds scenes only. wheres
        // gets the file of each scene, as faults name it.
        bool ReadStageScenes(std::vector<PrefabDescription>& out, std::vector<std::string>& wheres, std::string& error)
        {
            namespace fs = std::filesystem;
            const fs::path folder = fs::path(ContentFolder()) / "Stages";
            std::vector<fs::path> sources;
            if (!ListTextSources(folder, ".scene", false, "the stage scenes", sources, error))
                return false;
            for (const fs::path& source : sources)
            {
                const std::string where = std::string(kStageFolder) + "/" + source.filename().string();
                // Remembers where this file's descriptions start, as the list already holds those
                // of the files before it.
                const size_t first = out.size();
                if (!ReadDescriptions(source, where, out, error))
                    return false;
                // Grows the second list to the length of the first, so wheres[i] is the file of
                // out[i] however many scenes a file holds.
                wheres.resize(out.size(), where);
                for (size_t i = first; i < out.size(); ++i)
                {
                    if (!out[i].scene)
                    {
                        error = where + ":" + std::to_string(out[i].line) + ": a stage file holds scenes only";
                        return false;
                    }
                }
            }
            return true;
        }

        // The names of the stage scenes, in level order; none when they cannot be read (the writing reports it).
        std::vector<std::string> StageSceneNames()
        {
            // Reads the files through the same function as the writing does, so the names come in
            // the order in which the level files are numbered.
            std::vector<PrefabDescription> stages;
            std::vector<std::string> wheres;
            std::string error;
            std::vector<std::string> names;
            if (ReadStageScenes(stages, wheres, error))
            {
                for (const PrefabDescription& stage : stages)
                    names.push_back(stage.names[0]);
            }
            return names;
        }

        // Every "<name>.prefab" below the source tree's Content/Prefabs, in path order: each description
        // once per name it lists; a release build's leaves out the objects marked "debug".
        bool AddGamePrefabs(FileBuilder& file, PersistentManager& manager, ResourceManager& resources, bool debugBuild,
            std::string& error)
        {
            namespace fs = std::filesystem;
            const fs::path folder = fs::path(ContentFolder()) / "Prefabs";
            std::vector<fs::path> sources;
            if (!ListTextSources(folder, ".prefab", true, "the prefab descriptions", sources, error))
                return false;
            // Done in path order, and that has a consequence: a prefab can name another by its
            // resource path only if that other one comes earlier.
            for (const fs::path& source : sources)
            {
                std::error_code code;
                // Faults are named from the content folder down, such as
                // "Prefabs/Menus/Title.prefab", not by the full path.
                const std::string where = fs::relative(source, folder.parent_path(), code).string();
                std::vector<PrefabDescription> descriptions;
                if (!ReadDescriptions(source, where, descriptions, error))
                    return false;
                for (PrefabDescription& description : descriptions)
                {
                    // Done before the names are gone through, so all the prefabs of this
                    // description lose the same objects.
                    if (!debugBuild)
                        LeaveOutDebugObjects(description);
                    if (description.scene)
                    {
                        error = where + ":" + std::to_string(description.line) + ": a scene belongs in Content/Stages";
                        return false;
                    }
                    for (const std::string& name : description.names)
                    {
                        // A description with two names gives two separate sets of objects and not
                        // two names for one.
                        if (!AddPrefab(file, manager, resources, description, name, where, error))
                            return false;
                    }
                }
            }
            return true;
        }

        // The menus' atlas: the pictures of the content's sprite descriptions packed into one point-sampled texture
        // under the tinted shader, and a prefab whose UISpriteAtlas holds a record per sprite. Content without a
        // Sprites folder has no atlas.
        bool AddMenuAtlas(FileBuilder& file, Shader* tinted, PersistentManager& manager, ResourceManager& resources,
            std::string& error)
        {
            namespace fs = std::filesystem;
            const fs::path folder = fs::path(ContentFolder()) / kSpriteFolder;
            std::error_code code;
            // Returns before anything is made, so content without sprites has neither the texture
            // nor the material nor the prefab.
            if (!fs::is_directory(folder, code))
                return true;
            std::vector<SpriteDescription> sprites;
            SpriteSheet sheet;
            // Reading and packing report through the same error; the sheet is only complete when
            // both have worked.
            if (!ReadSpriteDescriptions(folder.string(), std::string(kSpriteFolder) + "/", sprites, error) ||
                !PackSpritePictures(sprites, s_SpritePictureFolder, sheet, error))
                return false;
            auto* texture = static_cast<Texture2D*>(file.Make(ClassID::Texture2D));
            // The shader is tested here too, since a material without it would draw nothing; both
            // cases share one message.
            if (tinted == nullptr || !texture->InitTexture(sheet.width, sheet.height, kTexFormatRGBA32, 0, 1, 0))
            {
                error = "cannot make the menus' atlas texture";
                return false;
            }
            texture->SetName("MenuAtlas");
            texture->SetIsReadable(true);
            texture->SetFilterMode(0);
            texture->SetWrapMode(1);
            // Texel rows run bottom first, the sheet's rows top first.
            const size_t row = size_t(sheet.width) * 4;
            // Turns the picture upside down row by row: in a sheet 64 rows high, sheet row 0 goes
            // to texel row 63.
            for (int y = 0; y < sheet.height; ++y)
                std::memcpy(texture->GetRawImageData() + size_t(sheet.height - 1 - y) * row, &sheet.rgba[size_t(y) * row], row);
            // The material has to be named before the prefab is made, as the prefab's "material"
            // field looks it up by this path.
            AddResource(resources, kMenuAtlasMaterial, *MakeTexturedMaterial(file, "MenuAtlas", tinted, texture));

            std::string text = std::string("prefab 0 ") + kMenuAtlasPrefab + "\nobject root\n  script UISpriteAtlas\n" +
                               "  field material " + kMenuAtlasMaterial + "\n";
            // Each packed sprite becomes one record of the atlas, written as fields such as "field
            // sprites[0].x 12". The array grows with the index as the fields are set.
            for (size_t i = 0; i < sheet.sprites.size(); ++i)
            {
                const PackedSprite& s = sheet.sprites[i];
                const std::string field = "  field sprites[" + std::to_string(i) + "].";
                text += field + "name " + s.name + "\n";
                // The rectangle in texels, then the four borders; the names have to be those of
                // the record's fields in the script.
                const std::pair<const char*, int> values[] = { { "x", s.x }, { "y", s.y }, { "width", s.width },
                    { "height", s.height }, { "borderLeft", s.borderLeft }, { "borderBottom", s.borderBottom },
                    { "borderRight", s.borderRight }, { "borderTop", s.borderTop } };
                for (const auto& [name, value] : values)
                    text += field + name + " " + std::to_string(value) + "\n";
            }
            std::vector<PrefabDescription> atlas;
            const std::string where = std::string(kSpriteFolder) + " (the menus' atlas)";
            return ParsePrefabText(text, where, atlas, error) &&
                AddPrefab(file, manager, resources, atlas[0], kMenuAtlasPrefab, where, error);
        }

        // Sets an int or float field of a behaviour's script instance, which the file then writes.
        template <typename Value>
        void SetScriptField(MonoBehaviour& behaviour, const char* field, Value value)
        {
            // Unlike SetScriptValue, a field the class does not have is passed over without a
            // message. The value's type has to be as wide as the field, which is why the callers
            // spell it out.
            MonoObject* instance = behaviour.GetInstance();
            if (instance == nullptr)
                return;
            MonoClassField* slot = mono_class_get_field_from_name(mono_object_get_class(instance), field);
            if (slot != nullptr)
                mono_field_set_value(instance, slot, &value);
        }

        // The behaviour made most recently, found by going backwards. Called right after AddScript
        // it gives that script's behaviour, without the function's answer being kept.
        MonoBehaviour* LastBehaviour(FileBuilder& file)
        {
            for (auto it = file.GetObjects().rbegin(); it != file.GetObjects().rend(); ++it)
                if ((*it)->GetClassID() == ClassID::MonoBehaviour)
                    return static_cast<MonoBehaviour*>(*it);
            return nullptr;
        }

        // Paints one texel per cell from a table of colours. The table is written as the picture
        // looks, with its top row first, and must hold width x height entries.
        Texture2D* MakeCellTexture(FileBuilder& file, const char* name, int width, int height,
            const uint8_t (*colours)[3])
        {
            auto* texture = static_cast<Texture2D*>(file.Make(ClassID::Texture2D));
            if (!texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0))
                return nullptr;
            texture->SetName(name);
            texture->SetIsReadable(true);
            texture->SetFilterMode(0);
            // Texel rows run bottom first; cell rows top first.
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    uint8_t* texel = texture->GetRawImageData() + 4 * (y * width + x);
                    // With a height of 2, texel row 0 takes the cells of row 1, the lower one of
                    // the picture, and texel row 1 those of row 0.
                    const uint8_t* colour = colours[(height - 1 - y) * width + x];
                    texel[0] = colour[0];
                    texel[1] = colour[1];
                    texel[2] = colour[2];
                    texel[3] = 255;
                }
            }
            return texture;
        }

        // A level with two quads in front of a flat camera: one steps through a sheet of cells,
        // the other scrolls a stripe texture. The lit shader is made as well, though the quads do
        // not use it, because the write needs it later for the game's materials.
        bool AddSpriteSheetDemo(FileBuilder& file, const Options& options, std::string& error, Shader*& lit)
        {
            lit = MakeShader(file, options, "Lit.shader", 0, error);
            Shader* flat = lit != nullptr ?
                MakeShaderFrom(file, NerraBuild::SourcePath("Tools/SampleData"), "SampleUnlitTexture.shader", 0, error) :
                nullptr;
            if (flat == nullptr)
                return false;
            Texture2D* sheet = MakeCellTexture(file, "DemoSheet", 4, 2, kSpriteSheetDemoColours);
            Texture2D* stripe = MakeCellTexture(file, "DemoStripes", 2, 1, kSpriteSheetDemoStripes);
            // Both textures are tested together, as one message covers them.
            if (sheet == nullptr || stripe == nullptr)
            {
                error = "cannot make the demo textures";
                return false;
            }

            Nerra::GameObject* eye = file.MakeGameObject(kSampleCameraObject, nullptr);
            // The camera looks along +z from z = -10, and the quads face -z, towards it. They are
            // 1 wide at x = -0.6 and 0.6, which leaves a gap of 0.2 between them.
            eye->GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
            auto* camera = static_cast<Camera*>(file.Make(ClassID::Camera));
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f));
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(2.0f);
            camera->SetNear(1.0f);
            camera->SetFar(20.0f);
            eye->AttachComponentSilently(*camera);

            Nerra::GameObject* sheetQuad = AddMeshObject(file, "SheetQuad", MakeQuadGeometry(),
                *MakeTexturedMaterial(file, "DemoSheet", flat, sheet), Vector3f(-0.6f, 0.0f, 0.0f),
                Vector3f(1.0f, 1.0f, 1.0f));
            AddScript(file, *sheetQuad, "SpriteSheetAnimator", "Assembly-CSharp.dll");
            if (MonoBehaviour* animator = LastBehaviour(file))
            {
                // Four columns and two rows match the 4 x 2 cells of the sheet texture; at 8
                // frames a second one pass over the 8 cells takes a second.
                SetScriptField<int32_t>(*animator, "Columns", 4);
                SetScriptField<int32_t>(*animator, "Rows", 2);
                SetScriptField<float>(*animator, "FramesPerSecond", 8.0f);
                SetScriptField<int32_t>(*animator, "Mode", 1);
            }
            Nerra::GameObject* scrollQuad = AddMeshObject(file, "ScrollQuad", MakeQuadGeometry(),
                *MakeTexturedMaterial(file, "DemoStripes", flat, stripe), Vector3f(0.6f, 0.0f, 0.0f),
                Vector3f(1.0f, 1.0f, 1.0f));
            AddScript(file, *scrollQuad, "TextureScroller", "Assembly-CSharp.dll");

            Nerra::GameObject* startup = file.MakeGameObject("DemoStartup", nullptr);
            AddScript(file, *startup, kSpriteSheetDemoScriptClass, "Assembly-CSharp.dll");
            return true;
        }

        // The shadow demo's shadow shape: a 1 x 1 square at height 0.5 in the x-z plane, every vertex wholly on
        // bone 0 with an identity bind pose (a script cannot give a mesh bone weights).
        Mesh& MakeShadowDemoShape(FileBuilder& file)
        {
            auto* mesh = static_cast<Mesh*>(file.Make(ClassID::Mesh));
            mesh->SetName("ShadowDemoShape");
            const Vector3f positions[] = { Vector3f(-0.5f, 0.5f, -0.5f), Vector3f(0.5f, 0.5f, -0.5f),
                Vector3f(0.5f, 0.5f, 0.5f), Vector3f(-0.5f, 0.5f, 0.5f) };
            const Vector2f uvs[] = { Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1) };
            // The two triangles share the diagonal between corners 0 and 2 and both face up.
            const uint16_t indices[] = { 0, 2, 1, 0, 3, 2 };
            Nerra::BoneInfluence whole = {};
            // The structure starts out as all zeros, so the first influence is bone 0. Setting its
            // weight to 1 ties the vertex to that bone alone.
            whole.weight[0] = 1.0f;
            const Nerra::BoneInfluence weights[] = { whole, whole, whole, whole };
            const Matrix4x4f pose = Matrix4x4f::Identity();
            mesh->SetVertices(positions, 4);
            mesh->SetUv(0, uvs, 4);
            mesh->SetSubMeshCount(1);
            // Six indices in the one submesh, 16 bits each like the table above.
            mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
            // One entry for each of the four vertices.
            mesh->SetBoneWeights(weights, 4);
            mesh->SetBindPoses(&pose, 1);
            // After the vertices, as the bounds are taken from them.
            mesh->RecalculateBounds();
            return *mesh;
        }

        // A demo level of only its start-up, which builds the rest.
        bool AddStartupLevel(FileBuilder& file, const Options& options, std::string& error, Shader*& lit,
            const char* objectName, const char* scriptClass)
        {
            // Needed even though the level shows nothing itself: the write uses this shader later
            // for the game's character materials.
            lit = MakeShader(file, options, "Lit.shader", 0, error);
            if (lit == nullptr)
                return false;
            Nerra::GameObject* startup = file.MakeGameObject(objectName, nullptr);
            AddScript(file, *startup, scriptClass, "Assembly-CSharp.dll");
            // Only the quick start demo gets the further script and the sun; the other levels hold
            // the start-up object alone.
            if (std::strcmp(scriptClass, kQuickStartDemoScriptClass) == 0)
            {
                AddScript(file, *startup, kQuickStartScriptClass, "Assembly-CSharp.dll");
                // The practice fight plays in this level: it is lit by a sun as the fight stages are.
                Nerra::GameObject* sun = file.MakeGameObject("Sun", nullptr);
                // Turned down by about 40 degrees and to the side by about 51, so the fighters are
                // lit from above and at an angle.
                sun->GetTransformPtr()->SetLocalEulerAngles(Vector3f(39.8f, 51.3f, 0.0f));
                auto* light = static_cast<Light*>(file.Make(ClassID::Light));
                light->SetType(kLightTypeDirectional);
                light->SetColor(ColorRGBAf(1, 1, 1, 1));
                light->SetIntensity(0.8f);
                light->SetRenderMode(kLightRenderImportant);
                sun->AttachComponentSilently(*light);
            }
            return true;
        }

        // The game's level 0: its one start-up object, which starts the game's own services and its outside
        // ones; the title stage and the menus come after it.
        bool AddGameStartupLevel(FileBuilder& file, const Options& options, std::string& error, Shader*& lit)
        {
            // Made for the game's materials, as in the demo levels.
            lit = MakeShader(file, options, "Lit.shader", 0, error);
            if (lit == nullptr)
                return false;
            Nerra::GameObject* startup = file.MakeGameObject(kSampleStartupObject, nullptr);
            // Both scripts sit on the same object, so they start together.
            AddScript(file, *startup, kGameStartupScriptClass, "Assembly-CSharp.dll");
            AddScript(file, *startup, kGameServicesScriptClass, "Assembly-CSharp.dll");
            return true;
        }

        // The objects of the sample's own level. Names and nesting matter here: the clip finds
        // "Fighter" as a child of the root, and AddStageRenderer later finds "Stage" by its name.
        // The scripts are added last, when the objects they act on stand.
        void AddLevelObjects(FileBuilder& file, const Options& options)
        {
            Nerra::GameObject* root = file.MakeGameObject("Main", nullptr);
            Nerra::GameObject* fighter = file.MakeGameObject("Fighter", root->GetTransformPtr());
            // Left empty for now: its mesh and material need a shader that is made later in the
            // write.
            file.MakeGameObject("Stage", nullptr);
            AddFighterAnimation(file, *root);
            AddScript(file, *fighter, kSampleFighterScriptClass, "Assembly-CSharp.dll");

            // The sample script on the root object, and the in-game log console, hidden until its key is pressed.
            AddScript(file, *root, options.scriptClass, ScriptAssemblyName(options));
            if (options.logConsole)
                AddScript(file, *root, kSampleConsoleScriptClass, "Assembly-CSharp.dll", kSampleConsoleScriptNamespace);
            // The start-up of the game's outside services.
            Nerra::GameObject* services = file.MakeGameObject(kSampleServicesObject, nullptr);
            AddScript(file, *services, kSampleServicesScriptClass, "Assembly-CSharp.dll");

            // The start-up of the game's own services.
            Nerra::GameObject* startup = file.MakeGameObject(kSampleStartupObject, nullptr);
            AddScript(file, *startup, kSampleStartupScriptClass, "Assembly-CSharp.dll");
        }
    }

    // The face measured at the font's size by FreeType; no face file is an error.
    bool AddBuiltinFont(FileBuilder& resources, const Options& options, std::string& error)
    {
        // The face file is read whole, because it is both measured here and stored in the font
        // object.
        std::ifstream in(kBuiltinFontFile, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The ascent and line spacing of the face at the font's size.
        constexpr int kSize = 16;
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        float ascent = 0, lineSpacing = 0;
        // The steps run in order and the first failure ends the chain, so a later step does not
        // see a missing library or face. The pointers that were set tell afterwards what has to be
        // released.
        const bool measured = !bytes.empty() && FT_Init_FreeType(&library) == 0 &&
            FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0,
                &face) == 0 &&
            FT_Set_Char_Size(face, 0, kSize * 64, 72, 72) == 0;
        if (measured)
        {
            // FreeType gives these in 64ths of a pixel. The size is asked for in 64ths of a point,
            // and at 72 dots an inch a point is a pixel, so kSize x 64 means 16 pixels.
            ascent = float(face->size->metrics.ascender) / 64.0f;
            lineSpacing = float(face->size->metrics.height) / 64.0f;
        }
        // The face belongs to the library and is released before it. The bytes it reads from stay
        // alive until the end of the function.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
        // Reported only after the release, so a failure leaks neither the face nor the library.
        if (!measured)
        {
            error = std::string("cannot read the built-in font's face ") + kBuiltinFontFile;
            return false;
        }
        Shader* shader = MakeShader(resources, options, "Font.shader", kFontShaderLocal, error);
        if (shader == nullptr)
            return false;
        auto* texture = static_cast<Texture2D*>(resources.Make(ClassID::Texture2D, kFontTextureLocal));
        // One byte a texel, which is all that the coverage of a glyph needs.
        if (!texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 0))
        {
            error = "cannot make the font texture";
            return false;
        }
        texture->SetName("Font Texture");
        // Shader, texture, material and font all have fixed locals, so the font can be referred to
        // by number from other files.
        Nerra::Material* material =
            MakeTexturedMaterial(resources, "Font Material", shader, texture, kFontMaterialLocal);
        auto* font = static_cast<Font*>(resources.Make(ClassID::Font, kBuiltinFontLocal));
        font->SetName("Arial");
        font->SetConvertCase(Font::kDynamicFont);
        // The font carries the complete face file, so the player can draw glyphs of it without
        // finding the file on the device.
        font->GetFontData().assign(bytes.begin(), bytes.end());
        font->GetFontNames().assign({ "DejaVu Sans" });
        font->SetFontSize(kSize);
        // The measured numbers and the size belong together; a different size would need them
        // measured again.
        font->SetAscent(ascent);
        font->SetLineSpacing(lineSpacing);
        font->SetTexture(texture);
        font->SetMaterial(material);
        return true;
    }

    // The soft disc spot lights fall back on: alpha 1 at the centre easing to 0 at the rim, 0 outside.
    Texture2D* AddSoftDisc(FileBuilder& file)
    {
        // Made at a fixed local in the built-in resource file.
        Texture2D* texture = static_cast<Texture2D*>(file.Make(ClassID::Texture2D, kSoftDiscLocal));
        const int size = kSoftDiscSize;
        if (!texture->InitTexture(size, size, kTexFormatAlpha8, 0, 1, 0))
            return nullptr;
        texture->SetName("Soft.psd");
        uint8_t* texels = texture->GetRawImageData();
        // Half the distance between the first and the last texel, so the outermost texels lie
        // exactly at -1 and 1 and the middles of the edges reach alpha 0.
        const float half = 0.5f * float(size - 1);
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const float dx = (float(x) - half) / half, dy = (float(y) - half) / half;
                // Held at 1 beyond the rim, since the cosine would rise again in the corners.
                const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
                // Half a cosine wave: alpha 1 at r = 0, 0.5 at r = 0.5 and 0 at r = 1, level at
                // both ends so that neither the middle nor the rim shows an edge.
                const float alpha = 0.5f + 0.5f * std::cos(3.14159265f * r);
                texels[y * size + x] = uint8_t(alpha * 255.0f + 0.5f);
            }
        }
        texture->SetWrapMode(1);   // clamp
        return texture;
    }


    namespace
    {
        // A picture of the skin: its fixed local in the built-in resource file, its name and its
        // inner colour. The styles refer to the pictures by these locals, so a number changed here
        // has to be changed there too.
        struct SkinTexture
        {
            int local;
            const char* name;
            uint8_t r, g, b;
        };

        // One flat colour per state, each with a border two texels wide at half its brightness.
        const SkinTexture kSkinTextures[] = {
            { 11001, "GameSkin/box.png", 70, 70, 80 },
            { 11002, "GameSkin/button active.png", 40, 90, 160 },
            { 11003, "GameSkin/button hover.png", 110, 110, 130 },
            { 11004, "GameSkin/button on hover.png", 90, 140, 200 },
            { 11005, "GameSkin/button on.png", 60, 110, 180 },
            { 11006, "GameSkin/button.png", 90, 90, 105 },
            { 11007, "GameSkin/horizontal scrollbar thumb.png", 150, 150, 160 },
            { 11008, "GameSkin/horizontal scrollbar.png", 50, 50, 55 },
            { 11009, "GameSkin/horizontalslider.png", 50, 50, 60 },
            { 11010, "GameSkin/slider thumb active.png", 60, 120, 200 },
            { 11011, "GameSkin/slider thumb.png", 160, 160, 170 },
            { 11012, "GameSkin/slidert humb hover.png", 190, 190, 200 },
            { 11013, "GameSkin/toggle active.png", 40, 90, 160 },
            { 11014, "GameSkin/toggle hover.png", 120, 120, 140 },
            { 11015, "GameSkin/toggle on hover.png", 100, 160, 220 },
            { 11016, "GameSkin/toggle on.png", 70, 130, 200 },
            { 11017, "GameSkin/toggle on active.png", 50, 100, 170 },
            { 11018, "GameSkin/toggle.png", 95, 95, 110 },
            { 11019, "GameSkin/vertical scrollbar thumb.png", 150, 150, 160 },
            { 11020, "GameSkin/vertical scrollbar.png", 50, 50, 55 },
            { 11021, "GameSkin/verticalslider.png", 50, 50, 60 },
            { 11022, "GameSkin/window on.png", 60, 60, 75 },
            { 11023, "GameSkin/window.png", 45, 45, 55 },
            { 11024, "GameSkin/textfield.png", 30, 30, 35 },
            { 11025, "GameSkin/textfield on.png", 35, 40, 60 },
            { 11026, "GameSkin/textfield hover.png", 45, 45, 50 },
        };

        // Draws one picture of the skin. Null means that the texture's storage could not be made.
        Texture2D* MakeSkinTexture(FileBuilder& file, const SkinTexture& entry)
        {
            constexpr int kSize = 16;
            Texture2D* texture = static_cast<Texture2D*>(file.Make(ClassID::Texture2D, entry.local));
            if (!texture->InitTexture(kSize, kSize, kTexFormatRGBA32, 0, 1, 0))
                return nullptr;
            texture->SetName(entry.name);
            uint8_t* texels = texture->GetRawImageData();
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    // Two texels on each of the four sides. The styles' own borders are what keeps
                    // this frame from being stretched with the middle.
                    const bool border = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
                    uint8_t* texel = texels + 4 * (y * kSize + x);
                    // Half in whole numbers, so 45 becomes 22.
                    texel[0] = border ? uint8_t(entry.r / 2) : entry.r;
                    texel[1] = border ? uint8_t(entry.g / 2) : entry.g;
                    texel[2] = border ? uint8_t(entry.b / 2) : entry.b;
                    texel[3] = 255;
                }
            // Nearest sampling and clamping keep the frame's lines sharp when the small picture is
            // drawn large.
            texture->SetFilterMode(0);
            texture->SetWrapMode(1);
            return texture;
        }

        // The look of one of the skin's styles: its state backgrounds (local identifiers, 0 none), offsets,
        // alignment and text colour; a fixed size (0: none), a top padding of its own (-1: paddingY) and the
        // content's vertical offset.
        struct SkinStyle
        {
            // The field's name in the skin, used as the label under which the style is written.
            const char* field;
            // One background for each state, in the order of the style's states. Entries that are
            // not listed are 0, so { 11001 } gives the first state a picture and leaves the other
            // seven without.
            int backgrounds[8];
            int border, paddingX, paddingY;
            int alignment;
            bool wordWrap;
            int clipping;
            float fixedWidth = 0, fixedHeight = 0;
            int paddingTop = -1;
            float contentOffsetY = 0;
        };

        // The scroll bars and thumbs are this thick, so that a finger can take them.
        constexpr float kScrollbarThickness = 15;
        // The window's title takes a line above its content: the content starts at 30, the title is drawn 22
        // higher, at the border's 8.
        constexpr int kWindowContentTop = 30;
        constexpr float kWindowTitleLift = -22;

        // In the skin's field order.
        const SkinStyle kSkinStyles[] = {
            { "m_box", { 11001 }, 4, 4, 4, 1, false, 0 },
            { "m_button", { 11006, 11003, 11002, 0, 11005, 11004, 11002, 0 }, 4, 6, 3, 4, false, 0 },
            { "m_toggle", { 11018, 11014, 11013, 0, 11016, 11015, 11017, 0 }, 4, 6, 3, 3, false, 0 },
            { "m_label", { 0 }, 0, 3, 3, 0, true, 0 },
            { "m_textField", { 11024, 11026, 0, 11025, 11025, 0, 0, 0 }, 3, 3, 3, 0, false, 1 },
            { "m_textArea", { 11024, 11026, 0, 11025, 11025, 0, 0, 0 }, 3, 3, 3, 0, true, 1 },
            { "m_window", { 11023, 0, 0, 0, 11022, 0, 0, 0 }, 8, 8, 8, 1, false, 0, 0, 0, kWindowContentTop,
                kWindowTitleLift },
            { "m_horizontalSlider", { 11009 }, 3, 0, 0, 0, false, 0 },
            { "m_horizontalSliderThumb", { 11011, 11012, 11010 }, 4, 6, 6, 0, false, 0 },
            { "m_verticalSlider", { 11021 }, 3, 0, 0, 0, false, 0 },
            { "m_verticalSliderThumb", { 11011, 11012, 11010 }, 4, 6, 6, 0, false, 0 },
            { "m_horizontalScrollbar", { 11008 }, 3, 0, 0, 0, false, 0, 0, kScrollbarThickness },
            { "m_horizontalScrollbarThumb", { 11007 }, 4, 6, 3, 0, false, 0, 0, kScrollbarThickness },
            { "m_horizontalScrollbarLeftButton", { 0 }, 0, 0, 0, 0, false, 0 },
            { "m_horizontalScrollbarRightButton", { 0 }, 0, 0, 0, 0, false, 0 },
            { "m_verticalScrollbar", { 11020 }, 3, 0, 0, 0, false, 0, kScrollbarThickness },
            { "m_verticalScrollbarThumb", { 11019 }, 4, 3, 6, 0, false, 0, kScrollbarThickness },
            { "m_verticalScrollbarUpButton", { 0 }, 0, 0, 0, 0, false, 0 },
            { "m_verticalScrollbarDownButton", { 0 }, 0, 0, 0, 0, false, 0 },
            { "m_ScrollView", { 0 }, 0, 0, 0, 0, false, 0 },
        };
    }

    // Writes the skin as a script behaviour whose fields are added by hand at the end of its body.
    // That way it does not depend on the script class being loaded. The pictures come first,
    // because the styles refer to them by instance.
    bool AddBuiltinSkin(FileBuilder& resources, std::string& error)
    {
        // Leads from the local numbers of the style table to the run-time identities that the
        // styles hold until they are written.
        std::map<int, int> textureIDs;
        for (const SkinTexture& entry : kSkinTextures)
        {
            Texture2D* texture = MakeSkinTexture(resources, entry);
            if (texture == nullptr)
            {
                error = std::string("cannot make the skin texture ") + entry.name;
                return false;
            }
            textureIDs[entry.local] = texture->GetInstanceID();
        }
        MonoScript* script = static_cast<MonoScript*>(resources.Make(ClassID::MonoScript, kBuiltinSkinScriptLocal));
        script->SetName("GUISkin");
        script->Init(std::string(), "GUISkin", "NerraEngine", "NerraEngine.dll", false);
        MonoBehaviour* skin = static_cast<MonoBehaviour*>(resources.Make(ClassID::MonoBehaviour, kBuiltinSkinLocal));
        // The class may not be there while the data is written; the notice about that is not
        // wanted here.
        SetConsolePrintHook(&DropConsolePrint);
        skin->SetScript(PPtr<MonoScript>(script));
        SetConsolePrintHook(nullptr);
        skin->SetName("GameSkin");

        std::vector<GUIStyle> styles;
        for (const SkinStyle& entry : kSkinStyles)
        {
            GUIStyle style;
            for (int i = 0; i < GUIStyle::kStateCount; ++i)
            {
                // A 0 leaves the state's background unset. The lookup relies on the number being
                // in the picture table, as an unknown one would give identity 0.
                if (entry.backgrounds[i] != 0)
                    style.m_States[i].background.instanceID = textureIDs[entry.backgrounds[i]];
                // The normal state's text is a little darker than that of the others, so a control
                // brightens when it is touched or switched on.
                style.m_States[i].textColor = i == GUIStyle::kNormal ? ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f)
                                                                     : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
            }
            // The table gives one border for all four sides and one padding for left and right.
            style.m_Border = RectOffset{ entry.border, entry.border, entry.border, entry.border };
            // Only the top can have a padding of its own: the window has 30 there and 8 at the
            // bottom, while the other styles take paddingY for both.
            style.m_Padding = RectOffset{ entry.paddingX, entry.paddingX,
                entry.paddingTop >= 0 ? entry.paddingTop : entry.paddingY, entry.paddingY };
            style.m_FixedWidth = entry.fixedWidth;
            style.m_FixedHeight = entry.fixedHeight;
            style.m_ContentOffset = Vector2f(0, entry.contentOffsetY);
            style.m_Alignment = entry.alignment;
            style.m_WordWrap = entry.wordWrap;
            style.m_TextClipping = entry.clipping;
            styles.push_back(style);
        }
        // The fields of the "GUISkin" script in its order, as the script-field serializer writes them.
        resources.ExtendBody(*skin, [styles](BinaryWriteTransfer& transfer) {
            BinaryWriteTransferPPtr(0, transfer);   // m_Font: the default font
            // The styles were built from the same table in the same order, so the index gives each
            // one its field's name. Reordering the table changes the order of the bytes, which has
            // to be the script's field order.
            for (size_t i = 0; i < styles.size(); ++i)
            {
                // Copied, as the styles captured by the function cannot be changed and the
                // transfer needs an object it may write to. They were captured by value because
                // this runs at Write, long after the local list is gone.
                GUIStyle style = styles[i];
                transfer.Transfer(style, kSkinStyles[i].field);
            }
            // The list of further styles has no elements, so its count is all there is of it.
            int32_t customCount = 0;
            transfer.Transfer(customCount, "size");
            ColorRGBAf cursor(1.0f, 1.0f, 1.0f, 1.0f);
            float flashSpeed = -1.0f;
            ColorRGBAf selection(0.5f, 0.5f, 1.0f, 1.0f);
            transfer.Transfer(cursor, "m_CursorColor");
            transfer.Transfer(flashSpeed, "m_CursorFlashSpeed");
            transfer.Transfer(selection, "m_SelectionColor");
        });
        return true;
    }

    // The name is half of the identity of each object made here. It must be exactly what
    // references from other files use, and is not always the path the file is written to.
    FileBuilder::FileBuilder(PersistentManager& manager, const std::string& name) : m_Manager(manager), m_Name(name) {}

    // Takes the file's objects down again, so that the next file starts without them. Game objects
    // go first, as they own their components. What is then left, the assets and the scripts, is
    // deleted by its local number.
    FileBuilder::~FileBuilder()
    {
        std::vector<int> gameObjects;
        for (Object* object : m_Objects)
        {
            // Identities are collected first and looked up again one by one: destroying one game
            // object can take others with it, and a kept pointer to those would be stale.
            if (dynamic_cast<Nerra::GameObject*>(object) != nullptr)
                gameObjects.push_back(object->GetInstanceID());
        }
        for (int id : gameObjects)
            DestroyObjectChecked(Object::FindLoadedObject(id));
        for (int local : m_Locals)
        {
            // Whatever went with its game object is no longer found here and is passed over.
            if (Object* object = Object::FindLoadedObject(m_Manager.GetInstanceIDFromPathAndFileID(m_Name, local)))
                DeleteObject(object);
        }
        // Run-time ids are never read from a file: the adopted locals get file ids when next loaded.
        for (int id : m_Adopted)
            m_Manager.RemoveInstanceID(id);
    }

    // Makes an object and gives it the next place in the file. Null means that the class cannot be
    // made, and then nothing is entered in the lists.
    Object* FileBuilder::Make(int classID, int local)
    {
        // Without a number of its own an object gets the one after the last made, not after the
        // highest: following an object at a fixed local of 100 it gets 101. Fixed locals have to
        // be chosen so that this counting does not run into them.
        if (local == 0)
            local = m_Locals.empty() ? 1 : m_Locals.back() + 1;
        // The identity comes from file and local. A reference made to that pair before the object
        // existed is therefore valid as soon as it does.
        const int id = m_Manager.GetInstanceIDFromPathAndFileID(m_Name, local);
        Object* object = Object::Produce(classID, id, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        // Sets the defaults of the class, so a field no caller touches is written with a defined
        // value.
        object->Reset();
        // The two lists run in parallel: m_Locals[i] belongs to m_Objects[i], and Write relies on
        // that.
        m_Objects.push_back(object);
        m_Locals.push_back(local);
        return object;
    }

    // The function is kept by the object's identity and run when the file is written. A second one
    // for the same object replaces the first.
    void FileBuilder::ExtendBody(Object& object, std::function<void(BinaryWriteTransfer&)> after)
    {
        m_Extensions[object.GetInstanceID()] = std::move(after);
    }

    // Takes an object that a script made at run time into this file. Such an object has an
    // identity but no place in a file, so one is assigned to it here.
    bool FileBuilder::Adopt(Object& object, std::string& error)
    {
        // Objects that the builder made itself are met on the way through a hierarchy and are
        // already in place.
        if (std::find(m_Objects.begin(), m_Objects.end(), &object) != m_Objects.end())
            return true;
        const int local = m_Locals.empty() ? 1 : m_Locals.back() + 1;
        // Refused when the identity already has a place elsewhere; moving it would break the
        // references of the file it belongs to.
        if (!m_Manager.AssignInstanceID(object.GetInstanceID(), m_Name, local))
        {
            error = "the object " + std::to_string(object.GetInstanceID()) + " made under a prefab of " + m_Name +
                " belongs to another file";
            return false;
        }
        m_Objects.push_back(&object);
        m_Locals.push_back(local);
        // Remembered apart from the others, as the destructor has to take these identities out of
        // the manager again.
        m_Adopted.push_back(object.GetInstanceID());
        return true;
    }

    // Goes down from the root and takes in the object, its components and its children. Parts that
    // the builder already knows cost nothing, so the whole prefab can be gone through after a
    // script has added to it.
    bool FileBuilder::AdoptHierarchy(Nerra::GameObject& root, std::string& error)
    {
        if (!Adopt(root, error))
            return false;
        for (int i = 0; i < root.GetComponentCount(); ++i)
        {
            Nerra::Component& component = root.GetComponentAtIndex(i);
            if (!Adopt(component, error))
                return false;
            if (component.GetClassID() != ClassID::MonoBehaviour)
                continue;
            // A behaviour refers to its script asset. One made at run time has no file, and the
            // reference could not be written, so the asset is taken in too. A script asset that
            // already has a place is left there.
            MonoScript* script = static_cast<MonoBehaviour&>(component).GetScript();
            SerializedObjectIdentifier owner;
            if (script != nullptr && !m_Manager.InstanceIDToSerializedObjectIdentifier(script->GetInstanceID(), owner) &&
                !Adopt(*script, error))
                return false;
        }
        const Transform* transform = root.GetTransformPtr();
        // The children hang on the transform, so that is where the hierarchy is walked. The depth
        // of the calls is the depth of the prefab.
        for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        {
            if (!AdoptHierarchy(transform->GetChild(i)->GetGameObject(), error))
                return false;
        }
        return true;
    }

    // Makes the object and its transform as a pair, with the locals following each other. Every
    // game object has a transform, so objects are made here and not through Make directly.
    Nerra::GameObject* FileBuilder::MakeGameObject(const char* name, Transform* parent)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Make(ClassID::GameObject));
        Transform* transform = static_cast<Transform*>(Make(ClassID::Transform));
        gameObject->SetName(name);
        gameObject->AttachComponentSilently(*transform);
        // Set before anyone places the object, so a local position given afterwards is relative to
        // this parent.
        if (parent)
            transform->SetParent(parent);
        // Activated with the transform in place. Components attached later by the callers go on
        // silently, onto an object that is already active.
        gameObject->Activate();
        return gameObject;
    }

    // Serializes the objects in the order they were made. Identities are turned into file and
    // local numbers on the way, so the objects they point at must have their places by now. This
    // holds for objects of other files too, whether or not those files are written yet.
    bool FileBuilder::Write(const std::string& path, std::string& error)
    {
        SerializedFileWriter writer;
        // Tells the writer whose references it will meet and which file's own objects count as
        // local.
        writer.BeginReferences(m_Manager, m_Name);
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            // An object with added fields is written with the function that appends them after its
            // normal body.
            auto extension = m_Extensions.find(m_Objects[i]->GetInstanceID());
            if (extension != m_Extensions.end())
                writer.AddObject(m_Locals[i], *m_Objects[i], extension->second);
            else
                writer.AddObject(m_Locals[i], *m_Objects[i]);
        }
        writer.EndReferences();
        if (!writer.WriteToFile(path))
        {
            error = "cannot write " + path;
            return false;
        }
        return true;
    }

    // Sets up the engine's classes and messages in this process. The steps build on each other:
    // the classes are registered first, then their initialisers run, and the message tables are
    // built from the finished classes at the end.
    void PrepareObjectModel()
    {
        // The set-up must not run twice in a process, so later calls do nothing.
        static bool done = false;
        if (done)
            return;
        done = true;
        // Links the object model's run-time tables, which register their own init callback.
        static void (*volatile linkObjectModel)() = &InitializeObjectModelRuntime;
        (void)linkObjectModel;
        RunRuntimeInitCallbacks();
        RegisterAllClasses();
        InitializeMessageRegistry();
        InitializeManagerContextClassIDs();
        CallInitClassCallbacks();
        CallPostInitClassCallbacks();
        BuildMessageTables();
    }

    namespace
    {
        // Starts the script runtime of this process over the data folder's assemblies and has the data's
        // script manager load them as the player's does. False when the runtime or the engine assembly does
        // not load; the behaviours are then written without fields.
        bool LoadScriptAssemblies(MonoManager* scripts, const std::filesystem::path& data)
        {
            // The assemblies were copied to this folder earlier in the write, so the scripts here
            // are the same ones the player will load.
            const std::string managed = (data / "Managed").string();
            SetConsolePrintHook(&DropConsolePrint);
            bool loaded = false;
            if (scripts != nullptr)
            {
                // The runtime's own notice of the profile it picked is the player's to print.
                std::fflush(nullptr);
                // The runtime prints straight to the process's streams, so the print hook alone
                // would not catch it. Both streams are pointed at the null device while it starts.
                const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
                int saved[2] = { -1, -1 };
                for (int stream : { STDOUT_FILENO, STDERR_FILENO })
                {
                    // The old streams are kept as copies. If the null device cannot be opened,
                    // nothing is redirected and the notices simply show.
                    saved[stream - STDOUT_FILENO] = quiet >= 0 ? dup(stream) : -1;
                    if (saved[stream - STDOUT_FILENO] >= 0)
                        dup2(quiet, stream);
                }
                loaded = InitializeScriptRuntime({ managed }, managed);
                // Flushed while still redirected, as text left in the buffers would otherwise
                // appear after the streams are put back.
                std::fflush(nullptr);
                for (int stream : { STDOUT_FILENO, STDERR_FILENO })
                {
                    if (saved[stream - STDOUT_FILENO] >= 0)
                    {
                        // Restores the stream and then lets go of the copy, so no descriptors are
                        // left over.
                        dup2(saved[stream - STDOUT_FILENO], stream);
                        close(saved[stream - STDOUT_FILENO]);
                    }
                }
                if (quiet >= 0)
                    close(quiet);
            }
            if (loaded)
            {
                // Set before the script manager wakes, since that is when it loads the assemblies
                // from below this folder.
                SetBaseFolder(data.string());
                scripts->AwakeAfterLoad(0);
                // Starting the runtime is not enough: the engine's assembly also has to have been
                // loaded, or no script class could be found.
                loaded = scripts->GetAssemblyImage(MonoManager::kEngineAssembly) != nullptr;
            }
            SetConsolePrintHook(nullptr);
            if (!loaded)
                std::fprintf(stderr, "The script runtime did not load the assemblies in %s: script behaviours are "
                                     "written without fields\n",
                    managed.c_str());
            return loaded;
        }

        // The data files are written in a child process that starts its own script runtime, leaving this one as
        // it was. The child's error comes back through a pipe.
        class WriterProcess
        {
        public:
            // False when no child could be started.
            bool Start(std::string& error)
            {
                // The pipe has to exist before the fork so that both processes hold it.
                if (pipe(m_Channel) != 0)
                {
                    error = std::string("cannot make a pipe: ") + std::strerror(errno);
                    return false;
                }
                // Whatever is still buffered would be copied into the child and could be printed
                // twice.
                std::fflush(nullptr);
                m_Child = fork();
                if (m_Child < 0)
                {
                    error = std::string("cannot start the writer process: ") + std::strerror(errno);
                    close(m_Channel[0]);
                    close(m_Channel[1]);
                    return false;
                }
                // Each side closes the end it does not use. For the parent this is more than
                // tidiness: while it held the writing end itself, its reading would not come to an
                // end.
                if (m_Child == 0)
                    close(m_Channel[0]);
                else
                    close(m_Channel[1]);
                return true;
            }
            // In the child the number is 0, and it is -1 before Start. Only the process that
            // forked sees a positive one.
            bool IsParent() const { return m_Child > 0; }

            // The parent's answer: the child's.
            bool Wait(const std::filesystem::path& data, std::string& error)
            {
                // Reads to the end of the pipe before waiting for the child. The other way round,
                // a child with more to say than the pipe holds would block while the parent waits
                // for it to end.
                std::string childError;
                char buffer[512];
                for (;;)
                {
                    const ssize_t part = read(m_Channel[0], buffer, sizeof(buffer));
                    // A signal that interrupts the call is no failure; it is made again.
                    if (part < 0 && errno == EINTR)
                        continue;
                    if (part <= 0)
                        break;
                    childError.append(buffer, size_t(part));
                }
                close(m_Channel[0]);
                int status = 0;
                pid_t waited;
                while ((waited = waitpid(m_Child, &status, 0)) < 0 && errno == EINTR)
                {
                }
                if (waited != m_Child)
                {
                    error = std::string("cannot wait for the writer process: ") + std::strerror(errno);
                    return false;
                }
                // An exit status of 0 is the only success; whatever text came through the pipe is
                // then not used.
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    return true;
                // A child that crashed cannot have explained itself fully, so the signal is
                // reported instead of its text.
                if (WIFSIGNALED(status))
                    error = "the writer process ended on signal " + std::to_string(WTERMSIG(status)) + " writing " +
                            data.string();
                else
                    error = childError.empty() ? "cannot write " + data.string() : childError;
                return false;
            }

            // In the child: sends the error and ends the process.
            [[noreturn]] void Finish(bool written, const std::string& error)
            {
                // The error is sent piece by piece, as one call may take only a part. If the
                // parent no longer listens the text is given up, and the exit status still tells
                // of the failure.
                for (size_t sent = 0; !written && sent < error.size();)
                {
                    const ssize_t part = write(m_Channel[1], error.data() + sent, error.size() - sent);
                    if (part <= 0)
                        break;
                    sent += size_t(part);
                }
                std::fflush(nullptr);
                // Ends at once, without running exit handlers or the destructors of static
                // objects, which this process copied from its parent. That is also why the buffers
                // are flushed by hand just before.
                _exit(written ? 0 : 1);
            }

        private:
            // The reading end and the writing end, in the order pipe gives them; -1 marks one that
            // is not open.
            int m_Channel[2] = { -1, -1 };
            pid_t m_Child = -1;
        };
    }

    // Turns one prefab text into a file of its own and names its prefabs in a resource manager
    // that is already in use. It succeeds as a whole or leaves no name behind. The file's objects
    // are taken down again when the builder goes at the end.
    bool WritePrefabTextFile(PersistentManager& manager, ResourceManager& resources, const std::string& text,
        const std::string& source, const std::string& path, std::vector<std::string>& named, std::string& error)
    {
        std::vector<PrefabDescription> descriptions;
        // Parsed as a whole first, so a fault in the last prefab stops the work before an object
        // is made.
        if (!ParsePrefabText(text, source, descriptions, error))
            return false;
        FileBuilder file(manager, path);
        // The lowered paths, exactly as the container keeps them, so that a failure can take out
        // just the names this call put in.
        std::vector<std::string> added;
        bool made = true;
        for (const PrefabDescription& description : descriptions)
        {
            for (const std::string& name : description.names)
            {
                // Once one prefab has failed the rest are not tried, so error keeps the first
                // reason.
                if (made && AddPrefab(file, manager, resources, description, name, source, error))
                    added.push_back(LowerPath(PrefabCategoryFolder(description.category) + name));
                else
                    made = false;
            }
        }
        if (made && file.Write(path, error))
        {
            // The caller learns the names only after the file is written, when they can really be
            // loaded.
            named.insert(named.end(), added.begin(), added.end());
            return true;
        }
        // Nothing of a failed text stays named.
        for (const std::string& name : added)
            resources.GetContainer().erase(name);
        return false;
    }

    // The empty name is the normal case and means the level the other options choose. Any other
    // name has to be one of the demo levels.
    bool IsKnownFirstLevel(const std::string& name)
    {
        return name.empty() || name == kSpriteSheetDemoLevel || name == kUIDemoLevel || name == kShadowDemoLevel ||
            name == kEffectDemoLevel || ScriptDemoClass(name) != nullptr;
    }

    const char* ScriptDemoClass(const std::string& level)
    {
        // Null means that the name is no script demo; WriteSampleDataFolder uses the answer both
        // as the test and as the class to start.
        for (const ScriptDemoLevel& demo : kScriptDemoLevels)
        {
            if (level == demo.level)
                return demo.scriptClass;
        }
        return nullptr;
    }

    namespace
    {
        // The fields of the options text, each with one member.
        struct OptionField
        {
            // One option of the text form. Of the three member pointers below exactly one is set,
            // and it gives the option's type.
            const char* name;
            std::string Options::*text;
            bool Options::*flag;
            int Options::*number;
        };
        // FormatOptions and ParseOptions both work from this table, so an entry added here is
        // written and read alike. An option missing here would be lost on its way to the tool.
        constexpr OptionField kOptionFields[] = { { "dataFolder", &Options::dataFolder, nullptr, nullptr },
            { "managedSource", &Options::managedSource, nullptr, nullptr },
            { "shaderSource", &Options::shaderSource, nullptr, nullptr },
            { "writeMainData", nullptr, &Options::writeMainData, nullptr },
            { "scriptClass", &Options::scriptClass, nullptr, nullptr },
            { "scriptAssembly", &Options::scriptAssembly, nullptr, nullptr },
            { "logConsole", nullptr, &Options::logConsole, nullptr },
            { "cameraScript", &Options::cameraScript, nullptr, nullptr },
            { "gpuSkinning", nullptr, &Options::gpuSkinning, nullptr },
            { "allowGLES3", nullptr, &Options::allowGLES3, nullptr },
            { "debugBuild", nullptr, &Options::debugBuild, nullptr },
            { "cameraRenderingPath", nullptr, nullptr, &Options::cameraRenderingPath },
            { "trustedRootFolder", &Options::trustedRootFolder, nullptr, nullptr },
            { "firstLevel", &Options::firstLevel, nullptr, nullptr },
            { "contentFolder", &Options::contentFolder, nullptr, nullptr },
            { "spritePictureFolder", &Options::spritePictureFolder, nullptr, nullptr },
            { "gameStartup", nullptr, &Options::gameStartup, nullptr },
            { "checkLayout", nullptr, &Options::checkLayout, nullptr } };
        // The two lists are not in the table, since their lines can occur any number of times.
        constexpr const char* kLevelField = "level";
        constexpr const char* kServiceSettingField = "serviceSetting";

        // Tabs separate the parts of a line and line breaks separate the options, so neither may
        // stand inside a value. A backslash is doubled so that the escapes can be told from real
        // text.
        std::string EscapeOptionText(const std::string& text)
        {
            std::string out;
            for (char c : text)
            {
                if (c == '\\')
                    out += "\\\\";
                else if (c == '\t')
                    out += "\\t";
                else if (c == '\n')
                    out += "\\n";
                else
                    out += c;
            }
            return out;
        }

        // The reverse of EscapeOptionText. It refuses what that function cannot have written: a
        // backslash at the very end or one before an unknown letter.
        bool UnescapeOptionText(const std::string& text, std::string& out)
        {
            out.clear();
            for (size_t i = 0; i < text.size(); ++i)
            {
                if (text[i] != '\\')
                {
                    out += text[i];
                    continue;
                }
                // Steps to the character behind the backslash.
                if (++i == text.size())
                    return false;
                if (text[i] == '\\')
                    out += '\\';
                else if (text[i] == 't')
                    out += '\t';
                else if (text[i] == 'n')
                    out += '\n';
                else
                    return false;
            }
            return true;
        }

        // The tool writes the folder in a process of its own, its notices passed on to this process's standard
        // error; its error output is the reason when it fails.
        bool WriteWithTool(const Options& options, std::string& error)
        {
            // Used when this process already has a script runtime, next to which the writing could
            // not start one of its own.
            const std::string tool = NerraBuild::Path("sampledata");
            if (tool.empty())
            {
                error = "cannot find the sample data tool to write " + options.dataFolder;
                return false;
            }
            // The whole text goes into the pipe before the tool starts, so this process never blocks on it nor
            // writes to a pipe whose reader has gone.
            const std::string text = FormatOptions(options);
            int input[2] = { -1, -1 };
            int output[2] = { -1, -1 };
            // Both pipes are marked to close when a program starts, so no other child of this
            // process inherits them. If only the second fails, the first is open and is closed in
            // the loop below; ends that were not made are still -1.
            if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            {
                error = std::string("cannot make a pipe: ") + std::strerror(errno);
                for (int end : { input[0], input[1], output[0], output[1] })
                    if (end >= 0)
                        close(end);
                return false;
            }
            // The text has to fit into the pipe as a whole, because nobody reads it yet. A longer
            // one is refused here and not allowed to block.
            const int capacity = fcntl(input[1], F_GETPIPE_SZ);
            bool sent = capacity > 0 && text.size() < size_t(capacity);
            for (size_t done = 0; sent && done < text.size();)
            {
                const ssize_t part = write(input[1], text.data() + done, text.size() - done);
                if (part < 0 && errno == EINTR)
                    continue;
                // Anything but progress counts as a failure, an interrupted call excepted.
                sent = part > 0;
                done += part > 0 ? size_t(part) : 0;
            }
            // Closed so that the tool finds the end of its input after the text.
            close(input[1]);
            if (!sent)
            {
                error = "cannot hand the options of " + options.dataFolder + " to the sample data tool";
                close(input[0]);
                close(output[0]);
                close(output[1]);
                return false;
            }
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child == 0)
            {
                // Only calls that are safe in the child of a process with threads, up to the tool's start.
                dup2(input[0], STDIN_FILENO);
                dup2(output[1], STDERR_FILENO);
                execl(tool.c_str(), tool.c_str(), kOptionsInputArgument, static_cast<char*>(nullptr));
                // Reached only when the tool could not be started. 127 is the status a shell uses
                // for that, and it shows up in the message below.
                _exit(127);
            }
            // The parent gives up its copies of the child's ends. If it kept the writing end of
            // the output, the loop below would wait for ever.
            close(input[0]);
            close(output[1]);
            if (child < 0)
            {
                error = std::string("cannot start the sample data tool: ") + std::strerror(errno);
                close(output[0]);
                return false;
            }
            std::string said;
            char buffer[512];
            // Reading ends when the tool and whatever it started have closed the stream, so the
            // tool is finished or about to be when it is waited for.
            for (;;)
            {
                const ssize_t part = read(output[0], buffer, sizeof(buffer));
                if (part < 0 && errno == EINTR)
                    continue;
                if (part <= 0)
                    break;
                said.append(buffer, size_t(part));
            }
            close(output[0]);
            int status = 0;
            pid_t waited;
            while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR)
            {
            }
            if (waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            {
                // The tool's notices were held back until now and are passed on in one piece.
                std::fputs(said.c_str(), stderr);
                return true;
            }
            // The error texts of this module have no line break at the end, so the tool's last
            // ones are cut off.
            while (!said.empty() && said.back() == '\n')
                said.pop_back();
            // From the most telling reason to the least: waiting failed, the tool explained
            // itself, it was ended by a signal, or it gave just a status.
            if (waited != child)
                error = std::string("cannot wait for the sample data tool: ") + std::strerror(errno);
            else if (!said.empty())
                error = said;
            else if (WIFSIGNALED(status))
                error = "the sample data tool ended on signal " + std::to_string(WTERMSIG(status)) + " writing " +
                    options.dataFolder;
            else
                error = "the sample data tool could not write " + options.dataFolder + " (status " +
                    std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
            return false;
        }
    }

    // One option a line, name and value with a tab between them, such as "debugBuild" and "1".
    // ParseOptions reads it back, so the two have to change together.
    std::string FormatOptions(const Options& options)
    {
        std::string text;
        for (const OptionField& field : kOptionFields)
        {
            text += field.name;
            text += '\t';
            // Follows the one pointer that is set; a number is what remains when neither of the
            // others is.
            if (field.text != nullptr)
                text += EscapeOptionText(options.*field.text);
            else if (field.flag != nullptr)
                text += options.*field.flag ? "1" : "0";
            else
                text += std::to_string(options.*field.number);
            text += '\n';
        }
        for (const std::string& level : options.levels)
            text += std::string(kLevelField) + '\t' + EscapeOptionText(level) + '\n';
        for (const auto& [key, value] : options.serviceSettings)
            text += std::string(kServiceSettingField) + '\t' + EscapeOptionText(key) + '\t' + EscapeOptionText(value) +
                '\n';
        return text;
    }

    // Reads the text of FormatOptions. The two lists are emptied first, while any other option
    // that has no line keeps the value the caller passed in. A line it does not understand is an
    // error and not skipped, so two versions that differ notice it.
    bool ParseOptions(const std::string& text, Options& options, std::string& error)
    {
        options.levels.clear();
        options.serviceSettings.clear();
        std::istringstream lines(text);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number)
        {
            std::vector<std::string> parts;
            for (size_t start = 0;;)
            {
                // Split at the tabs before the escapes are undone, so an escaped tab inside a
                // value does not divide it.
                const size_t tab = line.find('\t', start);
                std::string part;
                if (!UnescapeOptionText(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start),
                        part))
                {
                    error = "options line " + std::to_string(number) + ": a broken escape";
                    return false;
                }
                parts.push_back(part);
                if (tab == std::string::npos)
                    break;
                start = tab + 1;
            }
            const OptionField* field = nullptr;
            // An option of the table wins; the names of the two lists are looked at only when none
            // fits or the number of parts is wrong.
            for (const OptionField& candidate : kOptionFields)
                if (parts[0] == candidate.name)
                    field = &candidate;
            bool understood = false;
            if (field != nullptr && parts.size() == 2)
            {
                const std::string& value = parts[1];
                if (field->text != nullptr)
                {
                    options.*field->text = value;
                    understood = true;
                }
                else if (field->flag != nullptr)
                {
                    // Only the two values that FormatOptions writes are taken.
                    understood = value == "0" || value == "1";
                    if (understood)
                        options.*field->flag = value == "1";
                }
                else
                {
                    // Digits only and at most eight of them, so the largest is 99999999. That fits
                    // an int, and a sign is refused.
                    understood = !value.empty() && value.size() < 9 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
                    if (understood)
                        options.*field->number = std::atoi(value.c_str());
                }
            }
            else if (parts[0] == kLevelField && parts.size() == 2)
            {
                options.levels.push_back(parts[1]);
                understood = true;
            }
            else if (parts[0] == kServiceSettingField && parts.size() == 3)
            {
                // The third part is the value; key and value were escaped separately, so both may
                // hold tabs.
                options.serviceSettings.emplace_back(parts[1], parts[2]);
                understood = true;
            }
            if (!understood)
            {
                error = "options line " + std::to_string(number) + ": '" + line + "' is not an option";
                return false;
            }
        }
        return true;
    }

    // Writes the folder in two halves. The plain files are made in this process: assemblies,
    // configuration, settings, information file and movie. The serialized files are made in a
    // child, so that its engine objects and script runtime do not stay behind. False comes with
    // the reason in error, and files written up to then remain.
    bool WriteSampleDataFolder(const Options& options, std::string& error)
    {
        // A root domain means that a script runtime already runs here. A second one cannot be
        // started in this process or in a fork of it, so a separate program does the work.
        if (mono_get_root_domain() != nullptr)
            return WriteWithTool(options, error);
        s_ContentFolder = options.contentFolder;
        // Absolute: the engine's file calls do not take paths relative to the working folder.
        std::error_code absoluteCode;
        s_SpritePictureFolder = std::filesystem::absolute(options.spritePictureFolder.empty() ?
            NerraBuild::Path("build") + "/" + kSpriteFolder : options.spritePictureFolder, absoluteCode).string();
        // Checked before a folder is created, so a mistyped level leaves nothing behind.
        if (!IsKnownFirstLevel(options.firstLevel))
        {
            std::string known = std::string(kSpriteSheetDemoLevel) + ", " + kUIDemoLevel + ", " + kShadowDemoLevel +
                ", " + kEffectDemoLevel;
            for (const ScriptDemoLevel& demo : kScriptDemoLevels)
                known += std::string(", ") + demo.level;
            error = "unknown first level '" + options.firstLevel + "' (known: " + known + ")";
            return false;
        }
        namespace fs = std::filesystem;
        std::error_code code;
        // The engine's file layer takes whole paths: a folder given relative to the working folder is made whole.
        const fs::path data = fs::absolute(fs::path(options.dataFolder), code);
        // An empty folder name is refused by itself, as it would otherwise stand for the working
        // folder.
        if (code || options.dataFolder.empty())
        {
            error = "cannot find the folder " + options.dataFolder + (code ? ": " + code.message() : std::string());
            return false;
        }
        fs::create_directories(data / "Managed", code);
        if (code)
        {
            error = "cannot create " + (data / "Managed").string() + ": " + code.message();
            return false;
        }
        std::vector<fs::path> assemblies;
        // The fixed assemblies come from the managed source folder. An extra script assembly is
        // given by its own path and copied beside them.
        for (const char* assembly : kSampleAssemblies)
            assemblies.push_back(fs::path(options.managedSource) / assembly);
        if (!options.scriptAssembly.empty())
            assemblies.push_back(options.scriptAssembly);
        for (const fs::path& from : assemblies)
        {
            // Overwrites, so that an existing data folder can be written again; the copied names
            // are those the script manager lists.
            fs::copy_file(from, data / "Managed" / from.filename(), fs::copy_options::overwrite_existing, code);
            if (code)
            {
                error = "cannot copy " + from.string() + ": " + code.message();
                return false;
            }
        }
        // The root domain's configuration file travels with the engine's assemblies; a folder without one gets
        // an empty configuration.
        {
            // The runtime reads this file when it starts, so it must be in place before the child
            // does so.
            const fs::path config = data / "Managed" / kDomainConfigFileName;
            const fs::path from = fs::path(options.managedSource) / kDomainConfigFileName;
            if (fs::is_regular_file(from))
                fs::copy_file(from, config, fs::copy_options::overwrite_existing, code);
            else
            {
                std::ofstream out(config, std::ios::binary);
                out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<configuration>\n</configuration>\n";
                // Brings a failed stream into the same code as a failed copy, so one test handles
                // both.
                if (!out)
                    code = std::make_error_code(std::errc::io_error);
            }
            if (code)
            {
                error = "cannot write " + config.string() + ": " + code.message();
                return false;
            }
        }
        // Without main data the folder holds just the assemblies and their configuration, and no
        // child is started.
        if (!options.writeMainData)
            return true;
        {
            // One setting a line as key and value with an equals sign between them, plain text
            // that can be edited after the write.
            std::ofstream settings(data / kServiceSettingsFile, std::ios::binary);
            settings << "# The game's outside services: an empty value leaves that service off.\n";
            for (const auto& [key, value] : options.serviceSettings)
                settings << key << "=" << value << "\n";
            if (!settings)
            {
                error = "cannot write " + (data / kServiceSettingsFile).string();
                return false;
            }
        }

        {
            // The main bundle's information file, beside the data folder.
            const fs::path info = (data / "..").lexically_normal() / "Info.plist";
            std::ofstream out(info, std::ios::binary);
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                << "\t<key>CFBundleVersion</key>\n\t<string>" << kSampleBundleVersion << "</string>\n"
                << "</dict>\n</plist>\n";
            if (!out)
            {
                error = "cannot write " + info.string();
                return false;
            }
        }

        {
            // The intro movie the game's scripts play: the one this tool encoded into the build folder, or
            // encoded here when there is none.
            fs::create_directories(data / "Raw", code);
            const fs::path movie = data / "Raw" / IntroMovie::kIntroMovieFile;
            const fs::path built = fs::path(NerraBuild::Path("build")) / "Movies" / IntroMovie::kIntroMovieFile;
            std::error_code copied;
            // An error in copied stands for no usable movie, whether the build folder has none or
            // the copy failed. Either way the movie is encoded below.
            if (!code && fs::is_regular_file(built, copied))
                fs::copy_file(built, movie, fs::copy_options::overwrite_existing, copied);
            else
                copied = std::make_error_code(std::errc::no_such_file_or_directory);
            // A folder that could not be made is final. A missing copy is not, as encoding gets
            // its chance first, and only its failure ends the write.
            if (code || (copied && !IntroMovie::WriteIntroMovie(movie.string(), error)))
            {
                error = "cannot write " + movie.string() + ": " + (code ? code.message() : error);
                return false;
            }
        }

        WriterProcess process;
        if (!process.Start(error))
            return false;
        // The parent stops here and takes over the child's result. Everything below runs in the
        // child alone.
        if (process.IsParent())
            return process.Wait(data, error);
        // The classes have to be registered before the first object is made.
        PrepareObjectModel();
        std::vector<LaidOutPrefab> laidOut;
        // The list is a local of the child and lives until it ends; a null pointer means that the
        // prefabs are not recorded.
        s_LaidOutPrefabs = options.checkLayout ? &laidOut : nullptr;
        // The child ends with the files written: its objects and managers go with it.
        PathNamePersistentManager* manager = new PathNamePersistentManager(2);
        bool written;
        {
            // The names are the identities under which the files refer to each other, not the
            // paths they are written to. The built-in file, for one, is known with a folder in
            // front and written without it.
            FileBuilder shared(*manager, "sharedassets0.assets");
            FileBuilder main(*manager, "mainData");
            FileBuilder resources(*manager, "Library/nerra default resources");
            FileBuilder texts(*manager, kLanguageTextFile);
            // First of all, because the script manager it makes is needed to load the assemblies,
            // and the resource manager to name whatever is made later.
            ScriptMapper* mapper = AddGlobalManagers(main, options);
            GraphicsSettings* graphics = nullptr;
            ResourceManager* resourceManager = nullptr;
            MonoManager* scripts = nullptr;
            Shader* lit = nullptr;
            // Picks out the managers that the steps below fill. Each may be missing, and each use
            // either tests for that or can do without.
            for (Object* object : main.GetObjects())
            {
                if (object->GetClassID() == ClassID::GraphicsSettings)
                    graphics = static_cast<GraphicsSettings*>(object);
                if (object->GetClassID() == ClassID::ResourceManager)
                    resourceManager = static_cast<ResourceManager*>(object);
                if (object->GetClassID() == ClassID::MonoManager)
                    scripts = static_cast<MonoManager*>(object);
            }
            // The behaviours made from here on find their classes through the data's script manager.
            LoadScriptAssemblies(scripts, fs::absolute(data));
            const bool sheetDemo = options.firstLevel == kSpriteSheetDemoLevel;
            const bool uiDemo = options.firstLevel == kUIDemoLevel;
            const bool shadowDemo = options.firstLevel == kShadowDemoLevel;
            const bool effectDemo = options.firstLevel == kEffectDemoLevel;
            const char* scriptDemo = ScriptDemoClass(options.firstLevel);
            // One of five kinds of demo. The sample's own objects are made only when neither a
            // demo nor the game's start is asked for.
            const bool demo = sheetDemo || uiDemo || shadowDemo || effectDemo || scriptDemo != nullptr;
            if (!demo && !options.gameStartup)
                AddLevelObjects(main, options);
            AddBuiltinMeshes(resources);
            AddSharedAssets(shared);
            // The main file's Diffuse shader serves the stage's renderer and is the first one
            // entered in the name map.
            Shader* diffuse = MakeShader(main, options, "Diffuse.shader", 0, error);
            Shader* uiTinted = nullptr;
            Shader* burstFade = nullptr;
            // From here on each step is tied to the ones before it. After a failure nothing more
            // is made, and error keeps the first reason.
            written = diffuse != nullptr &&
                MakeShader(resources, options, "Internal-ErrorShader.shader", kErrorShaderLocal, error) != nullptr;
            written = written && MakeShader(resources, options, "Internal-GUITexture.shader", kGUITextureShaderLocal,
                                              error) != nullptr;
            written = written && MakeShader(resources, options, "Internal-GUITextureClip.shader", kGUIClipShaderLocal,
                                              error) != nullptr;
            written = written && MakeShader(resources, options, "Internal-GUITextureClipText.shader",
                                              kGUIClipTextShaderLocal, error) != nullptr;
            written = written && MakeShader(resources, options, "Internal-GUITextureBlit.shader", kGUIBlitShaderLocal,
                                              error) != nullptr;
            written = written && AddBuiltinFont(resources, options, error) && AddBuiltinSkin(resources, error);
            if (written && AddSoftDisc(resources) == nullptr)
            {
                error = "cannot make the soft disc texture";
                written = false;
            }
            written = written && AddSpriteMaterial(resources, options, error);
            // Exactly one kind of level is built. Each of the builders also hands out the lit
            // shader, which the resources below depend on.
            if (sheetDemo)
                written = written && AddSpriteSheetDemo(main, options, error, lit);
            else if (uiDemo)
                written = written && AddStartupLevel(main, options, error, lit, "UIDemoStartup", kUIDemoScriptClass);
            else if (shadowDemo)
                written = written &&
                    AddStartupLevel(main, options, error, lit, "ShadowDemoStartup", kShadowDemoScriptClass);
            else if (effectDemo)
                written = written &&
                    AddStartupLevel(main, options, error, lit, "EffectDemoStartup", kEffectDemoScriptClass);
            else if (scriptDemo != nullptr)
                written = written &&
                    AddStartupLevel(main, options, error, lit, (options.firstLevel + "Startup").c_str(), scriptDemo);
            else if (options.gameStartup)
                written = written && AddGameStartupLevel(main, options, error, lit);
            else
                written = written && AddSampleSprite(main, *manager, error) && AddWalker(main, error) &&
                    AddSampleScene(main, options, error, lit);
            // The name map names the shaders that scripts can find.
            if (written && mapper != nullptr)
                mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(diffuse), "Diffuse");
            // These shaders are for the script demos alone; any other level leaves the loop at its
            // first turn.
            for (const DemoShader& named : kDemoShaders)
            {
                if (!written || scriptDemo == nullptr)
                    break;
                Shader* shader = MakeShaderFrom(main, NerraBuild::SourcePath("Tools/SampleData"), named.source, 0, error);
                written = shader != nullptr;
                if (shader != nullptr && mapper != nullptr)
                    mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), named.name);
            }
            // The built-in shaders the engine looks up by name: named in the map and always included.
            if (written)
            {
                // Source, name and fixed local of each shader the engine asks for itself. The
                // locals must not meet those of the other objects in the built-in resource file.
                const struct
                {
                    const char* source;
                    const char* name;
                    int local;
                } builtins[] = {
                    { "Camera-DepthTexture.shader", "Hidden/Camera-DepthTexture", kDepthTextureShaderLocal },
                    { "Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture", kDepthNormalsShaderLocal },
                    { "Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals",
                        kCombineDepthNormalsShaderLocal },
                    { "Internal-BlitCopy.shader", "Hidden/BlitCopy", kBlitCopyShaderLocal },
                    { "Internal-Flare.shader", "Hidden/Internal-Flare", kFlareShaderLocal },
                    { "Internal-Halo.shader", "Hidden/Internal-Halo", kHaloShaderLocal },
                    { "Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting", kPrePassLightingShaderLocal },
                    { "Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows",
                        kPrePassCollectShadowsShaderLocal },
                    { "Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur", kShadowBlurShaderLocal },
                    { "Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated", kShadowBlurRotatedShaderLocal },
                    { "UI-Default.shader", "UI/Default", kUIShaderLocal },
                    { "TerrainSplatmap-FirstPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
                        kTerrainFirstPassShaderLocal },
                    { "TerrainSplatmap-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass",
                        kTerrainAddPassShaderLocal },
                    { "TerrainDetails-BillboardWavingDoublePass.shader",
                        "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", kTerrainDetailBillboardShaderLocal },
                    { "TerrainDetails-Vertexlit.shader", "Hidden/TerrainEngine/Details/Vertexlit",
                        kTerrainDetailVertexLitShaderLocal },
                    { "TerrainDetails-WavingDoublePass.shader", "Hidden/TerrainEngine/Details/WavingDoublePass",
                        kTerrainDetailWavingShaderLocal },
                    { "Tree-Flat.shader", "Nature/Tree Flat", kTreeShaderLocal },
                    { "Tree-ImposterRender.shader", "Hidden/Nature/Tree Imposter Render", kTreeImposterShaderLocal },
                    { "TerrainEngine-BillboardTree.shader", "Hidden/TerrainEngine/BillboardTree",
                        kBillboardTreeShaderLocal },
                    { "Fighter-Highlight.shader", "Hidden/FighterHighlight", kFighterHighlightShaderLocal },
                };
                Shader* treeShader = nullptr;
                Shader* treeImposterShader = nullptr;
                for (const auto& builtin : builtins)
                {
                    Shader* shader = MakeShader(resources, options, builtin.source, builtin.local, error);
                    written = written && shader != nullptr;
                    // Leaves the loop with written already false, so the remaining shaders are not
                    // tried.
                    if (shader == nullptr)
                        break;
                    // The two tree shaders are remembered by their numbers, since they have to be
                    // joined once both exist.
                    if (builtin.local == kTreeShaderLocal)
                        treeShader = shader;
                    if (builtin.local == kTreeImposterShaderLocal)
                        treeImposterShader = shader;
                    if (mapper != nullptr)
                        mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), builtin.name);
                    // Being in this list keeps a shader in the player although no object of a
                    // level refers to it.
                    if (graphics != nullptr)
                        graphics->GetAlwaysIncludedShaders().push_back(PPtr<Shader>(shader));
                }
                // Built as a player build bakes it: the dependency travels with the shader.
                if (written && treeShader != nullptr && treeImposterShader != nullptr)
                {
                    treeShader->GetDependencies().push_back(PPtr<Shader>(treeImposterShader));
                    treeShader->SetBaked(true);
                    // Here and not with the rest of the scene, because the trees' materials need
                    // this shader. The terrain they stand on was made earlier; a level without one
                    // gets no trees.
                    AddSampleTrees(main, *treeShader);
                }
            }
            // The image effects' shaders and the first-pass camera effects', which scripts find by name.
            if (written)
            {
                // The two source folders, so that the long table below names each with one word.
                const char* const kImageEffects = "Scripts/ImageEffects/Shaders";
                const char* const kCameraEffects = "Scripts/FirstPass/CameraEffects/Shaders";
                const struct
                {
                    const char* folder;
                    const char* source;
                    const char* name;
                } effects[] = {
                    { kImageEffects, "TextureOverlay.shader", "Hidden/TextureOverlay" },
                    { kImageEffects, "DepthPass.shader", "Hidden/DepthPass" },
                    { kImageEffects, "DepthNormalsFilter.shader", "Hidden/DepthNormalsFilter" },
                    { kImageEffects, "AspectOffset.shader", "Hidden/AspectOffset" },
                    { kImageEffects, "FrustumFog.shader", "Hidden/FrustumFog" },
                    { kImageEffects, "OcclusionShading.shader", "Hidden/OcclusionShading" },
                    { kImageEffects, "VelocityBlur.shader", "Hidden/VelocityBlur" },
                    { kImageEffects, "VelocityBlurHighEnd.shader", "Hidden/VelocityBlurHighEnd" },
                    { kImageEffects, "VelocityBlurExclusion.shader", "Hidden/VelocityBlurExclusion" },
                    { kImageEffects, "LightShafts.shader", "Hidden/LightShafts" },
                    { kImageEffects, "LightShaftsBorder.shader", "Hidden/LightShaftsBorder" },
                    { kImageEffects, "GlowBright.shader", "Hidden/GlowBright" },
                    { kImageEffects, "GlowBlur.shader", "Hidden/GlowBlur" },
                    { kImageEffects, "GlowFlare.shader", "Hidden/GlowFlare" },
                    { kImageEffects, "GlowBlend.shader", "Hidden/GlowBlend" },
                    { kImageEffects, "GlowSeparableBlur.shader", "Hidden/GlowSeparableBlur" },
                    { kImageEffects, "GlowAdd.shader", "Hidden/GlowAdd" },
                    { kImageEffects, "GlowBrightMasked.shader", "Hidden/GlowBrightMasked" },
                    { kImageEffects, "GlowVignette.shader", "Hidden/GlowVignette" },
                    { kImageEffects, "ScatterDepthOfField.shader", "Hidden/ScatterDepthOfField" },
                    { kImageEffects, "ScatterBokeh.shader", "Hidden/ScatterBokeh" },
                    { kImageEffects, "LayeredDepthOfField.shader", "Hidden/LayeredDepthOfField" },
                    { kImageEffects, "LayeredDefocus.shader", "Hidden/LayeredDefocus" },
                    { kImageEffects, "LayeredBokeh.shader", "Hidden/LayeredBokeh" },
                    { kImageEffects, "ToneMapping.shader", "Hidden/ToneMapping" },
                    { kImageEffects, "LookupGrade.shader", "Hidden/LookupGrade" },
                    { kImageEffects, "LookupGradeBlend.shader", "Hidden/LookupGradeBlend" },
                    { kImageEffects, "LookupGradeMasked.shader", "Hidden/LookupGradeMasked" },
                    { kImageEffects, "LookupGradeMaskedBlend.shader", "Hidden/LookupGradeMaskedBlend" },
                    { kImageEffects, "CurveGradeSimple.shader", "Hidden/CurveGradeSimple" },
                    { kImageEffects, "CurveGradeDepth.shader", "Hidden/CurveGradeDepth" },
                    { kImageEffects, "CurveGradeSelective.shader", "Hidden/CurveGradeSelective" },
                    { kImageEffects, "VolumeLookup.shader", "Hidden/VolumeLookup" },
                    { kCameraEffects, "ColorRamp.shader", "Hidden/ColorRamp" },
                    { kCameraEffects, "RampGrayscale.shader", "Hidden/RampGrayscale" },
                    { kCameraEffects, "SwirlDistortion.shader", "Hidden/SwirlDistortion" },
                    { kCameraEffects, "SpiralDistortion.shader", "Hidden/SpiralDistortion" },
                    { kCameraEffects, "ConeBlur.shader", "Hidden/ConeBlur" },
                    { kCameraEffects, "AccumulationBlur.shader", "Hidden/AccumulationBlur" },
                    { kCameraEffects, "FilmGrainRGB.shader", "Hidden/FilmGrainRGB" },
                    { kCameraEffects, "FilmGrainYUV.shader", "Hidden/FilmGrainYUV" },
                    { kCameraEffects, "ContrastLuminance.shader", "Hidden/ContrastLuminance" },
                    { kCameraEffects, "ContrastReduce.shader", "Hidden/ContrastReduce" },
                    { kCameraEffects, "ContrastAdapt.shader", "Hidden/ContrastAdapt" },
                    { kCameraEffects, "ContrastApply.shader", "Hidden/ContrastApply" },
                    { kCameraEffects, "GlowOverlayShrink.shader", "Hidden/GlowOverlayShrink" },
                    { kCameraEffects, "GlowOverlayCone.shader", "Hidden/GlowOverlayCone" },
                    { kCameraEffects, "GlowOverlayBlend.shader", "Hidden/GlowOverlayBlend" },
                    { kCameraEffects, "ScreenSpaceOcclusion.shader", "Hidden/ScreenSpaceOcclusion" },
                    { kImageEffects, "VignetteMask.shader", "Hidden/VignetteMask" },
                    { kImageEffects, "VignetteComposite.shader", "Hidden/VignetteComposite" },
                    { kImageEffects, "EdgeSmoothing0.shader", "Hidden/EdgeSmoothing0" },
                    { kImageEffects, "EdgeSmoothing1.shader", "Hidden/EdgeSmoothing1" },
                    { kImageEffects, "EdgeSmoothing2.shader", "Hidden/EdgeSmoothing2" },
                    { kImageEffects, "EdgeSmoothing3.shader", "Hidden/EdgeSmoothing3" },
                    { kImageEffects, "EdgeSmoothing4.shader", "Hidden/EdgeSmoothing4" },
                    { kImageEffects, "EdgeSmoothing5.shader", "Hidden/EdgeSmoothing5" },
                    { kImageEffects, "EdgeSmoothing6.shader", "Hidden/EdgeSmoothing6" },
                    { kImageEffects, "ScaledBlur.shader", "Hidden/ScaledBlur" },
                    { kImageEffects, "DownsampledBlur.shader", "Hidden/DownsampledBlur" },
                    { kImageEffects, "MaskedBlurPrepass.shader", "Hidden/MaskedBlurPrepass" },
                    { kImageEffects, "MaskedBlurBlend.shader", "Hidden/MaskedBlurBlend" },
                    { kImageEffects, "QuarterBlurBlend.shader", "Hidden/QuarterBlurBlend" },
                    { kImageEffects, "NoiseGrain.shader", "Hidden/NoiseGrain" },
                    { kImageEffects, "NoiseGrainAdvanced.shader", "Hidden/NoiseGrainAdvanced" },
                };
                // These shaders go into the main file at numbers of their own and are reached by
                // name. One missing source fails the whole write.
                for (const auto& effect : effects)
                {
                    Shader* shader = MakeShaderFrom(main, NerraBuild::SourcePath(effect.folder), effect.source, 0, error);
                    written = shader != nullptr;
                    if (shader == nullptr)
                        break;
                    if (mapper != nullptr)
                        mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), effect.name);
                }
                // The menus' shaders: the four-circle effect and the celebration particles' fade.
                const struct
                {
                    const char* source;
                    const char* name;
                } menuShaders[] = {
                    { "CircleMask.shader", "Hidden/CircleMask" },
                    { "ParticleBurstFade.shader", "Particles/Burst Fade" },
                };
                for (const auto& menu : menuShaders)
                {
                    if (!written)
                        break;
                    Shader* shader = MakeShaderFrom(main, NerraBuild::SourcePath("Scripts/Menus/Shaders"), menu.source, 0, error);
                    written = shader != nullptr;
                    // Kept for AddBurstFadeMaterial, which builds the content's particle and trail
                    // materials on it.
                    if (std::strcmp(menu.name, "Particles/Burst Fade") == 0)
                        burstFade = shader;
                    if (shader != nullptr && mapper != nullptr)
                        mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), menu.name);
                }
                // The UI toolkit's widget shaders (tinted, premultiplied-alpha, packed-font) and their clipping variants,
                // and those of the built-in dynamic font's text shader.
                const struct
                {
                    const char* source;
                    const char* name;
                } uiShaders[] = {
                    { "UIToolkitTinted.shader", "UI/Toolkit Tinted" },
                    { "UIToolkitTinted1.shader", "Hidden/UI/Toolkit Tinted 1" },
                    { "UIToolkitTinted2.shader", "Hidden/UI/Toolkit Tinted 2" },
                    { "UIToolkitTinted3.shader", "Hidden/UI/Toolkit Tinted 3" },
                    { "UIToolkitTintedMask.shader", "Hidden/UI/Toolkit Tinted (Mask)" },
                    { "UIToolkitTintedOffsetClip.shader", "UI/Toolkit Tinted (Offset Clip)" },
                    { "UIToolkitPremultiplied.shader", "UI/Toolkit Premultiplied" },
                    { "UIToolkitPremultiplied1.shader", "Hidden/UI/Toolkit Premultiplied 1" },
                    { "UIToolkitPremultiplied2.shader", "Hidden/UI/Toolkit Premultiplied 2" },
                    { "UIToolkitPremultiplied3.shader", "Hidden/UI/Toolkit Premultiplied 3" },
                    { "UIToolkitPremultipliedMask.shader", "Hidden/UI/Toolkit Premultiplied (Mask)" },
                    { "UIToolkitPremultipliedOffsetClip.shader", "UI/Toolkit Premultiplied (Offset Clip)" },
                    { "UIToolkitPackedFont.shader", "UI/Toolkit Packed Font" },
                    { "UIToolkitPackedFont1.shader", "Hidden/UI/Toolkit Packed Font 1" },
                    { "UIToolkitPackedFont2.shader", "Hidden/UI/Toolkit Packed Font 2" },
                    { "UIToolkitPackedFont3.shader", "Hidden/UI/Toolkit Packed Font 3" },
                    { "UIToolkitPackedFontMask.shader", "Hidden/UI/Toolkit Packed Font (Mask)" },
                    { "UIToolkitPackedFontOffsetClip.shader", "UI/Toolkit Packed Font (Offset Clip)" },
                    { "UIToolkitFont1.shader", "Hidden/Font 1" },
                    { "UIToolkitFont2.shader", "Hidden/Font 2" },
                    { "UIToolkitFont3.shader", "Hidden/Font 3" },
                };
                // The same pattern as above; the plain tinted shader is kept for the flat sprites
                // and the menus' atlas.
                for (const auto& ui : uiShaders)
                {
                    if (!written)
                        break;
                    Shader* shader = MakeShaderFrom(main, NerraBuild::SourcePath("Scripts/UI/Shaders"), ui.source, 0, error);
                    written = shader != nullptr;
                    if (std::strcmp(ui.name, "UI/Toolkit Tinted") == 0)
                        uiTinted = shader;
                    if (shader != nullptr && mapper != nullptr)
                        mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), ui.name);
                }
            }
            // The projected shadows' caster and receiver shaders; the receivers' found by name, the casters'
            // through their material among the resources.
            Shader* shadowCaster = nullptr;
            if (written)
            {
                const std::string folder = NerraBuild::SourcePath("Scripts/Social/Shadows/Shaders");
                shadowCaster = MakeShaderFrom(main, folder, "BlobCaster.shader", 0, error);
                // The second shader is tried only if the first was made, so a null receiver stands
                // for either failure.
                Shader* receiver = shadowCaster ? MakeShaderFrom(main, folder, "BlobReceiver.shader", 0, error) : nullptr;
                written = receiver != nullptr;
                if (written && mapper != nullptr)
                {
                    mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shadowCaster), "Shadows/BlobCaster");
                    mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(receiver), "Shadows/BlobReceiver");
                }
            }
            // The fighters' contact shadow, through its material among the resources.
            Shader* contactShadow = nullptr;
            if (written)
            {
                contactShadow = MakeShaderFrom(main, NerraBuild::SourcePath("Scripts/GameContent/Shaders"),
                    "BlobShadow.shader", 0, error);
                written = contactShadow != nullptr;
                if (written && mapper != nullptr)
                    mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(contactShadow), "Game/BlobShadow");
            }
            // Waits until now because it needs the Diffuse shader; it finds the stage by name and
            // does nothing in a level without one.
            if (written)
                AddStageRenderer(main, *manager, *diffuse);
            if (written && resourceManager != nullptr)
            {
                // The materials and the shape go into the text file with the rest of the
                // resources, while their shaders are in the main file. The references between the
                // two are resolved by file name and local.
                auto* casterMaterial = static_cast<Nerra::Material*>(texts.Make(ClassID::Material));
                casterMaterial->SetName("CasterMaterial");
                casterMaterial->SetShader(shadowCaster);
                AddResource(*resourceManager, "Shadows/CasterMaterial", *casterMaterial);
                // Named before the prefabs are made, as the "shadowshape" component looks it up by
                // path.
                Mesh& shape = MakeShadowDemoShape(texts);
                AddResource(*resourceManager, kShadowShapeResource, shape);
                // The demo's script asks for the shape under a second path; both entries lead to
                // the same mesh.
                if (shadowDemo)
                    AddResource(*resourceManager, kShadowDemoShapeResource, shape);
                auto* contactMaterial = static_cast<Nerra::Material*>(texts.Make(ClassID::Material));
                contactMaterial->SetName("BlobShadowMaterial");
                contactMaterial->SetShader(contactShadow);
                AddResource(*resourceManager, "Shadows/BlobShadowMaterial", *contactMaterial);
            }
            // The order is that of the lookups by path: materials, atlas, font and sounds are
            // named first, then the prefabs that use them. The layout check follows when all the
            // prefabs stand. Since these calls are chained, the first that fails skips the rest,
            // the writing of the file included.
            if (written && resourceManager != nullptr)
                written = AddGameResources(texts, *lit, *resourceManager, error) &&
                    AddFlatSpriteMaterial(texts, uiTinted, *resourceManager, error) &&
                    AddMenuAtlas(texts, uiTinted, *manager, *resourceManager, error) &&
                    AddBuiltinFontResource(resources, *resourceManager, error) &&
                    AddBurstFadeMaterial(texts, burstFade, *resourceManager, error) &&
                    AddSounds(texts, *manager, *resourceManager, error) &&
                    AddGamePrefabs(texts, *manager, *resourceManager, options.debugBuild, error) &&
                    (!options.checkLayout || CheckWrittenLayouts(error)) &&
                    AddLanguageTexts(texts, *resourceManager, error) &&
                    AddToolkitTable(texts, *resourceManager, error) &&
                    AddTrustedRoots(texts, *resourceManager, options, error) &&
                    texts.Write((data / kLanguageTextFile).string(), error);
            // Written only now, because the resource manager, the name map and the graphics
            // settings lie in the main file and were still being filled. The two other files have
            // been complete for longer.
            written = written && shared.Write((data / "sharedassets0.assets").string(), error) &&
                main.Write((data / "mainData").string(), error) &&
                resources.Write((data / "nerra default resources").string(), error);
            // The stage scenes after the further levels, each a level file of its own.
            std::vector<PrefabDescription> stages;
            std::vector<std::string> wheres;
            // Read a second time, now with the faults reported. Without a resource manager the
            // scenes cannot be built, and that ends as a failure.
            written = written && resourceManager != nullptr && ReadStageScenes(stages, wheres, error);
            for (size_t i = 0; written && i < stages.size(); ++i)
            {
                // Counts on from the further levels: with two of them the first stage scene is
                // level2, which is its place in the build settings' list too.
                const std::string file = "level" + std::to_string(options.levels.size() + i);
                FileBuilder level(*manager, file);
                // A scene goes through the same function as a prefab, but keeps its objects' own
                // names and is not entered in the resource manager.
                written = AddPrefab(level, *manager, *resourceManager, stages[i], stages[i].names[0], wheres[i],
                              error) &&
                    level.Write((data / file).string(), error);
            }
        }
        for (size_t i = 0; written && i < options.levels.size(); ++i)
        {
            // The further levels get the numbers from 0 up, below those of the stage scenes.
            const std::string file = "level" + std::to_string(i);
            FileBuilder level(*manager, file);
            // Each holds a single object named after the level, enough to tell which one was
            // loaded.
            level.MakeGameObject(options.levels[i].c_str(), nullptr);
            written = level.Write((data / file).string(), error);
        }
        // Ends the child: the result goes to the parent through the pipe and the exit status, and
        // control does not come back here.
        process.Finish(written, error);
    }
}
