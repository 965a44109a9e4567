#include "Runtime/Meshes/CombineMeshes.h"
#include "Tests/Runtime/Meshes/CulledDrawTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Nerra;
using Nerra::Material;

namespace
{
    // Combined meshes drawn with back faces culled.
    class CombineMeshesRenderingTest : public NerraTest::CulledDrawTest
    {
    protected:
        void SetUp() override
        {
            NerraTest::CulledDrawTest::SetUp();
            if (HasFatalFailure())
                return;
            mesh = NerraTest::MakeMesh();
            combined = NerraTest::MakeMesh();
        }
        void TearDown() override
        {
            combined.reset();
            mesh.reset();
            NerraTest::CulledDrawTest::TearDown();
        }

        NerraTest::ObjectPtr<Mesh> mesh;
        NerraTest::ObjectPtr<Mesh> combined;
    };
}

TEST_P(CombineMeshesRenderingTest, AMirroredInstanceStillFacesTheViewer)
{
    // Clockwise on the screen is the front.
    const Vector3f quad[] = {{-0.9f, -0.9f, 0}, {0.5f, -0.9f, 0}, {0.5f, 0.9f, 0}, {-0.9f, 0.9f, 0}};
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
    mesh->SetVertices(quad, 4);
    ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0));
    const size_t front = GreenPixels(Draw(*mesh));
    ASSERT_GT(front, size_t(kSize * kSize / 2));

    CombineInstance mirrored;
    mirrored.mesh = mesh.get();
    mirrored.transform.SetScale(Vector3f(-1, 1, 1));
    CombineMeshes(&mirrored, 1, *combined, true, true);
    const std::vector<uint8_t> pixels = Draw(*combined);
    EXPECT_EQ(GreenPixels(pixels), front);
    // The mirror image: green where the source was not.
    const size_t row = size_t(kSize / 2) * kSize;
    EXPECT_GT(pixels[(row + 1) * 4], 245);                          // red: the source's side only
    EXPECT_GT(pixels[(row + size_t(kSize) - 4) * 4 + 1], 245);      // green: the mirrored side

    // The same vertices with the triangles as they were face away.
    NerraTest::ObjectPtr<Mesh> plain = NerraTest::MakeMesh();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    combined->GetVertices(positions);
    plain->SetVertices(positions.data(), positions.size());
    ASSERT_TRUE(plain->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0));
    EXPECT_EQ(GreenPixels(Draw(*plain)), 0u);

    // Without matrices the vertices stay, and the reversed winding turns them away.
    CombineMeshes(&mirrored, 1, *combined, true, false);
    EXPECT_EQ(GreenPixels(Draw(*combined)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, CombineMeshesRenderingTest, ::testing::Values(false, true), NerraTest::DeviceName);
