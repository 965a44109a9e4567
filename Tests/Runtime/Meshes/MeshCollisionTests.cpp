/*
 * Checks how a mesh makes, keeps, marks dirty and gives back its physics meshes, with a counting
 * module in place of a real physics engine. Handles are heap tokens held in a live set until they
 * are handed back, so a leak or a release through the wrong call fails an expectation. Two paths
 * lead to a physics mesh: streams cooked while a file loads and turned into meshes at wake, or a
 * cook from the mesh itself at the first request. The fixture installs the module before a test
 * and removes it afterwards, and the module's destructor then checks that no token is left.
 */
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Meshes/Mesh.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Common/StubPhysics.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

using namespace Nerra;

namespace
{
    // One bit per channel number, so masks can be joined with | and passed as a set.
    const uint32_t kPosition = 1u << kVertexChannelPosition, kUV0 = 1u << kVertexChannelTexCoord0;

    // A physics module that hands out tokens for streams and kit meshes and counts every call.
    class CountingPhysics : public NerraTest::StubPhysics
    {
    public:
        // The same struct stands for a cooked stream and for a finished kit mesh. The flag tells
        // them apart, so a handle that reaches the wrong call is noticed.
        struct Token
        {
            // 0 for a triangle mesh, 1 for a convex one, as the two release calls below expect.
            int kind;
            bool stream;
        };

        // The stream token stays alive here: building a mesh does not use the stream up, and the
        // caller still has to pass it to DeleteStream.
        void* CreateNativeMesh(int kind, MemoryStream* stream) override
        {
            Token* cooked = reinterpret_cast<Token*>(stream);
            // The lookup in the live set comes first, so an unknown pointer fails the check
            // without being dereferenced.
            EXPECT_TRUE(live.count(cooked) == 1 && cooked->stream && cooked->kind == kind);
            createdFromStream.push_back(kind);
            // Runs while the caller is still waiting for its handle, which lets a test look at the
            // mesh in the middle of its wake.
            if (onCreateFromStream)
                onCreateFromStream();
            return Make(kind, false);
        }
        void ReleaseNativeTriangleMesh(void* mesh) override { Release(mesh, 0); }
        void ReleaseNativeConvexMesh(void* mesh) override { Release(mesh, 1); }
        void* CreateNativeMeshFromMesh(Mesh&, int kind, const Matrix4x4f& matrix, int flags) override
        {
            // Element 0 is the x scale, 1 for an identity matrix, so a request with a scaled x
            // axis would fail here.
            EXPECT_EQ(matrix.GetPtr()[0], 1.0f);
            EXPECT_EQ(flags, 0);
            cookedFromMesh.push_back(kind);
            // The request is recorded before this line, so a failed cook counts too. The comma
            // expression clears the flag as it answers null, so the next request succeeds again.
            return failNext ? (failNext = false, nullptr) : Make(kind, false);
        }
        MemoryStream* CookMeshToNewStream(Mesh& mesh, int kind) override
        {
            // Sticky: one cook on the main thread is enough to keep this true for the rest of the
            // test.
            cookedOnMainThread = cookedOnMainThread || Thread::CurrentThreadIsMainThread();
            // The count at the time of cooking shows whether the mesh already had its vertices.
            cookedVertexCounts.push_back(int(mesh.GetVertexCount()));
            cookedStreams.push_back(kind);
            return reinterpret_cast<MemoryStream*>(Make(kind, true));
        }
        void DeleteStream(MemoryStream* stream) override
        {
            // Null is accepted and leaves no entry in deletedStreams.
            if (stream == nullptr)
                return;
            Token* token = reinterpret_cast<Token*>(stream);
            EXPECT_TRUE(token->stream);
            deletedStreams.push_back(token->kind);
            Forget(token);
        }

        // Runs when the fixture is destroyed, after the test body's own meshes are gone and
        // TearDown has dropped the loaded files.
        ~CountingPhysics() { EXPECT_TRUE(live.empty()) << live.size() << " handles never released"; }

