// The cloth renderer without a device: its serialized layout and the pause requests it gives the cloth as
// culling reports it invisible and visible.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Physics/ClothTestSupport.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"

namespace
{
    // The fixture for the cloth renderer tests. Every test runs on the fake kit and drives the
    // renderer by hand: it calls the culling callbacks itself and reads the effect from the
    // cloth's pause count. The fixture holds the mesh because the cloth refers to it only through
    // a PPtr.
    class ClothRendererTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        void ReleaseBeforeCleanup() override { mesh.reset(); }
        NerraTest::ObjectPtr<Mesh> mesh;
    };
}

// The name generator returns one fixed name, which is enough for a single value; gtest needs
// unique names, so a second value would need its own.
INSTANTIATE_TEST_SUITE_P(Kits, ClothRendererTest, ::testing::Values(true),
    [](const ::testing::TestParamInfo<bool>&) { return "Fake"; });

TEST_P(ClothRendererTest, ThePauseFlagIsTheLastByteAfterTheRendererFieldsAndReadsBack)
{
    ClothRenderer* renderer = NerraTest::NewObject<ClothRenderer>();
    renderer->Reset();
    EXPECT_TRUE(renderer->GetPauseWhenNotVisible());
    EXPECT_EQ(renderer->GetRendererType(), kRendererCloth);
    // Two buffers that differ only in the flag show which byte holds it.
    dynamic_array<uint8_t> on, off, again;
    WriteObjectToBuffer(*renderer, on);
    renderer->SetPauseWhenNotVisible(false);
    WriteObjectToBuffer(*renderer, off);
    ASSERT_EQ(on.size(), off.size());
    // The renderer's fields end aligned; nothing follows the flag.
    EXPECT_EQ(on.size() % 4, 1u);
    EXPECT_EQ(on[on.size() - 1], 1);
    EXPECT_EQ(off[off.size() - 1], 0);
    auto* copy = static_cast<ClothRenderer*>(Object::Produce(ClassID::ClothRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    // The copy reads the buffer with the flag off, since Reset gives true and a flag that was not
    // read could pass unnoticed.
    ReadObjectFromBuffer(*copy, off);
    EXPECT_FALSE(copy->GetPauseWhenNotVisible());
    WriteObjectToBuffer(*copy, again);
    EXPECT_EQ(std::vector<uint8_t>(off.begin(), off.end()), std::vector<uint8_t>(again.begin(), again.end()));
    DeleteObject(copy);
    DeleteObject(renderer);
}

TEST_P(ClothRendererTest, BecomingInvisiblePausesTheClothOnceAndVisibleReleasesItEvenWhenSwitchedOffMeanwhile)
{
    mesh = NerraTest::MakeMesh();
    NerraTest::FillClothGrid(*mesh, { 3, 1 });
    Nerra::GameObject* go = objects.Add(NerraTest::NewGameObject("Cloth", false));
    auto* cloth = Add<Nerra::InteractiveCloth>(*go);
    cloth->SetMesh(PPtr<Mesh>(mesh.get()));
    auto* renderer = Add<ClothRenderer>(*go);
    go->Activate();
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    renderer->RendererBecameInvisible();
    EXPECT_EQ(cloth->GetPauseCount(), 1);
    EXPECT_TRUE(renderer->GetPausedWhileInvisible());
    // The setting changes while a request is outstanding. The release has to follow the remembered
    // request, not the setting: the count goes from 1 to 0 here, and would otherwise stay at 1 and
    // keep the cloth paused.
    renderer->SetPauseWhenNotVisible(false);
    renderer->RendererBecameVisible();
    EXPECT_EQ(cloth->GetPauseCount(), 0) << "the request is released";
    EXPECT_FALSE(renderer->GetPausedWhileInvisible());
    renderer->RendererBecameInvisible();
    EXPECT_EQ(cloth->GetPauseCount(), 0) << "switched off: no request";
    renderer->RendererBecameVisible();
    EXPECT_EQ(cloth->GetPauseCount(), 0);
    // Without a cloth nothing is asked of one and the bounds are the zero box.
    Nerra::GameObject* bare = objects.Add(NerraTest::NewGameObject("Bare", false));
    // This object has a renderer but no cloth, so the calls below must cope with finding none.
    auto* alone = Add<ClothRenderer>(*bare);
    bare->Activate();
    alone->RendererBecameInvisible();
    alone->RendererBecameVisible();
    alone->UpdateClothVertices();
    EXPECT_EQ(alone->GetAABB().m_Extent, Vector3f::zero());
}
