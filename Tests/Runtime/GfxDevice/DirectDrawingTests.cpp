/*
 * Covers the drawing helpers built on the device: immediate shapes, matrix stacks, clears, setters
 * that resolve shader properties, and indirect procedural draws. The recording device keeps the
 * vertices, clears and draws it is given, and the tests examine those records or the device state
 * afterwards. Shapes are checked by their geometry rather than by a fixed vertex list, so the
 * order of faces is free but their winding is not.
 */
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/DirectDrawing.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Tests/Runtime/GfxDevice/RecordingES2Device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Nerra;
using NerraTest::LogCapture;
using NerraTest::RecordingES2Device;

namespace
{
    class DirectDrawingTest : public NerraTest::RecordingES2DeviceTest
    {
    };

    typedef RecordingES2Device::Vertex V;

    V Sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    V Cross(const V& a, const V& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
    float Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // Whether the triangle a, b, c faces away from the centre (the winding every shape face shares).
    bool FacesOutward(const V& a, const V& b, const V& c, const V& centre)
    {
        // The cross product of two edges gives the normal that the winding defines. Its dot
        // product with the line from the shape's centre to the triangle's middle is positive when
        // the face looks outward. This works because the shapes are convex around their centre; a
        // triangle without area gives 0 and fails.
        const V n = Cross(Sub(b, a), Sub(c, a));
        const V mid = {(a.x + b.x + c.x) / 3 - centre.x, (a.y + b.y + c.y) / 3 - centre.y,
                       (a.z + b.z + c.z) / 3 - centre.z};
        return Dot(n, mid) > 0;
    }

    Matrix4x4f Translation(float x)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(x, 0, 0));
        return m;
    }
}

TEST_F(DirectDrawingTest, TheCubeIsSixOutwardQuadsAroundItsCentre)
{
    device->ImmediateShape(1, 2, 3, 0.5f, 0);
    ASSERT_EQ(device->begins.size(), 1u);
    EXPECT_EQ(device->begins[0], kPrimitiveQuads);
    EXPECT_EQ(device->ends, 1);
    // Six faces of four vertices. The size argument is half an edge: with 0.5 around (1, 2, 3), x
    // is either 0.5 or 1.5.
    ASSERT_EQ(device->vertices.size(), 24u);
    const V centre = {1, 2, 3};
    for (size_t q = 0; q < 24; q += 4)
    {
        const V* v = &device->vertices[q];
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(std::fabs(v[k].x - 1), 0.5f);
            EXPECT_FLOAT_EQ(std::fabs(v[k].y - 2), 0.5f);
            EXPECT_FLOAT_EQ(std::fabs(v[k].z - 3), 0.5f);
        }
        // The two triangles the quad is drawn as.
        EXPECT_TRUE(FacesOutward(v[1], v[2], v[0], centre)) << q;
        EXPECT_TRUE(FacesOutward(v[2], v[3], v[0], centre)) << q;
    }
}

TEST_F(DirectDrawingTest, TheDodecahedronIs36OutwardTrianglesOnFourRings)
{
    const float size = 2.0f;
    device->ImmediateShape(0, 0, 0, size, 1);
    ASSERT_EQ(device->begins.size(), 1u);
    EXPECT_EQ(device->begins[0], kPrimitiveTriangles);
    // Twelve pentagons, each cut into three triangles, make 36 triangles and 108 vertices.
    ASSERT_EQ(device->vertices.size(), 108u);
    // The distance from the centre to a corner grows with the size: for 2 it is about 2.5168.
    const float radius = size * 1.258408f;
    bool seen[4] = {};
    for (size_t t = 0; t < 108; t += 3)
    {
        EXPECT_TRUE(FacesOutward(device->vertices[t], device->vertices[t + 1], device->vertices[t + 2], {0, 0, 0}));
        for (size_t k = t; k < t + 3; ++k)
        {
            const V& v = device->vertices[k];
            EXPECT_NEAR(std::sqrt(Dot(v, v)), radius, 1e-3f);
            const float height = v.z / radius;
            const float rings[4] = {0.795f, 0.188f, -0.188f, -0.795f};
            // The rings lie at least 0.376 apart, far more than the tolerance, so a height can
            // match one ring at most. A value of -1 left after the loop means that the vertex is
            // on none of them.
            int ring = -1;
            for (int r = 0; r < 4; ++r)
                if (std::fabs(height - rings[r]) < 1e-3f)
                    ring = r;
            ASSERT_GE(ring, 0) << height;
            seen[ring] = true;
        }
    }
    for (bool ring : seen)
        EXPECT_TRUE(ring);
    // A vertex named for the shape: (0.188, 0.577, 0.795) of the radius.
    bool found = false;
    // Radius and height stay the same when the shape is turned about z, so one known corner is
    // needed to fix its orientation.
    for (const V& v : device->vertices)
        found |= std::fabs(v.x / radius - 0.188f) < 1e-3f && std::fabs(v.y / radius - 0.577f) < 1e-3f &&
                 std::fabs(v.z / radius - 0.795f) < 1e-3f;
    EXPECT_TRUE(found);
}

