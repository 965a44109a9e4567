// The tree pass of one camera over 10 000 and 100 000 trees scattered on a 2000 x 2000 terrain (billboards from
// 50, a cross-fade of 5, trees drawn up to 1000), the camera standing still in the middle so that the imposter
// pictures are not redrawn: the pass against a plain loop over the same trees computing each one's horizontal
// squared distance to the camera, in alternate blocks of the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/Common/BenchGLESDevice.h"
#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchShader.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Benchmarks/Runtime/Terrain/TerrainBenchData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCreation.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    using namespace Nerra;

    // Runs the tree pass for a camera that never moves and sets it against a bare walk over the
    // same tree list. Forest builds a box-shaped tree prefab, scatters instances of it with a
    // fixed random sequence and creates the render set. Pass does one full tree pass and then
    // empties the camera's queue, while Distances is the cheapest loop that still visits each
    // tree. The object model must be set up before a Forest is made, and two untimed passes come
    // before the comparison.
    const char* const kShader =
        "Shader \"Bench/TreeFlat\" {\nSubShader { Pass { Cull Off Program \"vp\" {\nSubProgram \"gles \" { \"!!GLES\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" }\n"
        "} } }\nFallback Off\n}\n";

    // Owns the prefab, its assets, the terrain data, the camera object and the render set. The
    // tree count is the only thing that differs between runs.
    struct Forest
    {
        Shader* shader = nullptr;
        Material* material = nullptr;
        Mesh* mesh = nullptr;
        TerrainData* data = nullptr;
        GameObject* prefab = nullptr;
        GameObject* eye = nullptr;
        Camera* camera = nullptr;
        TreeRenderSet* set = nullptr;

        explicit Forest(int count)
        {
            shader = NewBenchShader(kShader);
            material = Material::CreateMaterial(shader, 0);
            mesh = CreateMeshObject(kMemGeometry, 4);
            // The bits of the index give the corner: bit 0 is x, bit 1 is height, bit 2 is z.
            // Corner 5 is (0.5, 0, 0.5). The box stands on y = 0, so a tree's position is the
            // middle of its foot.
            const Vector3f corners[8] = { Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 0, -0.5f), Vector3f(-0.5f, 2, -0.5f),
                Vector3f(0.5f, 2, -0.5f), Vector3f(-0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f), Vector3f(-0.5f, 2, 0.5f),
                Vector3f(0.5f, 2, 0.5f) };
            // Twelve triangles, two for each side of the box: z = -0.5, z = 0.5, x = -0.5, x =
            // 0.5, top and bottom.
            const uint16_t faces[36] = { 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5, 2, 6, 3,
                3, 6, 7, 0, 1, 4, 1, 5, 4 };
            mesh->SetVertices(corners, 8);
            mesh->SetIndices(faces, 36, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
            // Computed from the vertices, so it has to follow SetVertices.
            mesh->RecalculateBounds();

            prefab = NewBenchGameObject("Tree", nullptr, false);
            auto* renderer = static_cast<Renderer*>(AddComponentUnchecked(*prefab, ClassID::MeshRenderer, nullptr, nullptr));
            // Makes room for slot 0 before the material is put into it.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(material), 0);
            static_cast<MeshFilter*>(AddComponentUnchecked(*prefab, ClassID::MeshFilter, nullptr, nullptr))->SetSharedMesh(mesh);

            data = MakeBenchTerrainData(2, 0, Vector3f(2000, 1, 2000));
            TreeDatabase& trees = data->GetTreeDatabase();
            TreePrototype prototype;
            prototype.prefab = PPtr<GameObject>(prefab);
            trees.m_TreePrototypes.push_back(prototype);
            // A fixed seed gives the same forest in each run, so times can be compared between
            // runs.
            uint32_t seed = 12345;
            auto next = [&seed] {
                // The multiplication wraps at 32 bits, which is what the generator relies on. The
                // top 24 bits are then divided by 2^24, and a float holds them exactly, so results
                // run from 0 up to but not including 1; a top part of 8388608 gives 0.5.
                seed = seed * 1664525u + 1013904223u;
                return float(seed >> 8) / float(1u << 24);
            };
            for (int i = 0; i < count; ++i)
            {
                TreeInstance tree;
                // Positions are fractions of the terrain's size, not world units: x = 0.25 is 500
                // along a side of 2000.
                tree.position = Vector3f(next(), 0, next());
                tree.widthScale = tree.heightScale = 1.0f;
                tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
                trees.m_TreeInstances.push_back(tree);
            }
            // No script mapper holds the billboard shader here: the set says so once and draws with none.
            trees.RefreshPrototypes();
            // Takes the address of the tree database inside data, so data must outlive the set. It
            // is made after the prototypes have been refreshed.
            set = new TreeRenderSet(&trees, Vector3f(0, 0, 0), -1);

            eye = NewBenchGameObject("Eye", nullptr);
            eye->GetTransformPtr()->SetPosition(Vector3f(1000, 2, 1000));
            camera = static_cast<Camera*>(AddComponentUnchecked(*eye, ClassID::Camera, nullptr, nullptr));
            // The corners are about 1414 from the middle, so the far plane does not cut off a tree
            // that is within the tree distance of 1000.
            camera->SetFar(1500.0f);
        }
        ~Forest()
        {
            // The queue is emptied while the camera and the set still exist. The set then goes
            // before the terrain data it points to, and the mesh, material and shader go after the
            // prefab that uses them.
            camera->GetIntermediateRenderers().Clear(0);
            delete set;
            DestroyObjectChecked(eye);
            DestroyObjectChecked(prefab);
            UpdateRenderersInUpdateList();
            DeleteObject(data);
            DeleteObject(mesh);
            DeleteObject(material);
            DeleteObject(shader);
        }
        // Makes the camera current, renders the trees and clears the queue, so that a pass never
        // carries over renderers from the one before and repeated passes do equal work.
        void Pass()
        {
            GetCameraRegistry().SetCurrentCamera(camera);
            set->RenderTrees(*camera, {}, 50.0f, 1000.0f, 5.0f, 0);
            // The camera would draw and drop its queued billboard meshes after culling.
            camera->GetIntermediateRenderers().Clear(0);
        }
        // Scales the stored fractions to world units and leaves height out. With the eye at (1000,
        // 1000), a tree at (0.5, 0.25) has dx = 0 and dz = -500 and adds 250000. The sum is
        // returned only to keep the loop from being optimized away.
        float Distances() const
        {
            const Vector3f at = eye->GetTransformPtr()->GetPosition();
            const Vector3f size = data->GetHeightmap().GetSize();
            float sum = 0.0f;
            for (const TreeInstance& tree : data->GetTreeDatabase().m_TreeInstances)
            {
                const float dx = tree.position.x * size.x - at.x, dz = tree.position.z * size.z - at.z;
                sum += dx * dx + dz * dz;
            }
            return sum;
        }
    };

    void BM_TreePassAgainstDistanceLoop(benchmark::State& state)
    {
        if (!NerraBench::GetES2Device().device)
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        EnsureBenchGameObjectModel();
        const int count = int(state.range(0));
        Forest forest(count);
        // The first passes bear the one-time costs, such as drawing the imposter pictures, so they
        // stay outside the measurement.
        forest.Pass();
        forest.Pass();
        float sink = 0.0f;
        NerraBench::CompareInBlocks(state, 2, double(count), "tree", "loop_over_pass", [&] { forest.Pass(); },
            [&] { sink += forest.Distances(); });
        benchmark::DoNotOptimize(sink);
        // Read after the comparison, so the counters describe the set as the last pass left it.
        state.counters["mesh_trees"] = double(forest.set->GetMeshTrees().size());
        state.counters["used_bins"] = double(forest.set->GetUsedBins().size());
    }
    // Two sizes a factor of 10 apart show whether the cost per tree holds as the forest grows.
    BENCHMARK(BM_TreePassAgainstDistanceLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