        // One entry per call, in call order, holding the kind; the tests compare whole vectors to
        // check order as well as number.
        std::vector<int> cookedFromMesh, cookedStreams, createdFromStream, deletedStreams, released;
        std::vector<int> cookedVertexCounts;
        bool cookedOnMainThread = false;
        bool failNext = false;
        std::function<void()> onCreateFromStream;
        // Owns the tokens: Make puts them in and Forget takes them out and deletes them.
        std::set<Token*> live;

    private:
        Token* Make(int kind, bool stream)
        {
            Token* token = new Token{kind, stream};
            live.insert(token);
            return token;
        }
        // Shared by both release calls. The kind is fixed by the call that was used, so a convex
        // mesh given to the triangle call fails.
        void Release(void* mesh, int kind)
        {
            Token* token = static_cast<Token*>(mesh);
            EXPECT_TRUE(live.count(token) == 1 && !token->stream && token->kind == kind);
            released.push_back(kind);
            Forget(token);
        }
        void Forget(Token* token)
        {
            live.erase(token);
            delete token;
        }
    };

    void FillTriangle(Mesh& mesh)
    {
        // Five floats a vertex, x, y, z, u, v, in the order of the channels in the mask passed
        // below.
        const float vertices[3][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
        NerraTest::SetMeshVertices(mesh, kPosition | kUV0, 3, vertices);
        const uint16_t indices[3] = {0, 1, 2};
        NerraTest::SetMeshIndices(mesh, indices, 3);
        NerraTest::AddMeshSubMesh(mesh, 0, 3, kMeshTopologyTriangles, 0, 3);
    }

    class MeshCollisionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            SetIPhysics(&physics);
        }
        void TearDown() override
        {
            // The loaded meshes go while the module is still installed, so their handles can be
            // released through it. With the two lines swapped, the tokens would stay in the live
            // set.
            files.reset();
            SetIPhysics(nullptr);
        }

        CountingPhysics physics;
        std::unique_ptr<NerraTest::PersistentManagerFixture> files;
    };
}

TEST_F(MeshCollisionTest, PreparedOnTheLoadingThreadAMeshWakesWithBothKitMeshes)
{
    files = std::make_unique<NerraTest::PersistentManagerFixture>();
    const std::string path = files->folder.Join("meshes.assets");
    Mesh* stored = files->MakeStored<Mesh>(path, 1);
    FillTriangle(*stored);
    stored->SetName("Collider mesh");
    // 6 is 2 + 4 and yields both kinds. The last test sets 4 alone and gets just kind 0, so 2
    // stands for the convex mesh.
    stored->SetMeshUsageFlags(6);
    Mesh* plain = files->MakeStored<Mesh>(path, 2);
    FillTriangle(*plain);
    files->WriteFile(path, {{1, stored}, {2, plain}});
    NerraTest::PersistentManagerFixture::Forget({stored, plain});
    ASSERT_TRUE(physics.cookedFromMesh.empty());

    const std::vector<int> ids = files->LoadFileAndAwake(path, 2, [](const std::function<void()>& read) { read(); });
    // Cooked on the loading thread, from the mesh as read; only the flagged mesh.
    EXPECT_FALSE(physics.cookedOnMainThread);
    EXPECT_EQ(physics.cookedStreams, (std::vector<int>{0, 1}));
    EXPECT_EQ(physics.cookedVertexCounts, (std::vector<int>{3, 3}));
    // Awake turned the streams into kit meshes, triangle first, and deleted them.
    EXPECT_EQ(physics.createdFromStream, (std::vector<int>{0, 1}));
    EXPECT_EQ(physics.deletedStreams, (std::vector<int>{0, 1}));

    Mesh* loaded = dynamic_cast<Mesh*>(Object::FindLoadedObject(ids[0]));
    ASSERT_NE(loaded, nullptr);
    void* triangle = loaded->GetSharedTriangleMesh();
    void* convex = loaded->GetSharedConvexMesh();
    ASSERT_NE(triangle, nullptr);
    ASSERT_NE(convex, nullptr);
    // No cooking at the first request, and not dirty: it came from a file.
    EXPECT_TRUE(physics.cookedFromMesh.empty());
    EXPECT_FALSE(loaded->GetCollisionMesh().IsDirty());
    EXPECT_EQ(static_cast<CountingPhysics::Token*>(triangle)->kind, 0);
    EXPECT_EQ(static_cast<CountingPhysics::Token*>(convex)->kind, 1);

    Mesh* other = dynamic_cast<Mesh*>(Object::FindLoadedObject(ids[1]));
    ASSERT_NE(other, nullptr);
    // GetTriangle looks into the cache without building. GetSharedTriangleMesh would cook a mesh
    // here and hide that the wake made none.
    EXPECT_EQ(other->GetCollisionMesh().GetTriangle(), nullptr);
    // Dropping the files destroys the loaded meshes, and the flagged one hands back its triangle
    // mesh before its convex one.
    files.reset();
    EXPECT_EQ(physics.released, (std::vector<int>{0, 1}));
}