TEST_F(DirectDrawingTest, AnUnknownShapeReportsAndDrawsNothing)
{
    LogCapture log;
    device->ImmediateShape(0, 0, 0, 1, 2);
    EXPECT_TRUE(log.HasError("Unknown ImmediateShape"));
    // An unknown kind must be refused before ImmediateBegin, as an empty primitive would be
    // recorded here too.
    EXPECT_TRUE(device->begins.empty());
    EXPECT_TRUE(device->vertices.empty());
}

TEST_F(DirectDrawingTest, SixteenPushesReportTheFullStackOncePerStack)
{
    GLMatrixStacks stacks;
    LogCapture log;
    // A new stack already has depth 1, so 15 pushes fill it to 16 without an error. The next push
    // logs one error for each of the three stacks and leaves their depth at 16.
    for (int i = 0; i < 15; ++i)
        stacks.Push(*device);
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    EXPECT_EQ(stacks.view.GetDepth(), 16);
    stacks.Push(*device);
    EXPECT_EQ(log.Count(LogType_Error), 3u);
    for (const auto& message : log.Messages())
        EXPECT_EQ(message.text, "Matrix stack full depth reached");
    EXPECT_EQ(stacks.world.GetDepth(), 16);
    EXPECT_EQ(stacks.projection.GetDepth(), 16);
}

TEST_F(DirectDrawingTest, APopAtDepthOneReportsThriceAndSetsTheIdentityBottoms)
{
    // The device starts with moved matrices, so the identities found at the end can only have been
    // set by the failed pop.
    const Matrix4x4f moved = Translation(5);
    device->SetViewMatrix(moved.GetPtr());
    device->SetWorldMatrix(moved.GetPtr());
    device->SetProjectionMatrix(moved);
    GLMatrixStacks stacks;
    LogCapture log;
    stacks.Pop(*device);
    EXPECT_EQ(log.Count(LogType_Error), 3u);
    EXPECT_TRUE(log.HasError("Matrix stack empty"));
    EXPECT_EQ(stacks.world.GetDepth(), 1);
    const Matrix4x4f identity = Matrix4x4f::Identity();
    for (const float* m : {device->GetWorldMatrix(), device->GetViewMatrix(), device->GetProjectionMatrix()})
        EXPECT_EQ(std::memcmp(m, identity.GetPtr(), sizeof(identity)), 0);
}

TEST_F(DirectDrawingTest, APopRestoresWhatTheMatchingPushSaved)
{
    GLMatrixStacks stacks;
    const Matrix4x4f world = Translation(1), view = Translation(2), projection = Translation(3);
    // Setting the view resets the world matrix, so the view goes first.
    device->SetViewMatrix(view.GetPtr());
    device->SetWorldMatrix(world.GetPtr());
    device->SetProjectionMatrix(projection);
    // Pushing twice saves the same matrices at two levels. The first pop must bring them back
    // after the change below, and the second must still find its own copy.
    stacks.Push(*device);
    stacks.Push(*device);
    const Matrix4x4f other = Translation(9);
    device->SetViewMatrix(other.GetPtr());
    device->SetWorldMatrix(other.GetPtr());
    device->SetProjectionMatrix(other);
    LogCapture log;
    stacks.Pop(*device);
    // Element 12 is the x translation of a column-major matrix. This also checks the order inside
    // Pop: restoring the view after the world matrix would reset the latter.
    EXPECT_EQ(device->GetWorldMatrix()[12], 1.0f);
    EXPECT_EQ(device->GetViewMatrix()[12], 2.0f);
    EXPECT_EQ(device->GetProjectionMatrix()[12], 3.0f);
    stacks.Pop(*device);
    EXPECT_EQ(device->GetWorldMatrix()[12], 1.0f);
    EXPECT_EQ(log.Count(LogType_Error), 0u);
}

TEST_F(DirectDrawingTest, ClearRenderTargetClearsTheCurrentDevice)
{
    const float green[4] = {0, 1, 0, 1};
    device->clears.clear();
    // No device is passed, so the call has to reach the current one. The record shows that the
    // flags arrived, and the pixel read back shows that the clear took effect.
    ClearRenderTarget(kGfxClearColor, green, 1.0f, 0);
    ASSERT_FALSE(device->clears.empty());
    EXPECT_EQ(device->clears[0], uint32_t(kGfxClearColor));
    uint8_t rgba[4] = {};
    device->CaptureScreenshot(3, 3, 1, 1, rgba);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[0], 0);
}

