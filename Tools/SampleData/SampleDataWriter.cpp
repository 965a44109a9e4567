#include "Tools/SampleData/SampleDataWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleData/PrimitiveMeshes.h"

namespace SampleData
{
    namespace
    {
        // Every global manager whose class can be made, in slot order.
        std::string ScriptAssemblyName(const Options& options)
        {
            return options.scriptAssembly.empty() ? "Assembly-CSharp.dll"
                                                  : std::filesystem::path(options.scriptAssembly).filename().string();
        }

        // Answers the name map among them.
        ScriptMapper* AddGlobalManagers(FileBuilder& file, const Options& options)
        {
            ScriptMapper* mapper = nullptr;
            for (int slot = 0; slot <= ManagerContext::kLastGlobalManagerSlot; ++slot)
            {
                const int classID = GetManagerContext().classIDs[slot];
                if (classID == -1)
                    continue;
                const ClassRecord* record = Object::FindClassRecord(classID);
                if (record == nullptr || record->factory == nullptr || record->isAbstract)
                    continue;
                Object* manager = file.Make(classID);
                if (manager == nullptr)
                    continue;
                manager->SetName(Object::ClassIDToName(classID));
                if (classID == ClassID::BuildSettings)
                {
                    std::vector<std::string>& levels = static_cast<BuildSettings*>(manager)->levels;
                    levels = { "Assets/Sample.nerra" };
                    for (const std::string& level : options.levels)
                        levels.push_back("Assets/" + level + ".nerra");
                }
                if (classID == ClassID::ScriptMapper)
                    mapper = static_cast<ScriptMapper*>(manager);
                if (classID == ClassID::MonoManager)
                {
                    std::vector<std::string>& names = static_cast<MonoManager*>(manager)->GetAssemblyNames();
                    names = { "NerraEngine.dll", "", "Assembly-CSharp.dll" };
                    if (!options.scriptAssembly.empty())
                        names.push_back(ScriptAssemblyName(options));
                }
            }
            return mapper;
        }

        // A shader object holding the text of a built-in shader source (parsed when the player loads it).
        Shader* MakeShader(FileBuilder& file, const Options& options, const char* source, int local,
                           std::string& error)
        {
            const std::string folder = options.shaderSource.empty() ? NERRA_BUILTIN_SHADER_DIR : options.shaderSource;
            const std::string path = (std::filesystem::path(folder) / source).string();
            std::ifstream in(path, std::ios::binary);
            if (!in)
            {
                error = "cannot read " + path;
                return nullptr;
            }
            std::ostringstream text;
            text << in.rdbuf();
            Shader* shader = static_cast<Shader*>(file.Make(ClassID::Shader, local));
            shader->SetName(source);
            shader->SetScript(text.str());
            return shader;
        }

        // The primitive meshes of the built-in resource file.
        void AddBuiltinMeshes(FileBuilder& file)
        {
            for (const BuiltinMeshRecord& record : kBuiltinMeshes)
            {
                Mesh* mesh = static_cast<Mesh*>(file.Make(ClassID::Mesh, record.local));
                mesh->SetName(record.name);
                FillMesh(*mesh, record.make());
            }
        }

        // The shared assets of level 0: the preload list, then a mesh stored at compression level 2.
        void AddSharedAssets(FileBuilder& file)
        {
            PreloadData* preload = static_cast<PreloadData*>(file.Make(ClassID::PreloadData, kPreloadDataLocal));
            Mesh* mesh = static_cast<Mesh*>(file.Make(ClassID::Mesh, kSampleMeshLocal));
            mesh->SetName(kSampleMeshName);
            FillMesh(*mesh, MakeSphereGeometry());
            mesh->SetMeshCompression(2);
            preload->m_Assets.push_back(PPtr<Object>(mesh));
        }