// A mesh's wake makes its kit meshes before it uploads its data and takes its number: while the kit meshes
// are made, the mesh has no number yet and still holds its vertices, readable or not.
TEST_F(MeshCollisionTest, TheCollisionCacheWakesBeforeTheMeshIsUploadedAndNumbered)
{
    for (bool readable : { true, false })
    {
        SCOPED_TRACE(readable ? "readable" : "not readable");
        files = std::make_unique<NerraTest::PersistentManagerFixture>();
        const std::string path = files->folder.Join("meshes.assets");
        Mesh* stored = files->MakeStored<Mesh>(path, 1);
        FillTriangle(*stored);
        stored->SetName("Collider mesh");
        stored->SetMeshUsageFlags(6);
        stored->SetIsReadable(readable);
        files->WriteFile(path, {{1, stored}});
        NerraTest::PersistentManagerFixture::Forget({stored});

        std::vector<uint32_t> numbers;
        std::vector<int> vertexCounts;
        // The mesh is found by its name, because its id is known to the test only once the load
        // has returned.
        physics.onCreateFromStream = [&] {
            std::vector<int> meshes;
            Object::FindAllDerivedObjects(ClassID::Mesh, &meshes, false);
            for (int id : meshes)
            {
                const Mesh* mesh = static_cast<const Mesh*>(Object::FindLoadedObject(id));
                if (mesh != nullptr && std::string(mesh->GetName()) == "Collider mesh")
                {
                    numbers.push_back(mesh->GetInternalMeshID());
                    vertexCounts.push_back(int(mesh->GetVertexCount()));
                }
            }
        };
        const std::vector<int> ids = files->LoadFileAndAwake(path, 1, [](const std::function<void()>& read) { read(); });
        // The hook refers to vectors of this loop pass, so it is removed before they go out of
        // scope.
        physics.onCreateFromStream = nullptr;
        EXPECT_EQ(physics.createdFromStream.size(), 2u);
        // Two entries because the hook runs once for the triangle mesh and once for the convex
        // one.
        EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 0}));
        EXPECT_EQ(vertexCounts, (std::vector<int>{3, 3}));
        const Mesh* loaded = dynamic_cast<const Mesh*>(Object::FindLoadedObject(ids[0]));
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded->GetInternalMeshID(), 0u);
        files.reset();
        // The module outlives the loop pass, and the next one expects a size of 2 again.
        physics.createdFromStream.clear();
    }
}