TEST_F(DirectDrawingTest, PropertyDrivenSettersResolveConstantsAndProperties)
{
    Prismal::InitializeGlobals();
    Prismal::PropertySheet sheet;
    const int shininessName = 901, colorName = 902, alphaName = 903;
    sheet.SetFloat(shininessName, 0.25f);
    sheet.SetFloat(alphaName, 0.5f);
    sheet.SetVectorValues(colorName, 0.1f, 0.2f, 0.3f, 0.4f);

    // A colour from one property, and one from components of which one is a property.
    Prismal::PassVector wholeColor;
    // A reference on the whole vector takes all four components from one property. Without it each
    // component resolves by itself: here x and w are constants, y reads 0.25 from the sheet and
    // the untouched z stays 0.
    wholeColor.ref = colorName;
    Prismal::PassVector mixedColor;
    mixedColor.x.val = 1.0f;
    mixedColor.y.ref = shininessName;
    mixedColor.w.val = 1.0f;
    EXPECT_EQ(Prismal::ResolvePassVector(wholeColor, &sheet), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(Prismal::ResolvePassVector(mixedColor, &sheet), Vector4f(1.0f, 0.25f, 0.0f, 1.0f));

    ApplyColorWithProperties(*device, wholeColor, &sheet);
    EXPECT_EQ(device->GetBuiltinParamValues().GetVectorParam(kShaderVecFFColor), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));

    Prismal::ParserValue start, end, density;
    start.val = 2.0f;
    end.ref = shininessName;
    density.val = 0.75f;
    // Constants and references are mixed on purpose. The end resolves to 0.25, below the start of
    // 2, and both arrive unchanged, so the setter neither sorts nor clamps them.
    ApplyFogWithProperties(*device, kFogLinear, start, end, density, mixedColor, &sheet);
    EXPECT_EQ(device->GetFogParams().mode, kFogLinear);
    EXPECT_EQ(device->GetFogParams().start, 2.0f);
    EXPECT_EQ(device->GetFogParams().end, 0.25f);
    EXPECT_EQ(device->GetFogParams().density, 0.75f);
    EXPECT_EQ(device->GetFogParams().color.g, 0.25f);

    GfxBlendState blend;
    const DeviceBlendState* state = device->CreateBlendState(blend);
    Prismal::ParserValue alphaRef;
    alphaRef.ref = alphaName;
    // The alpha reference is not part of the state object but is resolved when the state is
    // applied, so one state can serve different property values.
    ApplyBlendStateWithProperties(*device, state, alphaRef, &sheet);
    EXPECT_EQ(device->GetGLCache().alphaRef, 0.5f);
}

TEST_F(DirectDrawingTest, IndirectProceduralDrawsNeedTheCapabilitiesAndALiveBuffer)
{
    ComputeBuffer buffer;
    buffer.InitBuffer(4, 16, 256);
    LogCapture log;
    // The buffer is live, so the missing capabilities alone must stop this draw.
    DrawProceduralIndirectWithBuffer(*device, kPrimitiveTriangles, &buffer, 0);
    EXPECT_TRUE(log.HasError("Can't do indirect Graphics.DrawProcedural"));
    EXPECT_TRUE(device->indirectDraws.empty());

    // With both capabilities, as a device that has them reports.
    GetGraphicsCaps().hasComputeShaders = GetGraphicsCaps().hasDrawIndirect = true;
    // Drops the earlier error so that the count of two below belongs to the null and the released
    // buffer.
    log.Clear();
    DrawProceduralIndirectWithBuffer(*device, kPrimitiveTriangles, nullptr, 0);
    ComputeBuffer released;
    released.InitBuffer(1, 4, 0);
    released.DestroyBuffer();
    DrawProceduralIndirectWithBuffer(*device, kPrimitiveTriangles, &released, 0);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_TRUE(log.HasError("Graphics.DrawProcedural with invalid buffer"));

    // Zeroes the counters so that the figures below come from the one draw that succeeds.
    device->ResetFrameStats();
    DrawProceduralIndirectWithBuffer(*device, kPrimitiveTriangles, &buffer, 16);
    ASSERT_EQ(device->indirectDraws.size(), 1u);
    EXPECT_EQ(device->indirectDraws[0], buffer.GetBufferHandle());
    const auto& draws = device->GetFrameStats().GetDrawStats();
    // The real vertex count lies in the buffer and is not known on the CPU, so the statistics add
    // 1 to each figure instead of the true amounts.
    EXPECT_EQ(draws.calls, 1);
    EXPECT_EQ(draws.tris, 1);
    EXPECT_EQ(draws.trisSent, 1);
    EXPECT_EQ(draws.verts, 1);
}