        // The stage shows the shared sample mesh with a material of the Diffuse shader.
        void AddStageRenderer(FileBuilder& file, PersistentManager& manager, Shader& diffuse)
        {
            Nerra::GameObject* stage = nullptr;
            for (Object* object : file.GetObjects())
            {
                Nerra::GameObject* gameObject = dynamic_cast<Nerra::GameObject*>(object);
                if (gameObject != nullptr && std::string(gameObject->GetName()) == "Stage")
                    stage = gameObject;
            }
            if (stage == nullptr)
                return;
            Nerra::Material* material = static_cast<Nerra::Material*>(file.Make(ClassID::Material));
            material->SetName("Diffuse");
            material->SetShader(&diffuse);
            MeshFilter* filter = static_cast<MeshFilter*>(file.Make(ClassID::MeshFilter));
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
            Shader* shader = MakeShader(resources, options, "Sprites-Default.shader", kSpriteShaderLocal, error);
            if (shader == nullptr)
                return false;
            auto* material = static_cast<Nerra::Material*>(resources.Make(ClassID::Material, kSpriteMaterialLocal));
            material->SetName("Sprites-Default.mat");
            material->SetShader(shader);
            return true;
        }

        // The sample picture decoded into a readable texture, a sprite over its opaque square (texels 2 to
        // 13 at 8 pixels a unit, pivot in the middle) and a game object showing it with the default sprite
        // material.
        bool AddSampleSprite(FileBuilder& file, PersistentManager& manager, std::string& error)
        {
            const std::string path =
                (std::filesystem::path(NERRA_SAMPLE_DATA_SOURCE_DIR) / kSampleSpritePicture).string();
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto* texture = static_cast<Texture2D*>(file.Make(ClassID::Texture2D));
            if (bytes.empty() || !LoadPNGIntoTexture(*texture, bytes.data(), bytes.size()))
            {
                error = "cannot decode " + path;
                return false;
            }
            texture->SetName("SampleSprite");
            texture->SetIsReadable(true);
            texture->SetFilterMode(0);
            texture->SetWrapMode(1);

            auto* sprite = static_cast<Sprite*>(file.Make(ClassID::Sprite));
            sprite->SetName("SampleSprite");
            sprite->SetRect(Rectf(0, 0, 16, 16));
            sprite->SetPixelsToUnits(8.0f);
            SpriteRenderData& data = sprite->GetRenderData();
            data.texture = PPtr<Texture2D>(texture);
            for (int corner = 0; corner < 4; ++corner)
            {
                SpriteVertex vertex;
                vertex.pos = Vector3f(corner & 1 ? 0.75f : -0.75f, corner & 2 ? 0.75f : -0.75f, 0.0f);
                data.vertices.push_back(vertex);
            }
            for (int index : {0, 1, 3, 0, 3, 2})
                data.indices.push_back(uint16_t(index));
            data.textureRect = Rectf(0, 0, 16, 16);
            data.settingsRaw = SpriteRenderData::kDeriveUVs;
            data.uvTransform = Vector4f(8, 8, 8, 8);

            Nerra::GameObject* gameObject = file.MakeGameObject(kSampleSpriteObject, nullptr);
            auto* renderer = static_cast<SpriteRenderer*>(file.Make(ClassID::SpriteRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Nerra::Material>(manager.GetInstanceIDFromPathAndFileID(
                                      "Library/nerra default resources", kSpriteMaterialLocal)),
                                  0);
            renderer->SetSprite(PPtr<Sprite>(sprite));
            gameObject->AttachComponentSilently(*renderer);
            return true;
        }

        int DropConsolePrint(int, const char*, va_list)
        {
            return 0;
        }

        // A script of Assembly-CSharp on a game object.
        void AddScript(FileBuilder& file, Nerra::GameObject& gameObject, const std::string& className,
            const std::string& assembly)
        {
            MonoScript* script = static_cast<MonoScript*>(file.Make(ClassID::MonoScript));
            script->SetName(className.c_str());
            script->Init(std::string(), className, std::string(), assembly, false);
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(file.Make(ClassID::MonoBehaviour));
            // Without a script runtime here the behaviour cannot find its class and would warn; the player
            // finds it.
            SetConsolePrintHook(&DropConsolePrint);
            behaviour->SetScript(PPtr<MonoScript>(script));
            SetConsolePrintHook(nullptr);
            gameObject.AttachComponentSilently(*behaviour);
        }

        // The root's Animation plays a looping clip that moves "Fighter" along x from 0 to 1 in a second.
        void AddFighterAnimation(FileBuilder& file, Nerra::GameObject& root)
        {
            AnimationClip* clip = static_cast<AnimationClip*>(file.Make(ClassID::AnimationClip));
            clip->SetName(kSampleClipName);
            clip->SetWrapMode(2);
            Vector3Curve record;
            record.path = "Fighter";
            for (float time : { 0.0f, 1.0f })
            {
                KeyframeTpl<Vector3f> key(time, Vector3f(time, 0.0f, 0.0f));
                key.inSlope = key.outSlope = Vector3f(1.0f, 0.0f, 0.0f);
                record.curve.AddKey(key);
            }
            clip->GetPositionCurves().push_back(record);
            Animation* animation = static_cast<Animation*>(file.Make(ClassID::Animation));
            animation->SetClip(PPtr<AnimationClip>(clip));
            animation->SetClips({ PPtr<AnimationClip>(clip) });
            root.AttachComponentSilently(*animation);
        }

        // A character with the generic avatar's hierarchy whose Animator plays the walk controller; its
        // walk moves the object by root motion.
        bool AddWalker(FileBuilder& file, std::string& error)
        {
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
            controller->GetAnimationClips() = { PPtr<AnimationClip>(idle), PPtr<AnimationClip>(walk) };

            Nerra::GameObject* root = file.MakeGameObject(kSampleWalkerObject, nullptr);
            Nerra::GameObject* body = file.MakeGameObject("Body", root->GetTransformPtr());
            Nerra::GameObject* arm = file.MakeGameObject("Arm", body->GetTransformPtr());
            file.MakeGameObject("Hand", arm->GetTransformPtr());
            file.MakeGameObject("Head", body->GetTransformPtr());
            auto* animator = static_cast<Animator*>(file.Make(ClassID::Animator));
            root->AttachComponentSilently(*animator);
            animator->SetAvatar(avatar);
            animator->SetController(controller);
            AddScript(file, *root, kSampleWalkerScriptClass, "Assembly-CSharp.dll");
            return true;
        }

        void AddLevelObjects(FileBuilder& file, const Options& options)
        {
            Nerra::GameObject* root = file.MakeGameObject("Main", nullptr);
            Nerra::GameObject* fighter = file.MakeGameObject("Fighter", root->GetTransformPtr());
            file.MakeGameObject("Stage", nullptr);
            AddFighterAnimation(file, *root);
            AddScript(file, *fighter, kSampleFighterScriptClass, "Assembly-CSharp.dll");

            // The sample script on the root object.
            AddScript(file, *root, options.scriptClass, ScriptAssemblyName(options));
        }
    }

