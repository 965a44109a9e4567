/*
 * Gives each tree test a running device, a script mapper of its own and empty terrain data, then
 * puts the earlier mapper back. A test builds its scene from the inside out: a box mesh and a
 * coloured material go into a prefab, the prefab into a tree prototype, and a camera then looks at
 * the result. Game objects are held in one list and the meshes, textures, shaders and materials in
 * another, so that tear-down can remove the users before the assets. The builders rely on the
 * mapper and terrain data made in the set-up, so they can be called only after it.
 */
#pragma once
// The device half of the tree tests: the tree and billboard shaders found through a script mapper, terrain data
// named "Forest", and builders of box meshes, flat-coloured prefabs and tree prototypes.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCreation.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/UnitCube.h"
#include "Tests/Runtime/Terrain/TerrainDeviceTestSupport.h"

namespace NerraTest
{
    // These names are looked up in the mapper, and they have to equal the names the shader sources
    // declare, which AddShader checks.
    constexpr const char* kTreeShader = "Nature/Tree Flat";
    constexpr const char* kTreeImposterShader = "Hidden/Nature/Tree Imposter Render";
    constexpr const char* kBillboardTreeShader = "Hidden/TerrainEngine/BillboardTree";

    // An axis-aligned box given by two opposite corners. Keep min below max on each axis: swapping
    // them on one axis mirrors the cube and turns its triangles inside out.
    struct Box
    {
        Vector3f min;
        Vector3f max;
    };

