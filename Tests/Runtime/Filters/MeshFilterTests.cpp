/*
 * Checks where a game object's bounds come from and how a mesh filter is read from a file. For the
 * bounds, the fixture makes meshes of known boxes and objects at a known place and scale, and a
 * table of cases combines filter, renderer and sprite source to see which one answers. The file
 * tests write a filter's body as raw integers, load it through a persistent manager and follow its
 * mesh reference. They cover an older field name and bodies that are cut short or refer to
 * nothing.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Boxes pass through additions and a transform, so their values are compared within this and
    // not exactly.
    constexpr float kTolerance = 1e-5f;

    void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent)
    {
        EXPECT_NEAR(box.m_Center.x, center.x, kTolerance);
        EXPECT_NEAR(box.m_Center.y, center.y, kTolerance);
        EXPECT_NEAR(box.m_Center.z, center.z, kTolerance);
        EXPECT_NEAR(box.m_Extent.x, extent.x, kTolerance);
        EXPECT_NEAR(box.m_Extent.y, extent.y, kTolerance);
        EXPECT_NEAR(box.m_Extent.z, extent.z, kTolerance);
    }

    // Two points: the mesh's bounds are centred at center with the given half extents.
    void SetBox(Mesh& mesh, const Vector3f& center, const Vector3f& extent)
    {
        // Two opposite corners are enough to fix a box: centre (1, 0, 0) with extent (1, 1, 1)
        // gives (0, -1, -1) and (2, 1, 1).
        const Vector3f points[2] = {center - extent, center + extent};
        mesh.SetVertices(points, 2);
        mesh.RecalculateBounds();
    }

    // The box a sprite renderer would answer, for the order of the bounds sources.
    bool UnitSpriteBounds(Nerra::GameObject&, AABB& local)
    {
        // Flat in z, so after the object's scale of 2 the extent is (1, 1, 0).
        local = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0));
        return true;
    }

    class MeshFilterTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            SetBox(*filterMesh, Vector3f(1, 0, 0), Vector3f(1, 1, 1));
            SetBox(*rendererMesh, Vector3f(0, 0, 0), Vector3f(3, 3, 3));
        }
        void TearDown() override
        {
            // The source is registered globally; left in place it would answer for objects in
            // later tests.
            SetLocalBoundsSource(kSpriteBoundsSource, nullptr);
            for (Nerra::GameObject* gameObject : made)
                DestroyObjectChecked(gameObject);
            UpdateRenderersInUpdateList();
        }
        Nerra::GameObject& NewObject(const char* name, bool active = true)
        {
            made.push_back(NerraTest::NewGameObject(name, active));
            // A position and a scale other than the identity make world and local bounds differ,
            // so a mix-up of the two shows.
            NerraTest::TransformOf(*made.back()).SetPosition(Vector3f(0, 4, 0));
            NerraTest::TransformOf(*made.back()).SetLocalScale(Vector3f(2, 2, 2));
            return *made.back();
        }

        NerraTest::ObjectPtr<Mesh> filterMesh = NerraTest::MakeMesh();
        NerraTest::ObjectPtr<Mesh> rendererMesh = NerraTest::MakeMesh();
        std::vector<Nerra::GameObject*> made;
    };
}

TEST_F(MeshFilterTest, BoundsFallBackFromARenderableRendererToTheFilterThenTheSprite)
{
    enum Source
    {
        kNone,
        kRenderer,
        kFilter,
        kSprite
    };
    // One object's set-up with the source expected for its world and its local bounds; kNone means
    // that the call returns false.
    struct Case
    {
        const char* name;
        bool active;
        bool filter;           // a filter of filterMesh
        bool filterResolves;   // its mesh still exists
        int renderer;          // 0 none, 1 enabled, 2 disabled, 3 not renderable; drawing rendererMesh
        bool sprite;           // a sprite source answers
        Source world;
        Source local;
    };
    // A disabled renderer still gives the bounds, but one that is not renderable or sits on an
    // inactive object gives way to the filter. The filter goes on answering for an inactive
    // object, and the sprite comes last and for world bounds alone.
    const Case cases[] = {
        {"nothing", true, false, false, 0, false, kNone, kNone},
        {"filter only", true, true, true, 0, false, kFilter, kFilter},
        {"filter of a destroyed mesh", true, true, false, 0, false, kNone, kNone},
        {"enabled renderer", true, true, true, 1, false, kRenderer, kRenderer},
        {"disabled renderer", true, true, true, 2, false, kRenderer, kRenderer},
        {"renderer not renderable", true, true, true, 3, false, kFilter, kFilter},
        {"renderer of an inactive object", false, true, true, 1, false, kFilter, kFilter},
        {"sprite only", true, false, false, 0, true, kSprite, kNone},
        {"filter before sprite", true, true, true, 0, true, kFilter, kFilter},
        {"inactive, nothing but a renderer", false, false, false, 1, false, kNone, kNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so a sprite source from one case does not reach the next.
        SetLocalBoundsSource(kSpriteBoundsSource, c.sprite ? &UnitSpriteBounds : nullptr);
        Nerra::GameObject& gameObject = NewObject(c.name, c.active);
        NerraTest::ObjectPtr<Mesh> doomed = NerraTest::MakeMesh();
        SetBox(*doomed, Vector3f(1, 0, 0), Vector3f(1, 1, 1));
        if (c.renderer != 0)
        {
            MeshRenderer& renderer = *static_cast<MeshRenderer*>(
                AddComponentUnchecked(gameObject, ClassID::MeshRenderer, nullptr, nullptr));
            // Value 3 leaves the renderer enabled and takes away only its being renderable, which
            // keeps the two conditions apart.
            renderer.SetEnabled(c.renderer != 2);
            renderer.SetRenderable(c.renderer != 3);
        }
        if (c.filter)
        {
            MeshFilter& filter = *static_cast<MeshFilter*>(
                AddComponentUnchecked(gameObject, ClassID::MeshFilter, nullptr, nullptr));
            filter.SetSharedMesh(c.filterResolves ? filterMesh.get() : doomed.get());
        }
        // Destroyed after the filter was given it, so in that case the filter holds a reference
        // that no longer resolves. The object's renderer, if there is one, gets its own mesh after
        // this, because setting the filter's mesh also hands that mesh to the renderer.
        doomed.reset();
        // The renderer draws a mesh of its own, so its bounds tell from the filter's.
        if (c.renderer != 0)
            static_cast<MeshRenderer*>(gameObject.GetComponentExact(ClassID::MeshRenderer))
                ->SetSharedMesh(rendererMesh.get());

        // Both boxes start with values no case expects, so a call that returns false must also
        // have reset its box to zero to pass.
        AABB world(Vector3f(9, 9, 9), Vector3f(9, 9, 9)), local = world;
        EXPECT_EQ(CalculateWorldBounds(gameObject, world), c.world != kNone);
        EXPECT_EQ(GetGameObjectLocalBounds(gameObject, local), c.local != kNone);
        // The object sits at (0, 4, 0) with scale 2.
        switch (c.world)
        {
            case kNone: ExpectBox(world, Vector3f(0, 0, 0), Vector3f(0, 0, 0)); break;
            case kRenderer: ExpectBox(world, Vector3f(0, 4, 0), Vector3f(6, 6, 6)); break;
            // The filter's centre (1, 0, 0) is doubled to (2, 0, 0) and moved by (0, 4, 0) to (2,
            // 4, 0); its extent of 1 becomes 2.
            case kFilter: ExpectBox(world, Vector3f(2, 4, 0), Vector3f(2, 2, 2)); break;
            case kSprite: ExpectBox(world, Vector3f(0, 4, 0), Vector3f(1, 1, 0)); break;
        }
        switch (c.local)
        {
            case kNone: ExpectBox(local, Vector3f(0, 0, 0), Vector3f(0, 0, 0)); break;
            case kRenderer: ExpectBox(local, Vector3f(0, 0, 0), Vector3f(3, 3, 3)); break;
            case kFilter: ExpectBox(local, Vector3f(1, 0, 0), Vector3f(1, 1, 1)); break;
            case kSprite: ADD_FAILURE() << "sprites are not asked for local bounds"; break;
        }
    }
}

TEST_F(MeshFilterTest, AFileOfTheOlderLodMeshFieldLoadsItsMesh)
{
    // Older files name the filter's only field "m_LodMesh", a "PPtr<LodMesh>"; the rename is registered
    // for readers of field names.
    const SerializationRenames& renames = GetSerializationRenames();
    // The map is keyed by the type and the present field name and gives the set of older names,
    // while typeNames is looked up by the older type name.
    const auto field = renames.fieldNames.find({"MeshFilter", "m_Mesh"});
    ASSERT_NE(field, renames.fieldNames.end());
    EXPECT_EQ(field->second.count("m_LodMesh"), 1u);
    EXPECT_EQ(renames.typeNames.count("PPtr<LodMesh>"), 1u);

    NerraTest::PersistentManagerFixture files;
    const std::string path = files.folder.Join("old filter");
    Mesh* stored = files.MakeStored<Mesh>(path, 1);
    SetBox(*stored, Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f));
    // The older filter's body: m_GameObject (none) then m_LodMesh (local 1 of this file), each as a file
    // id and a path id.
    const int32_t oldFilter[4] = {0, 0, 0, 1};
    {
        SerializedFileWriter writer;
        // The objects are added between BeginReferences and EndReferences, under the same path the
        // file is later loaded from.
        writer.BeginReferences(*files.manager, path);
        writer.AddObject(1, *stored);
        // The body goes in as bytes: four 32-bit integers, 16 bytes in all, with no field name
        // among them.
        writer.AddObjectData(2, ClassID::MeshFilter, oldFilter, sizeof(oldFilter));
        writer.EndReferences();
        ASSERT_TRUE(writer.WriteToFile(path));
    }
    // The stored mesh is forgotten before the load, so the one checked below is the one the load
    // provides.
    NerraTest::PersistentManagerFixture::Forget({stored});

    // The ids come in the order of the file's local ids: ids[0] is the mesh stored as 1, ids[1]
    // the filter stored as 2.
    const std::vector<int> ids = files.LoadFileAndAwake(path, 2);
    MeshFilter* filter = ResolveReference<MeshFilter>(ids[1]);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetSharedMeshPPtr().GetInstanceID(), ids[0]);
    const Mesh* mesh = filter->GetSharedMeshPPtr();
    ASSERT_NE(mesh, nullptr);
    // SetBox gives a mesh two points, so the count shows that the vertex data came along and not
    // just the bounds.
    EXPECT_EQ(mesh->GetVertexCount(), 2u);
    ExpectBox(mesh->GetLocalAABB(), Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f));
}

TEST_F(MeshFilterTest, DamagedFilterFilesLoadWithoutAMesh)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> body;
        bool corrupted;   // the reader reports the file
    };
    // A whole body is four integers, a file id and a path id for each of two references. The first
    // case ends after 12 bytes, before the mesh's path id; the other two have full length and name
    // a target that isn't there.
    const Case cases[] = {
        {"cut short inside the mesh reference", {0, 0, 0}, true},
        {"a local the file does not hold", {0, 0, 0, 9}, false},
        {"a file that is not listed", {0, 0, 3, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NerraTest::PersistentManagerFixture files;
        const std::string path = files.folder.Join("damaged filter");
        {
            SerializedFileWriter writer;
            writer.BeginReferences(*files.manager, path);
            writer.AddObjectData(1, ClassID::MeshFilter, c.body.data(), c.body.size() * sizeof(int32_t));
            writer.EndReferences();
            ASSERT_TRUE(writer.WriteToFile(path));
        }
        // Made after the file was written, so it holds the messages of the load alone.
        NerraTest::LogCapture log;
        const std::vector<int> ids = files.LoadFileAndAwake(path, 1);
        MeshFilter* filter = ResolveReference<MeshFilter>(ids[0]);
        ASSERT_NE(filter, nullptr);
        // The filter itself must exist in each case; the damage costs it the mesh and not the
        // object.
        EXPECT_EQ(static_cast<Mesh*>(filter->GetSharedMeshPPtr()), nullptr);
        // Compared in both directions: a reference that leads nowhere must not be reported as
        // corruption, while a body cut short must be.
        EXPECT_EQ(log.ConsoleText().find("is corrupted") != std::string::npos, c.corrupted) << log.ConsoleText();
    }
}