    // The soft disc spot lights fall back on: alpha 1 at the centre easing to 0 at the rim, 0 outside.
    Texture2D* AddSoftDisc(FileBuilder& file)
    {
        Texture2D* texture = static_cast<Texture2D*>(file.Make(ClassID::Texture2D, kSoftDiscLocal));
        const int size = kSoftDiscSize;
        if (!texture->InitTexture(size, size, kTexFormatAlpha8, 0, 1, 0))
            return nullptr;
        texture->SetName("Soft.psd");
        uint8_t* texels = texture->GetRawImageData();
        const float half = 0.5f * float(size - 1);
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                const float dx = (float(x) - half) / half, dy = (float(y) - half) / half;
                const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
                const float alpha = 0.5f + 0.5f * std::cos(3.14159265f * r);
                texels[y * size + x] = uint8_t(alpha * 255.0f + 0.5f);
            }
        }
        texture->SetWrapMode(1);   // clamp
        return texture;
    }

    FileBuilder::FileBuilder(PersistentManager& manager, const std::string& name) : m_Manager(manager), m_Name(name) {}

    FileBuilder::~FileBuilder()
    {
        std::vector<int> gameObjects;
        for (Object* object : m_Objects)
        {
            if (dynamic_cast<Nerra::GameObject*>(object) != nullptr)
                gameObjects.push_back(object->GetInstanceID());
        }
        for (int id : gameObjects)
            DestroyObjectChecked(Object::FindLoadedObject(id));
        for (int local : m_Locals)
        {
            if (Object* object = Object::FindLoadedObject(m_Manager.GetInstanceIDFromPathAndFileID(m_Name, local)))
                DeleteObject(object);
        }
    }

    Object* FileBuilder::Make(int classID, int local)
    {
        if (local == 0)
            local = m_Locals.empty() ? 1 : m_Locals.back() + 1;
        const int id = m_Manager.GetInstanceIDFromPathAndFileID(m_Name, local);
        Object* object = Object::Produce(classID, id, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        object->Reset();
        m_Objects.push_back(object);
        m_Locals.push_back(local);
        return object;
    }

    Nerra::GameObject* FileBuilder::MakeGameObject(const char* name, Transform* parent)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Make(ClassID::GameObject));
        Transform* transform = static_cast<Transform*>(Make(ClassID::Transform));
        gameObject->SetName(name);
        gameObject->AttachComponentSilently(*transform);
        if (parent)
            transform->SetParent(parent);
        gameObject->Activate();
        return gameObject;
    }

    bool FileBuilder::Write(const std::string& path, std::string& error)
    {
        SerializedFileWriter writer;
        writer.BeginReferences(m_Manager, m_Name);
        for (size_t i = 0; i < m_Objects.size(); ++i)
            writer.AddObject(m_Locals[i], *m_Objects[i]);
        writer.EndReferences();
        if (!writer.WriteToFile(path))
        {
            error = "cannot write " + path;
            return false;
        }
        return true;
    }

    void PrepareObjectModel()
    {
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

    bool WriteSampleDataFolder(const Options& options, std::string& error)
    {
        namespace fs = std::filesystem;
        std::error_code code;
        const fs::path data(options.dataFolder);
        fs::create_directories(data / "Managed", code);
        if (code)
        {
            error = "cannot create " + (data / "Managed").string() + ": " + code.message();
            return false;
        }
        std::vector<fs::path> assemblies;
        for (const char* assembly : kSampleAssemblies)
            assemblies.push_back(fs::path(options.managedSource) / assembly);
        if (!options.scriptAssembly.empty())
            assemblies.push_back(options.scriptAssembly);
        for (const fs::path& from : assemblies)
        {
            fs::copy_file(from, data / "Managed" / from.filename(), fs::copy_options::overwrite_existing, code);
            if (code)
            {
                error = "cannot copy " + from.string() + ": " + code.message();
                return false;
            }
        }
        if (!options.writeMainData)
            return true;

        PrepareObjectModel();
        PersistentManager* previous = GetPersistentManagerPtr();
        PathNamePersistentManager* manager = new PathNamePersistentManager(2);
        bool written;
        {
            FileBuilder shared(*manager, "sharedassets0.assets");
            FileBuilder main(*manager, "mainData");
            FileBuilder resources(*manager, "Library/nerra default resources");
            ScriptMapper* mapper = AddGlobalManagers(main, options);
            GraphicsSettings* graphics = nullptr;
            for (Object* object : main.GetObjects())
            {
                if (object->GetClassID() == ClassID::GraphicsSettings)
                    graphics = static_cast<GraphicsSettings*>(object);
            }
            AddLevelObjects(main, options);
            AddBuiltinMeshes(resources);
            AddSharedAssets(shared);
            Shader* diffuse = MakeShader(main, options, "Diffuse.shader", 0, error);
            written = diffuse != nullptr &&
                MakeShader(resources, options, "Internal-ErrorShader.shader", kErrorShaderLocal, error) != nullptr;
            if (written && AddSoftDisc(resources) == nullptr)
            {
                error = "cannot make the soft disc texture";
                written = false;
            }
            written = written && AddSpriteMaterial(resources, options, error) &&
                AddSampleSprite(main, *manager, error) && AddWalker(main, error);
            // The name map names the shaders that scripts can find.
            if (written && mapper != nullptr)
                mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(diffuse), "Diffuse");
            // The built-in shaders the engine looks up by name: named in the map and always included.
            if (written)
            {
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
                };
                for (const auto& builtin : builtins)
                {
                    Shader* shader = MakeShader(resources, options, builtin.source, builtin.local, error);
                    written = written && shader != nullptr;
                    if (shader == nullptr)
                        break;
                    if (mapper != nullptr)
                        mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), builtin.name);
                    if (graphics != nullptr)
                        graphics->GetAlwaysIncludedShaders().push_back(PPtr<Shader>(shader));
                }
            }
            if (written)
                AddStageRenderer(main, *manager, *diffuse);
            written = written && shared.Write((data / "sharedassets0.assets").string(), error) &&
                main.Write((data / "mainData").string(), error) &&
                resources.Write((data / "nerra default resources").string(), error);
        }
        for (size_t i = 0; written && i < options.levels.size(); ++i)
        {
            const std::string file = "level" + std::to_string(i);
            FileBuilder level(*manager, file);
            level.MakeGameObject(options.levels[i].c_str(), nullptr);
            written = level.Write((data / file).string(), error);
        }
        delete manager;
        SetPersistentManager(previous);
        return written;
    }
}