    class TreeDeviceTest : public TerrainDeviceTest
    {
    protected:
        // Runs first in the tear-down, while the terrain data and the device are there.
        virtual void ReleaseTreeObjects() {}
        // A derived fixture that wants another size or linear colour has to set those fields
        // before this runs, since both are read here once.
        void SetUp() override
        {
            EnsureGameObjectModel();
            // The override has to be in place before StartDevice, so that the capability is
            // already reported when the device comes up.
            if (linear)
                Nerra::SetGraphicsCapsOverride([](Nerra::GraphicsCaps& caps) { caps.hasLinearColor = true; });
            // A fatal failure in here leaves SetUp at once; gtest then skips the test body but
            // still calls TearDown.
            ASSERT_NO_FATAL_FAILURE(StartDevice(size));
            // The earlier mapper is remembered by instance ID, not by pointer, so it can be looked
            // up again later even if it was unloaded in between.
            if (GameManager* previous = GetManagerFromContext(ManagerContext::kScriptMapper))
                previousMapper = previous->GetInstanceID();
            mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, 0));
            SetManagerInContext(ManagerContext::kScriptMapper, mapper);
            AddShader("Diffuse.shader", "Diffuse");
            AddShader("Tree-ImposterRender.shader", kTreeImposterShader);
            AddShader("Tree-Flat.shader", kTreeShader);
            AddShader("TerrainEngine-BillboardTree.shader", kBillboardTreeShader);
            data = MakeObject<TerrainData>();
            data->SetName("Forest");
        }
        // The order matters: scene users go first, then the assets they refer to, then the mapper,
        // and the device last.
        void TearDown() override
        {
            RenderTexture::SetActive(nullptr);
            ReleaseTreeObjects();
            data.reset();
            objects.DeleteAll();
            // Runs after the game objects are deleted and before the meshes and materials are, so
            // the scene has dealt with renderers waiting to be removed while their assets still
            // exist.
            if (CullingScene* scene = GetCullingScene())
                scene->ProcessPendingRemovals();
            for (auto it = owned.rbegin(); it != owned.rend(); ++it)
                DeleteObject(*it);
            // The context is switched away from the test's mapper before that mapper is deleted,
            // so it is never left pointing at a dead object. If there was no earlier mapper, or it
            // is no longer loaded, the context gets null.
            SetManagerInContext(ManagerContext::kScriptMapper,
                previousMapper != 0 ? dynamic_cast<GameManager*>(Object::FindLoadedObject(previousMapper)) : nullptr);
            DeleteObject(mapper);
            StopDevice();
            if (linear)
                Nerra::SetGraphicsCapsOverride(nullptr);
        }

        // Compiles a built-in source and registers it under the given name. The checks are
        // EXPECTs, so a bad shader is reported and the remaining ones are still added.
        void AddShader(const char* source, const char* name)
        {
            Shader* shader = NewObject<Shader>();
            owned.insert(owned.begin(), shader);
            shader->SetScriptText(BuiltinShaderSource(source));
            EXPECT_TRUE(shader->IsSupported()) << source;
            EXPECT_EQ(shader->GetShaderName(), name);
            mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), name);
            // The entry went straight into the object-to-name map, so the index by name has to be
            // rebuilt before FindShader can rely on it.
            mapper->GetShaders().RebuildNameIndex();
        }
        Texture2D* WhiteTexture()
        {
            Texture2D* texture = CreateTexture2DObject(kMemTexture, 0);
            texture->InitTexture(4, 4, 4, 0, 1, 0);
            // 64 bytes cover 4 by 4 texels at four bytes each; changing the texture's size or
            // format means changing this count.
            std::fill(texture->GetRawImageData(), texture->GetRawImageData() + 64, uint8_t(255));
            texture->AwakeAfterLoad(0);
            owned.push_back(texture);
            return texture;
        }
        // One submesh per box, the unit cube stretched over it.
        Mesh* BoxMesh(const std::vector<Box>& boxes)
        {
            Mesh* mesh = CreateMeshObject(kMemGeometry, 4);
            owned.push_back(mesh);
            const std::vector<float> cube = UnitCubePositionsAndNormals();
            std::vector<Vector3f> positions, normals;
            for (const Box& box : boxes)
                for (size_t i = 0; i < cube.size(); i += 6)
                {
                    // Cube corners lie at -0.5 and 0.5, so adding 0.5 gives a fraction from 0 to 1
                    // along the box. With min.x 2 and max.x 6, -0.5 lands on 2 and 0.5 on 6.
                    positions.emplace_back(box.min.x + (cube[i] + 0.5f) * (box.max.x - box.min.x),
                        box.min.y + (cube[i + 1] + 0.5f) * (box.max.y - box.min.y),
                        box.min.z + (cube[i + 2] + 0.5f) * (box.max.z - box.min.z));
                    // Normals are copied unscaled: stretching along the axes leaves the face
                    // directions of a box as they were.
                    normals.emplace_back(cube[i + 3], cube[i + 4], cube[i + 5]);
                }
            const std::vector<Vector2f> uvs(positions.size(), Vector2f(0.5f, 0.5f));
            mesh->SetVertices(positions.data(), positions.size());
            mesh->SetNormals(normals.data(), normals.size());
            mesh->SetUv(0, uvs.data(), uvs.size());
            mesh->SetSubMeshCount(boxes.size());
            for (size_t b = 0; b < boxes.size(); ++b)
            {
                std::vector<uint16_t> indices(36);
                // Each box owns 36 consecutive vertices with none shared, so box 1 uses indices 36
                // to 71. Sixteen bits are enough for 1820 boxes, whose last index is 65519.
                for (size_t i = 0; i < 36; ++i)
                    indices[i] = uint16_t(b * 36 + i);
                mesh->SetIndices(indices.data(), indices.size(), int(b), kMeshTopologyTriangles, Mesh::kIndices16Bit);
            }
            mesh->RecalculateBounds();
            return mesh;
        }
        // Each call makes a new material and a new white texture, so changing one prefab's colour
        // leaves the others alone. With a white texture, a shader that multiplies the two shows
        // the plain colour.
        Nerra::Material* ColourMaterial(const char* shader, const ColorRGBAf& colour)
        {
            Nerra::Material* material = Nerra::Material::CreateMaterial(mapper->FindShader(shader), 0);
            owned.insert(owned.begin(), material);
            material->SetColor(InternPropertyName("_Color"), colour);
            material->SetTexture(InternPropertyName("_MainTex"), WhiteTexture());
            return material;
        }
        // An inactive prefab; a null mesh leaves the mesh filter out, withRenderer false the renderer.
        Nerra::GameObject* Prefab(const char* name, Mesh* mesh, const std::vector<PPtr<Nerra::Material>>& materials,
            bool withRenderer = true)
        {
            Nerra::GameObject* object = objects.Add(NewGameObject(name, false));
            if (withRenderer)
            {
                auto* renderer =
                    static_cast<Renderer*>(AddComponentUnchecked(*object, ClassID::MeshRenderer, nullptr, nullptr));
                // The slots are created before they are filled. Slot i goes with submesh i, so a
                // mesh of two boxes takes two materials in the order of the boxes.
                renderer->SetMaterialCount(int(materials.size()));
                for (size_t i = 0; i < materials.size(); ++i)
                    renderer->SetMaterial(materials[i], int(i));
            }
            if (mesh != nullptr)
                static_cast<MeshFilter*>(AddComponentUnchecked(*object, ClassID::MeshFilter, nullptr, nullptr))
                    ->SetSharedMesh(mesh);
            return object;
        }
        Nerra::GameObject* BoxPrefab(const char* name, const Box& box, const ColorRGBAf& colour,
            const char* shader = kTreeShader)
        {
            return Prefab(name, BoxMesh({ box }), { PPtr<Nerra::Material>(ColourMaterial(shader, colour)) });
        }
        // Prototypes are appended, so a tree refers to them by order of calls: the first is index
        // 0, the second index 1.
        void AddTreePrototype(Nerra::GameObject* prefab, float bendFactor = 1.0f)
        {
            TreePrototype prototype;
            prototype.prefab = PPtr<Nerra::GameObject>(prefab);
            prototype.bendFactor = bendFactor;
            data->GetTreeDatabase().m_TreePrototypes.push_back(prototype);
        }
        // The returned camera belongs to a game object held in the fixture's list; the reference
        // is good until tear-down deletes that list.
        Camera& MakeViewer(const Vector3f& eulerDegrees)
        {
            Nerra::GameObject* gameObject = objects.Add(NewGameObject("Viewer", true));
            TransformOf(*gameObject).SetLocalEulerAngles(eulerDegrees);
            return *static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
        }
        void Turn(Camera& viewer, const Vector3f& eulerDegrees)
        {
            // Sets the rotation outright and does not add to it: turning to 90 degrees twice
            // leaves the viewer at 90.
            viewer.GetGameObject().GetTransformPtr()->SetLocalEulerAngles(eulerDegrees);
        }
        // The device's surface, square; a device that offers linear colour when asked before the set-up.
        int size = 64;
        bool linear = false;
        ScriptMapper* mapper = nullptr;
        int previousMapper = 0;
        ObjectPtr<TerrainData> data;
        // Assets the fixture has to delete itself, unlike the game objects, which the list below
        // looks after.
        std::vector<Object*> owned;
        OwnedGameObjects objects;
    };

}