TEST_F(MeshCollisionTest, PositionChangesMarkTheSharedMeshesDirtyAndReleaseBuildsNewOnes)
{
    auto mesh = NerraTest::MakeMesh();
    FillTriangle(*mesh);
    // Never a kit mesh: a change of positions does not mark anything.
    mesh->SetChannelsDirty(kPosition, false);
    EXPECT_FALSE(mesh->GetCollisionMesh().IsDirty());

    // A null answer is asked for again.
    physics.failNext = true;
    EXPECT_EQ(mesh->GetSharedTriangleMesh(), nullptr);
    void* triangle = mesh->GetSharedTriangleMesh();
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(mesh->GetSharedTriangleMesh(), triangle);
    // Three requests, two cooks: the one that failed and the one that worked. The third was
    // answered from the cache.
    EXPECT_EQ(physics.cookedFromMesh, (std::vector<int>{0, 0}));

    // Texture coordinates do not shape the collision mesh, so this change leaves the flag alone.
    mesh->SetChannelsDirty(kUV0, false);
    EXPECT_FALSE(mesh->GetCollisionMesh().IsDirty());
    mesh->SetChannelsDirty(kPosition, false);
    EXPECT_TRUE(mesh->GetCollisionMesh().IsDirty());
    // The outdated handle stays until released.
    EXPECT_EQ(mesh->GetSharedTriangleMesh(), triangle);

    void* convex = mesh->GetSharedConvexMesh();
    ASSERT_NE(convex, nullptr);
    mesh->ReleaseNativeResources();
    EXPECT_EQ(physics.released, (std::vector<int>{0, 1}));
    EXPECT_EQ(mesh->GetCollisionMesh().GetTriangle(), nullptr);
    void* again = mesh->GetSharedTriangleMesh();
    EXPECT_NE(again, nullptr);
    // In order: the failed triangle, the triangle, the convex mesh, and the triangle built again
    // after the release.
    EXPECT_EQ(physics.cookedFromMesh, (std::vector<int>{0, 0, 1, 0}));
    // The flag is the cache's history: release does not clear it.
    EXPECT_TRUE(mesh->GetCollisionMesh().IsDirty());
    mesh.reset();
    // Destroying the mesh adds one 0 for the rebuilt triangle mesh. The convex one was not asked
    // for again, so there is no second 1.
    EXPECT_EQ(physics.released, (std::vector<int>{0, 1, 0}));
}

TEST_F(MeshCollisionTest, WithoutAPhysicsModuleTheCacheStaysEmpty)
{
    SetIPhysics(nullptr);
    auto mesh = NerraTest::MakeMesh();
    FillTriangle(*mesh);
    mesh->SetMeshUsageFlags(6);
    mesh->PostLoadPrepare();
    mesh->AwakeAfterLoad(3);
    EXPECT_EQ(mesh->GetSharedTriangleMesh(), nullptr);
    EXPECT_EQ(mesh->GetSharedConvexMesh(), nullptr);
    mesh->SetChannelsDirty(kPosition, false);
    EXPECT_FALSE(mesh->GetCollisionMesh().IsDirty());
}

TEST_F(MeshCollisionTest, AMeshWokenOutsideAFileLoadWithKitMeshesIsDirty)
{
    auto mesh = NerraTest::MakeMesh();
    FillTriangle(*mesh);
    // Puts a kit mesh into the cache before the wakes; the flag concerns existing kit meshes.
    mesh->GetSharedConvexMesh();
    mesh->AwakeAfterLoad(1);
    EXPECT_FALSE(mesh->GetCollisionMesh().IsDirty());
    // Just the argument differs from the wake before, and that decides whether the flag is set.
    mesh->AwakeAfterLoad(4);
    EXPECT_TRUE(mesh->GetCollisionMesh().IsDirty());
    // Prepared streams of a mesh destroyed before it woke go back as streams.
    auto prepared = NerraTest::MakeMesh();
    FillTriangle(*prepared);
    prepared->SetMeshUsageFlags(4);
    prepared->PostLoadPrepare();
    prepared.reset();
    // A single 0, since flag 4 asks for the triangle kind alone. The stream never became a mesh,
    // so it goes through DeleteStream and not through a release call.
    EXPECT_EQ(physics.deletedStreams, (std::vector<int>{0}));
}
