#include "Runtime/Meshes/TriangleStrips.h"
#include "Tests/Runtime/Meshes/CulledDrawTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Nerra;
using Nerra::Material;

namespace
{
    // Strips and triangle lists drawn with back faces culled.
    class MeshStripRenderingTest : public NerraTest::CulledDrawTest
    {
    protected:
        void SetUp() override
        {
            NerraTest::CulledDrawTest::SetUp();
            if (!HasFatalFailure())
                mesh = NerraTest::MakeMesh();
        }
        void TearDown() override
        {
            mesh.reset();
            NerraTest::CulledDrawTest::TearDown();
        }

        // Positions of a (columns + 1) x (rows + 1) lattice over the target.
        void SetLattice(int columns, int rows)
        {
            std::vector<Vector3f> positions;
            for (int y = 0; y <= rows; ++y)
                for (int x = 0; x <= columns; ++x)
                    positions.emplace_back(-0.9f + 1.8f * float(x) / float(columns),
                                           -0.9f + 1.8f * float(y) / float(rows), 0.0f);
            mesh->SetVertices(positions.data(), positions.size());
        }

        // Clears to red, draws the mesh's submesh 0 and answers every pixel.
        std::vector<uint8_t> Draw() { return CulledDrawTest::Draw(*mesh); }

        // The pixels of the triangle list, and none with the windings turned.
        void ExpectListDrawsAsTheStrip(const std::vector<uint32_t>& triangles, const std::vector<uint8_t>& stripPixels)
        {
            ASSERT_TRUE(mesh->SetIndices(triangles.data(), triangles.size(), 0, kMeshTopologyTriangles, 4));
            const std::vector<uint8_t> listPixels = Draw();
            EXPECT_EQ(listPixels, stripPixels);
            std::vector<uint32_t> turned = triangles;
            for (size_t i = 0; i + 2 < turned.size(); i += 3)
                std::swap(turned[i + 1], turned[i + 2]);
            ASSERT_TRUE(mesh->SetIndices(turned.data(), turned.size(), 0, kMeshTopologyTriangles, 4));
            EXPECT_EQ(GreenPixels(Draw()), 0u);
        }

        NerraTest::ObjectPtr<Mesh> mesh;
    };
}

TEST_P(MeshStripRenderingTest, AStripSubMeshAndItsTrianglesDrawTheSamePixels)
{
    // A band of four quads as one strip, then a degenerate joint to a second band above it; clockwise on
    // the screen is the front.
    SetLattice(4, 2);
    const std::vector<uint32_t> strip = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9, 9, 5, 5, 10, 6, 11, 7, 12};
    ASSERT_TRUE(mesh->SetIndices(strip.data(), strip.size(), 0, kMeshTopologyTriangleStrip, 4));
    const std::vector<uint8_t> stripPixels = Draw();
    EXPECT_GT(GreenPixels(stripPixels), size_t(kSize * kSize / 4));
    EXPECT_LT(GreenPixels(stripPixels), size_t(kSize * kSize));

    dynamic_array<uint32_t> triangles;
    ASSERT_TRUE(mesh->GetTriangles(triangles, 0));
    EXPECT_EQ(triangles.size(), 3 * CountTrianglesInStrip(strip.data(), strip.size()));
    ExpectListDrawsAsTheStrip({triangles.begin(), triangles.end()}, stripPixels);
}

TEST_P(MeshStripRenderingTest, TheStripOfAGridDrawsAsTheGrid)
{
    SetLattice(10, 10);
    std::vector<uint32_t> grid;
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 10; ++x)
        {
            const uint32_t a = y * 11 + x, b = a + 1, c = a + 11, d = c + 1;
            grid.insert(grid.end(), {a, d, b, a, c, d});   // clockwise on the screen
        }
    dynamic_array<uint32_t> strip;
    ASSERT_TRUE(Stripify(grid.data(), grid.size(), strip));
    ASSERT_TRUE(mesh->SetIndices(strip.data(), strip.size(), 0, kMeshTopologyTriangleStrip, 4));
    const std::vector<uint8_t> stripPixels = Draw();
    EXPECT_GT(GreenPixels(stripPixels), size_t(kSize * kSize / 2));
    ExpectListDrawsAsTheStrip(grid, stripPixels);
}

INSTANTIATE_TEST_SUITE_P(Devices, MeshStripRenderingTest, ::testing::Values(false, true), NerraTest::DeviceName);
