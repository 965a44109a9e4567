/*
 * Checks skinning by transform feedback on an OpenGL ES 3.0 device against the CPU skinning of the
 * same data. A typical test builds a destination vertex buffer, describes the mesh in a skinning
 * info, uploads the source records, then the bone poses, and flushes the batch; the result is read
 * back as floats or drawn into a 16x16 back buffer. The order matters: the method, program and
 * vertex array are looked at after the pose update, because that is where they are set up. Two
 * things are shared beyond one info: the global graphics capabilities, which the tests edit to
 * steer the choice of method, and the list of meshes waiting for the next flush. Recorded GL calls
 * cover what the buffers alone can't show, such as draw order and the number of uploads.
 */
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLCopyProgram.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/GfxDevice/TFSkinningProgramGLES30.h"
#include "Runtime/GfxDevice/TransformFeedbackSkinningGLES30.h"
#include "Runtime/GfxDevice/VBOGLES30.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Runtime/GfxDevice/ES3DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::GLCall;
using NerraTest::GLESCallRecorder;

namespace
{
    // One bit per vertex channel, at the position of the channel's enum value; the destination,
    // the skinning info and the CPU job flags are all derived from the same mask.
    const uint32_t kPositionNormal = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal);
    const uint32_t kPositionNormalTangent = kPositionNormal | (1u << kVertexChannelTangent);

    // Forty bytes without gaps: position at 0, normal at 12, tangent at 24. The tests depend on
    // this order, since the first 12, 24 or 40 bytes are taken as a ready record for fewer or more
    // channels, and results are compared by indexing ten floats from the position.
    struct Vertex
    {
        float position[3], normal[3], tangent[4];
    };

    // The call recorder keeps arguments as text, so expected GL enums, sizes and object names have
    // to be turned into strings before they are compared.
    std::string Str(long long value) { return std::to_string(value); }

    // A quarter turn about z (x becomes y) that also lifts by (0.5, 0.5, 0).
    Matrix4x4f TurnAndLift()
    {
        // Elements are stored column by column, so m[0] and m[1] are where the x axis goes and
        // m[4] and m[5] where the y axis goes. The point (0.5, 0.25, 0) becomes (-0.25 + 0.5, 0.5
        // + 0.5, 0) = (0.25, 1, 0). The four entries are written after SetTranslate so that they
        // replace its upper left part.
        Matrix4x4f m;
        m.SetTranslate(Vector3f(0.5f, 0.5f, 0));
        m[0] = 0;
        m[1] = 1;
        m[4] = -1;
        m[5] = 0;
        return m;
    }

    // A horizontal bar from x -1 to 0.5: the left pair follows bone 0, the middle pair both, the right
    // pair bone 1; normals point along z, tangents along x.
    std::vector<Vertex> Bar()
    {
        // The outer loop runs over x, so vertices 0 and 1 are the left pair, 2 and 3 the middle, 4
        // and 5 the right, with the lower one first in each pair. The skin table and the triangle
        // list below are written for this order.
        std::vector<Vertex> bar;
        for (float x : {-1.0f, -0.25f, 0.5f})
            for (float y : {-0.25f, 0.25f})
                bar.push_back({{x, y, 0}, {0, 0, 1}, {1, 0, 0, -1}});
        return bar;
    }
    // Four weights, then four bone indices for each vertex, in the order of Bar(). The half and
    // half weights take vertex 3 at (-0.25, 0.25) to the mean of itself and (0.25, 0.25), which is
    // (0, 0.25), when bone 0 is the identity and bone 1 is TurnAndLift().
    const BoneInfluence kBarSkin[6] = {{{1, 0, 0, 0}, {0, 1, 0, 0}},     {{1, 0, 0, 0}, {0, 1, 0, 0}},
                                       {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
                                       {{0, 1, 0, 0}, {0, 1, 0, 0}},     {{0, 1, 0, 0}, {0, 1, 0, 0}}};
    // Two quads of two triangles each, sharing the middle pair 2 and 3. DrawWhite passes the count
    // of 12 by hand, so the two must change together.
    const uint16_t kBarTriangles[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};

    // The process-wide scheduler the CPU skinning jobs run on, as the player creates it.
    struct ScopedJobScheduler
    {
        // Tied to a scope so that the scheduler also goes away when a failed ASSERT returns early
        // from the test.
        ScopedJobScheduler() { CreateJobScheduler(); }
        ~ScopedJobScheduler() { DestroyJobScheduler(); }
    };

    // Owns what its helpers create, so a test can leave at a failed ASSERT without cleaning up.
    // The device itself comes from the base fixture, and a test may replace it before it creates
    // buffers or infos.
    class TFSkinningTest : public NerraTest::ES3DeviceTest
    {
    protected:
        // Everything is deleted before the base TearDown runs, while the device and its GL context
        // can still be used.
        void TearDown() override
        {
            // Infos go before the buffers because each holds a pointer to its destination buffer.
            for (GPUSkinningInfo* info : m_Infos)
                device->DeleteGPUSkinningInfo(info);
            for (VBO* vbo : m_VBOs)
                device->DeleteVBO(vbo);
            // Zero means that DrawWhite was not called in this test and there is nothing to
            // delete.
            if (m_DrawProgram != 0)
                ::glDeleteProgram(m_DrawProgram);
            if (m_White != 0)
                ::glDeleteTextures(1, &m_White);
            NerraTest::ES3DeviceTest::TearDown();
        }

        // A mesh buffer whose first stream holds the vertices' channels, as a skinned mesh's destination.
        GLES3VBO* Destination(const std::vector<Vertex>& vertices, uint32_t mask, int stride)
        {
            // Takes the first `stride` bytes of each Vertex, which form a valid record only for
            // the channel sets position (12), position and normal (24) and all three (40). A
            // larger stride would read past the vertex; padded records go through the overload
            // below.
            std::vector<uint8_t> bytes(vertices.size() * size_t(stride));
            for (size_t v = 0; v < vertices.size(); ++v)
                std::memcpy(&bytes[v * size_t(stride)], &vertices[v], size_t(stride));
            return Destination(bytes, int(vertices.size()), mask, stride);
        }
        // The same from vertex records of `stride` bytes.
        GLES3VBO* Destination(std::vector<uint8_t> bytes, int vertexCount, uint32_t mask, int stride)
        {
            GLES3VBO* vbo = static_cast<GLES3VBO*>(device->CreateVBO());
            m_VBOs.push_back(vbo);
            VertexBufferData data;
            // Stream 0, byte offset 0, float format, three components. The position is described
            // whatever the mask says, and the later channels are laid out after its 12 bytes.
            data.channels[kVertexChannelPosition] = {0, 0, kVertexChannelFormatFloat, 3};
            // Channels follow each other in the order position, normal, tangent: the tangent lands
            // at 24 when there are normals, and would land at 12 without them.
            int offset = 12;
            if (mask & (1u << kVertexChannelNormal))
            {
                data.channels[kVertexChannelNormal] = {0, uint8_t(offset), kVertexChannelFormatFloat, 3};
                offset += 12;
            }
            if (mask & (1u << kVertexChannelTangent))
                data.channels[kVertexChannelTangent] = {0, uint8_t(offset), kVertexChannelFormatFloat, 4};
            data.streams[0].channelMask = mask;
            // The stride is given separately from the channel offsets, so a caller can leave room
            // after the last channel, as the padded test does with 48 bytes for 40 bytes of
            // channels.
            data.streams[0].stride = uint8_t(stride);
            data.vertexCount = vertexCount;
            // Points into the by-value parameter, which dies when this function returns, so the
            // pointer is good only for the update call below.
            data.buffer = bytes.data();
            vbo->UpdateVertexData(data);
            return vbo;
        }

        // A skinning info for the vertices (records of `stride` bytes, as in the destination).
        TransformFeedbackSkinningInfo* Info(GLES3VBO* destination, int vertexCount, uint32_t mask, int stride,
                                            int bonesPerVertex = 4)
        {
            // Describes the mesh but uploads nothing; the caller still has to give the source data
            // and the poses before the mesh can be skinned.
            GPUSkinningInfo* info = device->CreateGPUSkinningInfo();
            // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a
            // value and so can't be used in a function that returns one.
            EXPECT_NE(info, nullptr);
            // Registered for deletion in TearDown; a test that deletes an info itself must call
            // Forget first.
            m_Infos.push_back(info);
            info->SetVertexCount(vertexCount);
            info->SetChannelMap(mask);
            info->SetStride(stride);
            info->SetDestVBO(destination);
            info->SetBonesPerVertex(bonesPerVertex);
            return static_cast<TransformFeedbackSkinningInfo*>(info);
        }

        // Keeps TearDown from deleting the info a second time. The info has to come from Info()
        // and still be in the list, since erasing the end iterator is undefined.
        void Forget(GPUSkinningInfo* info) { m_Infos.erase(std::find(m_Infos.begin(), m_Infos.end(), info)); }

        // The floats of the buffer transform feedback wrote last.
        std::vector<float> ReadBack(GLES3VBO* vbo, size_t floats)
        {
            // A stream can have several buffers with `current` naming the one in use, so the
            // record is looked up at each call instead of being kept from before the skinning. The
            // copy-read target is used for the mapping, which leaves the array and transform
            // feedback bindings alone.
            const GLES3VBO::StreamRecord& record = vbo->GetStreamRecord(0);
            // The filler is far from the values the tests expect, so if the mapping fails the
            // comparisons fail visibly instead of passing on zeros.
            std::vector<float> out(floats, -999.0f);
            ::glBindBuffer(GL_COPY_READ_BUFFER, record.buffers[record.current]->GetName());
            if (const void* mapped =
                    ::glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(floats * sizeof(float)), GL_MAP_READ_BIT))
                std::memcpy(out.data(), mapped, floats * sizeof(float));
            ::glUnmapBuffer(GL_COPY_READ_BUFFER);
            ::glBindBuffer(GL_COPY_READ_BUFFER, 0);
            return out;
        }

        // Draws the destination's triangles in white over the black 16x16 back buffer and reads it back.
        std::vector<uint8_t> DrawWhite(GLES3VBO* vbo, int stride)
        {
            // The copy program over a white texel draws the triangles white.
            if (m_DrawProgram == 0)
            {
                // Program and texel are made on the first call and kept in the fixture, since some
                // tests draw before and after skinning and over several cases.
                m_DrawProgram = CreateTextureCopyProgram();
                const uint8_t white[4] = {255, 255, 255, 255};
                ::glGenTextures(1, &m_White);
                ::glBindTexture(GL_TEXTURE_2D, m_White);
                ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
            }
            // Looked up again for each draw, because skinning may have made another buffer current
            // since the last one.
            const GLES3VBO::StreamRecord& record = vbo->GetStreamRecord(0);
            NerraTest::ClearBackBufferForDirectDraw();
            ::glDisable(GL_CULL_FACE);
            ::glUseProgram(m_DrawProgram);
            ::glActiveTexture(GL_TEXTURE0);
            ::glBindTexture(GL_TEXTURE_2D, m_White);
            ::glUniform1i(::glGetUniformLocation(m_DrawProgram, "u_tex"), 0);
            // Only x and y of each position are fed in, and the stride skips the rest of the
            // vertex. The pointer call captures the buffer bound to GL_ARRAY_BUFFER at that
            // moment; the element buffer is unbound so that the index pointer is read from client
            // memory. Culling is off because bending the bar must not hide a triangle by its
            // winding.
            const GLint location = ::glGetAttribLocation(m_DrawProgram, "a_pos");
            ::glBindBuffer(GL_ARRAY_BUFFER, record.buffers[record.current]->GetName());
            ::glVertexAttribPointer(GLuint(location), 2, GL_FLOAT, GL_FALSE, stride, nullptr);
            ::glEnableVertexAttribArray(GLuint(location));
            ::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            ::glDrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, kBarTriangles);
            ::glDisableVertexAttribArray(GLuint(location));
            ::glBindBuffer(GL_ARRAY_BUFFER, 0);
            // Sixteen by sixteen pixels of four bytes. glReadPixels delivers the bottom row first,
            // so a larger y in Lit() is higher up in the image.
            std::vector<uint8_t> rgba(16 * 16 * 4);
            ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
            ::glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            // The calls above went to GL directly and not through the device, so the device is
            // told that the state it remembers may no longer hold.
            device->InvalidateState();
            device->AfterDirectGLDraw();
            return rgba;
        }
        // Looks at the red byte only, which is enough for white on black. Pixel (11, 14) starts at
        // byte (14 * 16 + 11) * 4 = 940.
        static bool Lit(const std::vector<uint8_t>& rgba, int x, int y) { return rgba[size_t(y * 16 + x) * 4] > 128; }

        // Infos still to be deleted by TearDown.
        std::vector<GPUSkinningInfo*> m_Infos;
        // Destinations made by the helpers; nothing removes an entry before TearDown.
        std::vector<VBO*> m_VBOs;
        GLuint m_DrawProgram = 0;
        GLuint m_White = 0;
    };

    // The CPU skinning of the vertices by the poses.
    std::vector<Vertex> CpuSkinned(const std::vector<Vertex>& source, const BoneInfluence* skin, uint32_t mask,
                                   const Matrix4x4f* poses, int boneCount)
    {
        // The reference result. It needs no GL and no job scheduler, as the job is executed
        // directly and its output is returned right after the call.
        std::vector<Vertex> out(source.size());
        SkinJob info = MakeEmptySkinJob();
        info.source = source.data();
        info.destination = out.data();
        // Input and output share the full vertex layout, whichever channels the mask selects, so
        // the normal and tangent offsets hold on both sides.
        info.inputStride = info.outputStride = sizeof(Vertex);
        info.vertexCount = int(source.size());
        info.hasNormals = (mask & (1u << kVertexChannelNormal)) != 0;
        info.hasTangents = (mask & (1u << kVertexChannelTangent)) != 0;
        info.normalOffset = offsetof(Vertex, normal);
        info.tangentOffset = offsetof(Vertex, tangent);
        // Must match the influence type: BoneInfluence carries four weights and four indices.
        info.bonesPerVertex = 4;
        info.influences = skin;
        info.boneCount = boneCount;
        // The job's field is a non-const pointer, hence the cast; the poses stay owned by the
        // caller.
        info.boneMatrices = const_cast<Matrix4x4f*>(poses);
        ExecuteSkinJob(info);
        return out;
    }
}

// Each way of passing bones, forced through the capability limits: the bar is drawn bent and the
// destination holds the CPU skinning (the GPU keeps normals and tangents at unit length).
TEST_F(TFSkinningTest, ATwoBoneBarSkinsLikeTheCpuByEveryBoneMethod)
{
    struct Case
    {
        const char* name;
        // The limit decides whether bones fit in plain uniforms. By the sum used in the bone count
        // test, 1024 leaves (1024 / 4 - 10) / 3 = 82 bones, while 40 leaves (40 / 4 - 10) / 3 = 0
        // and forces another method.
        int uniformComponents;
        // Consulted once plain uniforms are ruled out: true gives the uniform buffer, false the
        // texture.
        bool uniformBuffer;
        // Tells the two uniform buffer cases apart, as both expect the same kind of method.
        bool mapping;
        // Changes how the source records are uploaded, not how bones are passed; it is tried along
        // with one of the cases.
        bool wholeUpload;
        int kind;
    } cases[] = {
        {"uniform array", 1024, true, true, false, kTFMethodUniform},
        {"mapped uniform buffer", 40, true, true, true, kTFMethodUniformBuffer},
        {"uniform buffer from scratch", 40, true, false, false, kTFMethodUniformBuffer},
        {"texture", 40, false, true, false, kTFMethodTexture},
    };
    const std::vector<Vertex> bar = Bar();
    const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), TurnAndLift()};
    // Computed once, since the capabilities varied below must not change the result.
    std::vector<Vertex> cpu = CpuSkinned(bar, kBarSkin, kPositionNormalTangent, poses, 2);
    // Blending two turned directions shortens them: the middle pair's tangent is the mean of (1,
    // 0, 0) and (0, 1, 0), which is (0.5, 0.5, 0) with length 0.7071. Dividing by the length gives
    // (0.7071, 0.7071, 0). Only three components are scaled, so the tangent's fourth one keeps its
    // value.
    for (Vertex& v : cpu)
        for (float* direction : {v.normal, v.tangent})
        {
            const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                           direction[2] * direction[2]);
            for (int k = 0; k < 3; ++k)
                direction[k] /= length;
        }
    // A full copy, from which each case starts again, so one case's limits don't leak into the
    // next.
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps = saved;
        // The capabilities have to be in place before the pose update, which picks the method from
        // them.
        caps.maxVertexUniformComponents = c.uniformComponents;
        caps.tfBonesInUniformBuffer = c.uniformBuffer;
        caps.hasMapBufferRange = c.mapping;
        caps.tfUploadSourceWhole = c.wholeUpload;

        GLES3VBO* vbo = Destination(bar, kPositionNormalTangent, sizeof(Vertex));
        const std::vector<uint8_t> before = DrawWhite(vbo, sizeof(Vertex));
        // Pixel centres in clip space: (11, 8) is (0.4375, 0.0625), inside the straight bar; (11,
        // 14) is (0.4375, 0.8125), above it; (1, 8) is at x -0.8125, near the left end. Without
        // this starting point the checks after the skinning would prove nothing.
        ASSERT_TRUE(Lit(before, 11, 8) && !Lit(before, 11, 14) && Lit(before, 1, 8));

        TransformFeedbackSkinningInfo* info = Info(vbo, 6, kPositionNormalTangent, sizeof(Vertex));
        // The source goes first and the poses second. The flag marks the source as dirty, which
        // asks for an upload.
        device->UpdateSkinSourceData(info, bar.data(), kBarSkin, true);
        device->UpdateSkinBonePoses(info, 2, poses);
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(info->GetMethod(), nullptr);
        EXPECT_EQ(info->GetMethod()->GetKind(), c.kind);
        ASSERT_NE(info->GetProgram(), nullptr);
        // True records this mesh and flushes at once, so the results can be read back right after.
        device->SkinOnGPU(info, true);
        EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));

        // The destination is packed, so vertex v starts at float v * 10: three for the position,
        // three for the normal, four for the tangent.
        const std::vector<float> gpu = ReadBack(vbo, bar.size() * 10);
        for (size_t v = 0; v < bar.size(); ++v)
            for (int k = 0; k < 10; ++k)
                EXPECT_NEAR(gpu[v * 10 + k], (&cpu[v].position[0])[k], 1e-5f) << "vertex " << v << " float " << k;
        // The right end turned up, the left end stayed.
        const std::vector<uint8_t> after = DrawWhite(vbo, sizeof(Vertex));
        // The right pair moved to (0.75, 1) and (0.25, 1), so the bar now covers (11, 14), while
        // at the height of (11, 8) it ends near x 0.28, left of that pixel's centre.
        EXPECT_TRUE(Lit(after, 11, 14));
        EXPECT_FALSE(Lit(after, 11, 8));
        EXPECT_TRUE(Lit(after, 1, 8));
    }
}

// A pose and vertices no half float holds: the texture method samples its bones at high precision, so
// every method lands within 1e-5 of the CPU.
TEST_F(TFSkinningTest, PosesThatHalfFloatsCannotHoldSkinLikeTheCpuByEveryMethod)
{
    struct Case
    {
        const char* name;
        int uniformComponents;
        bool uniformBuffer;
        // The expected kind guards the comparison itself: were the limits to lead to another
        // method, the floats could still agree and the intended path would go unchecked.
        int kind;
    } cases[] = {
        {"uniform array", 1024, true, kTFMethodUniform},
        {"uniform buffer", 40, true, kTFMethodUniformBuffer},
        {"texture", 40, false, kTFMethodTexture},
    };
    std::vector<Vertex> bar = Bar();
    for (size_t v = 0; v < bar.size(); ++v)
    {
        // Each vertex gets its own offset in all three axes, so the points no longer sit on round
        // fractions and no longer lie in one plane.
        bar[v].position[0] += 0.0123457f * float(v + 1);
        bar[v].position[1] -= 0.0098765f * float(v);
        bar[v].position[2] = 0.0031416f * float(v);
    }
    Matrix4x4f turn;
    // Between 0.25 and 0.5 half floats are 1/4096 apart, so 0.3141593 would be stored as 1287/4096
    // = 0.314209. That is off by about 0.00005, five times the tolerance used below.
    turn.SetTranslate(Vector3f(0.1234567f, -0.0456789f, 0.3141593f));
    const float angle = 0.3f;
    // A rotation about z by 0.3 radians, column by column: the x axis goes to (cos, sin), the y
    // axis to (-sin, cos).
    turn[0] = std::cos(angle);
    turn[1] = std::sin(angle);
    turn[4] = -std::sin(angle);
    turn[5] = std::cos(angle);
    // Neither bone is the identity here, so an error in the bone values would show in all six
    // vertices.
    const Matrix4x4f poses[2] = {turn, TurnAndLift()};
    std::vector<Vertex> cpu = CpuSkinned(bar, kBarSkin, kPositionNormalTangent, poses, 2);
    // The same scaling to unit length as in the test above, needed because the GPU result is
    // normalised and the blended CPU directions are not.
    for (Vertex& v : cpu)
        for (float* direction : {v.normal, v.tangent})
        {
            const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                           direction[2] * direction[2]);
            for (int k = 0; k < 3; ++k)
                direction[k] /= length;
        }
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps& caps = GetGraphicsCaps();
        // Mapping and whole-source upload keep the device's own values here; only the way the
        // bones travel is varied.
        caps = saved;
        caps.maxVertexUniformComponents = c.uniformComponents;
        caps.tfBonesInUniformBuffer = c.uniformBuffer;
        GLES3VBO* vbo = Destination(bar, kPositionNormalTangent, sizeof(Vertex));
        TransformFeedbackSkinningInfo* info = Info(vbo, 6, kPositionNormalTangent, sizeof(Vertex));
        device->UpdateSkinSourceData(info, bar.data(), kBarSkin, true);
        device->UpdateSkinBonePoses(info, 2, poses);
        ASSERT_NE(info->GetMethod(), nullptr);
        EXPECT_EQ(info->GetMethod()->GetKind(), c.kind);
        device->SkinOnGPU(info, true);
        EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<float> gpu = ReadBack(vbo, bar.size() * 10);
        for (size_t v = 0; v < bar.size(); ++v)
            for (int k = 0; k < 10; ++k)
                EXPECT_NEAR(gpu[v * 10 + k], (&cpu[v].position[0])[k], 1e-5f) << "vertex " << v << " float " << k;
    }
}

// Transform feedback writes the channels packed: a destination with room between its vertices is skinned
// on the CPU instead, said once, and keeps its other bytes.
TEST_F(TFSkinningTest, ADestinationWhoseStrideIsNotPackedIsSkinnedOnTheCpuAndSaidOnce)
{
    struct PaddedVertex
    {
        // Placed first, so the offsets of normal and tangent inside Vertex hold for the padded
        // record as well.
        Vertex vertex;
        float uv[2];
    };
    const std::vector<Vertex> bar = Bar();
    std::vector<PaddedVertex> padded;
    // The extra floats differ from vertex to vertex, so a write that lands on them or shifts the
    // records shows up in the final comparison.
    for (size_t v = 0; v < bar.size(); ++v)
        padded.push_back({bar[v], {float(v), 0.5f}});
    std::vector<uint8_t> bytes(padded.size() * sizeof(PaddedVertex));
    std::memcpy(bytes.data(), padded.data(), bytes.size());
    const int stride = int(sizeof(PaddedVertex));
    GLES3VBO* vbo = Destination(bytes, 6, kPositionNormalTangent, stride);
    TransformFeedbackSkinningInfo* info = Info(vbo, 6, kPositionNormalTangent, stride);
    // Packed would be 12 + 12 + 16 = 40 bytes for these channels, against the 48 given.
    EXPECT_FALSE(info->IsDestinationPacked());
    const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), TurnAndLift()};

    // Lives across both frames, because the count of one error is meant for the two skinnings
    // together.
    NerraTest::LogCapture log;
    for (int frame = 0; frame < 2; ++frame)
    {
        // Only the first frame marks the source as dirty; the second has to work from what was
        // given before. Skinning starts from the source and not from the last result, so repeating
        // it doesn't bend the bar twice.
        device->UpdateSkinSourceData(info, padded.data(), kBarSkin, frame == 0);
        device->UpdateSkinBonePoses(info, 2, poses);
        // A fresh recorder for each frame, so each frame is checked on its own for having made no
        // transform feedback draw.
        GLESCallRecorder recorder;
        device->SkinOnGPU(info, true);
        EXPECT_TRUE(recorder.CallsTo("glDrawArrays").empty());
    }
    EXPECT_EQ(log.Count(LogType_Error), 1u) << log.ConsoleText();
    EXPECT_TRUE(log.HasError("GPU skinning: the destination stride 48 is not the packed size 40 of its channels"));
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));

    SkinJob expected = MakeEmptySkinJob();
    // Starts as a copy of the padded input. The job writes only the skinned channels, so the extra
    // floats keep their input values and can be compared too.
    std::vector<PaddedVertex> cpu = padded;
    expected.source = padded.data();
    expected.destination = cpu.data();
    expected.inputStride = expected.outputStride = stride;
    expected.vertexCount = 6;
    expected.hasNormals = expected.hasTangents = 1;
    expected.normalOffset = offsetof(Vertex, normal);
    expected.tangentOffset = offsetof(Vertex, tangent);
    expected.bonesPerVertex = 4;
    expected.influences = kBarSkin;
    expected.boneCount = 2;
    expected.boneMatrices = const_cast<Matrix4x4f*>(poses);
    ExecuteSkinJob(expected);
    // Twelve floats for each vertex, ten skinned and two carried along.
    const std::vector<float> skinned = ReadBack(vbo, padded.size() * 12);
    for (size_t v = 0; v < padded.size(); ++v)
        for (int k = 0; k < 12; ++k)
            EXPECT_FLOAT_EQ(skinned[v * 12 + k], (&cpu[v].vertex.position[0])[k]) << "vertex " << v << " float " << k;
    // The right end turned up.
    EXPECT_NEAR(skinned[5 * 12 + 1], 1.0f, 1e-5f);
}

// Three meshes recorded without drawing, the fourth runs all four in one batch with rasterisation off,
// grouped by program, each one point draw into its own destination.
TEST_F(TFSkinningTest, FourMeshesSkinInOneBatchOrderedByProgram)
{
    const std::vector<Vertex> bar = Bar();
    const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), TurnAndLift()};
    // Normal-only and tangent meshes alternate: two programs.
    const uint32_t masks[4] = {kPositionNormalTangent, kPositionNormal, kPositionNormalTangent, kPositionNormal};
    TransformFeedbackSkinningInfo* infos[4];
    GLES3VBO* vbos[4];
    for (int i = 0; i < 4; ++i)
    {
        // Three floats for the position and three for the normal make 24 bytes; the tangent's four
        // floats bring it to 40.
        const int stride = masks[i] == kPositionNormal ? 24 : 40;
        vbos[i] = Destination(bar, masks[i], stride);
        // Source records must have the same stride as the destination, so the normal-only meshes
        // can't be fed from the 40-byte vertices directly.
        std::vector<uint8_t> packed(bar.size() * size_t(stride));
        for (size_t v = 0; v < bar.size(); ++v)
            std::memcpy(&packed[v * size_t(stride)], &bar[v], size_t(stride));
        infos[i] = Info(vbos[i], 6, masks[i], stride);
        device->UpdateSkinSourceData(infos[i], packed.data(), kBarSkin, true);
        device->UpdateSkinBonePoses(infos[i], 2, poses);
    }
    // Compared as pointers: meshes with the same channels, bones per vertex and bone passing share
    // one program object.
    EXPECT_EQ(infos[0]->GetProgram(), infos[2]->GetProgram());
    EXPECT_EQ(infos[1]->GetProgram(), infos[3]->GetProgram());
    ASSERT_NE(infos[0]->GetProgram(), infos[1]->GetProgram());

    // Created after the setup, so that only calls made by recording and flushing are seen.
    GLESCallRecorder recorder;
    // With false the mesh is only put on the list, and the return value is the number of meshes
    // now waiting.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(infos[i]->SkinOnGPU(false), i + 1);
    EXPECT_TRUE(recorder.CallsTo("glDrawArrays").empty());
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetPendingTFSkinningCount(), 3);
    // Adds the fourth mesh and then runs the whole list, which must be empty afterwards.
    device->SkinOnGPU(infos[3], true);
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetPendingTFSkinningCount(), 0);

    const std::string discard = Str(GL_RASTERIZER_DISCARD);
    // The three variables below and this list replay the call log as a small state machine: binds
    // and enables update the current state, and each draw notes the state it was issued under.
    std::vector<std::string> programs;   // the program of each draw, in order
    std::vector<std::string> targets;
    std::string program;
    bool discarding = false;
    // Binding buffer 0 to the transform feedback target is an unbind and is left out, so `targets`
    // ends up with one entry per real destination.
    for (const GLCall& call : recorder.Calls())
    {
        if (call.name == "glEnable" && call.args[0] == discard)
            discarding = true;
        else if (call.name == "glDisable" && call.args[0] == discard)
            discarding = false;
        else if (call.name == "glUseProgram")
            program = call.args[0];
        else if (call.name == "glBindBufferBase" && call.args[0] == Str(GL_TRANSFORM_FEEDBACK_BUFFER) &&
                 call.args[2] != "0")
            targets.push_back(call.args[2]);
        else if (call.name == "glDrawArrays")
        {
            EXPECT_TRUE(discarding);
            // One point for each of the six vertices, starting at 0; drawn as points, each vertex
            // is captured once and in order.
            EXPECT_EQ(call.args, (std::vector<std::string>{Str(GL_POINTS), "0", "6"}));
            programs.push_back(program);
        }
    }
    EXPECT_FALSE(discarding);
    ASSERT_EQ(programs.size(), 4u);
    // The batch is sorted by GL program name, and which of the two programs was created first
    // isn't assumed. Meshes were recorded alternating, so the expected order low, low, high, high
    // can come only from sorting.
    const std::string low = Str(std::min(infos[0]->GetProgram()->program, infos[1]->GetProgram()->program));
    const std::string high = Str(std::max(infos[0]->GetProgram()->program, infos[1]->GetProgram()->program));
    EXPECT_EQ(programs, (std::vector<std::string>{low, low, high, high}));
    EXPECT_EQ(recorder.CallsTo("glUseProgram").size(), 2u) << "consecutive draws share the program";
    EXPECT_EQ(recorder.CallsTo("glBeginTransformFeedback").size(), 4u);
    // std::unique drops only neighbouring duplicates, so the names are sorted first; an unchanged
    // end then means that no two draws shared a destination.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(std::unique(targets.begin(), targets.end()), targets.end()) << "one destination each";
    EXPECT_EQ(targets.size(), 4u);
    // Nothing stays bound after the batch.
    GLint bound = -1;
    ::glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    // The variable starts at -1, so a query that failed to write it would not pass for an unbound
    // object.
    EXPECT_EQ(bound, 0);
    ::glGetIntegerv(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    ::glGetIntegerv(GL_TRANSFORM_FEEDBACK_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    ::glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_FALSE(::glIsEnabled(GL_RASTERIZER_DISCARD));
    // Every mesh got its skinned vertices.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ReadBack(vbos[i], 1)[0], -1.0f, 1e-6f) << i;
}

// A mesh deleted after it was recorded leaves the batch; the others still skin.
TEST_F(TFSkinningTest, AnInfoDeletedBeforeTheFlushLeavesTheBatch)
{
    const std::vector<Vertex> bar = Bar();
    const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), TurnAndLift()};
    TransformFeedbackSkinningInfo* infos[3];
    GLES3VBO* vbos[3];
    for (int i = 0; i < 3; ++i)
    {
        vbos[i] = Destination(bar, kPositionNormalTangent, sizeof(Vertex));
        infos[i] = Info(vbos[i], 6, kPositionNormalTangent, sizeof(Vertex));
        device->UpdateSkinSourceData(infos[i], bar.data(), kBarSkin, true);
        device->UpdateSkinBonePoses(infos[i], 2, poses);
    }
    // Recorded but not drawn, so the list still refers to this info when it is deleted below.
    EXPECT_EQ(infos[0]->SkinOnGPU(false), 1);
    EXPECT_EQ(infos[1]->SkinOnGPU(false), 2);
    // Asking twice in one batch records the mesh once.
    EXPECT_EQ(infos[1]->SkinOnGPU(false), 2);
    // Taken off the fixture's list first, or TearDown would delete the same info again.
    Forget(infos[0]);
    device->DeleteGPUSkinningInfo(infos[0]);
    // Two meshes were waiting; the deletion itself takes one out, without a flush.
    EXPECT_EQ(TransformFeedbackSkinningInfo::GetPendingTFSkinningCount(), 1);
    GLESCallRecorder recorder;
    // Adds the third mesh to the second one, which makes the two draws expected below.
    device->SkinOnGPU(infos[2], true);
    EXPECT_EQ(recorder.CallsTo("glDrawArrays").size(), 2u);
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<Vertex> cpu = CpuSkinned(bar, kBarSkin, kPositionNormalTangent, poses, 2);
    // Starts at 1 because the first info is gone and its destination was not skinned. Float 31 is
    // 3 * 10 + 1, the y of vertex 3.
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(ReadBack(vbos[i], 40)[31], cpu[3].position[1], 1e-5f) << i;
}

// Source records: the destination vertex's whole words, then the skin data of the bones per vertex.
TEST_F(TFSkinningTest, SourceRecordsHoldTheVertexWordsThenTheSkinData)
{
    struct Case
    {
        // Four bones add eight words, two add four and one adds a single index: 24 / 4 + 8 = 14, 6
        // + 4 = 10, 6 + 1 = 7, 10 + 8 = 18. A stride of 26 counts as six whole words and its last
        // two bytes are dropped, which again gives 14.
        int stride, bones, words;
    } cases[] = {{24, 4, 14}, {24, 2, 10}, {24, 1, 7}, {40, 4, 18}, {26, 4, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(TransformFeedbackSkinningInfo::GetSourceStrideWords(c.stride, c.bones), c.words)
            << c.stride << " " << c.bones;

    // Two vertices of 24 bytes with four bones: 56-byte records, laid out as read back.
    const float vertices[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The bone numbers are picked to differ from the weights and from each other, so swapped
    // fields or records would be noticed.
    const BoneInfluence skin[2] = {{{0.5f, 0.5f, 0, 0}, {3, 1, 0, 0}}, {{1, 0, 0, 0}, {2, 0, 0, 0}}};
    // The destination has six vertices but the info says two; the size of the source buffer
    // follows the info.
    TransformFeedbackSkinningInfo* info = Info(Destination(Bar(), kPositionNormal, 24), 2, kPositionNormal, 24);
    GLESCallRecorder recorder;
    // Not marked dirty, yet uploaded, because nothing has been stored for this info so far.
    device->UpdateSkinSourceData(info, vertices, skin, false);
    // Two records of 14 words of four bytes each.
    EXPECT_EQ(info->GetSourceBufferSize(), 112u);
    const std::vector<GLCall> uploads = recorder.CallsTo("glBufferSubData");
    ASSERT_EQ(uploads.size(), 1u);
    // The recorder writes a non-null pointer as "ptr", so the address isn't compared; the content
    // is checked through the mapping below.
    EXPECT_EQ(uploads[0].args, (std::vector<std::string>{Str(GL_UNIFORM_BUFFER), "0", "112", "ptr"}));
    std::vector<uint32_t> stored(28);
    ::glBindBuffer(GL_COPY_READ_BUFFER, info->GetSourceBuffer());
    const void* mapped = ::glMapBufferRange(GL_COPY_READ_BUFFER, 0, 112, GL_MAP_READ_BIT);
    ASSERT_NE(mapped, nullptr);
    std::memcpy(stored.data(), mapped, 112);
    ::glUnmapBuffer(GL_COPY_READ_BUFFER);
    ::glBindBuffer(GL_COPY_READ_BUFFER, 0);
    // The records mix floats and integers, so the same bytes are looked at in both ways: vertex
    // words and weights as floats, bone indices as integers.
    float f[28];
    std::memcpy(f, stored.data(), sizeof(f));
    // Words 0 to 5 are the vertex and 6 to 9 the weights; the indices follow at 10 to 13.
    EXPECT_EQ(std::vector<float>(f, f + 10), (std::vector<float>{1, 2, 3, 4, 5, 6, 0.5f, 0.5f, 0, 0}));
    EXPECT_EQ(std::vector<uint32_t>(stored.begin() + 10, stored.begin() + 14), (std::vector<uint32_t>{3, 1, 0, 0}));
    // The second record begins at word 14. Its first weight is therefore at 14 + 6 = 20 and its
    // first bone index at 14 + 10 = 24.
    EXPECT_EQ(f[14], 7.0f);
    EXPECT_EQ(f[20], 1.0f);
    EXPECT_EQ(stored[24], 2u);
    // The buffer is bound to the uniform target for the upload only.
    const std::vector<GLCall> binds = recorder.CallsTo("glBindBuffer");
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(binds.back().args, (std::vector<std::string>{Str(GL_UNIFORM_BUFFER), "0"}));

    // A known source is uploaded again only when dirty; the whole-upload capability uses glBufferData.
    recorder.Clear();
    // The data pointers are the same as before, but it is the cleared flag that prevents the
    // upload; changed contents would go unnoticed without it.
    device->UpdateSkinSourceData(info, vertices, skin, false);
    EXPECT_TRUE(recorder.CallsTo("glBufferSubData").empty());
    EXPECT_TRUE(recorder.CallsTo("glBufferData").empty());
    // Takes effect on an info that already has its buffer, since the capability is read at upload
    // time.
    GetGraphicsCaps().tfUploadSourceWhole = true;
    device->UpdateSkinSourceData(info, vertices, skin, true);
    EXPECT_TRUE(recorder.CallsTo("glBufferSubData").empty());
    const std::vector<GLCall> whole = recorder.CallsTo("glBufferData");
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].args, (std::vector<std::string>{Str(GL_UNIFORM_BUFFER), "112", "ptr", Str(GL_STATIC_DRAW)}));

    // The vertex array reads the 56-byte records: weights at 24, integer indices at 40.
    recorder.Clear();
    const Matrix4x4f pose = Matrix4x4f::Identity();
    // The vertex array is built by the pose update and not by the source update, so its attribute
    // calls show up only now.
    device->UpdateSkinBonePoses(info, 1, &pose);
    ASSERT_NE(info->GetVertexArray(), 0u);
    // The stride is the fifth argument of this call but the fourth of the integer variant below,
    // which has no normalise flag.
    for (const GLCall& call : recorder.CallsTo("glVertexAttribPointer"))
        EXPECT_EQ(call.args[4], "56");
    // The integer variant hands the bone indices to the shader as integers without turning them
    // into floats.
    const std::vector<GLCall> indices = recorder.CallsTo("glVertexAttribIPointer");
    ASSERT_EQ(indices.size(), 1u);
    EXPECT_EQ(indices[0].args[1], "4");
    EXPECT_EQ(indices[0].args[2], Str(GL_INT));
    EXPECT_EQ(indices[0].args[3], "56");
}

TEST_F(TFSkinningTest, TwoAndOneBoneRecordsFollowTheVertexWithTheirInfluences)
{
    // Two vertices of 12 bytes: two bones add weights then indices (5 + 4 words), one bone its index (3 + 1).
    const float vertices[6] = {1, 2, 3, 4, 5, 6};
    // Two weights followed by two indices; this type is half the size of BoneInfluence.
    const BoneInfluence2 two[2] = {{{0.25f, 0.75f}, {5, 6}}, {{1, 0}, {7, 0}}};
    // With one bone there is no weight to store, so the influence data is just an array of
    // indices.
    const int one[2] = {8, 9};
    struct Case
    {
        int bones;
        // The update call takes this one pointer type whatever the bone count. What it really
        // points to is settled by `bones`, so the two fields must agree in each case.
        const BoneInfluence* skin;
        std::vector<uint32_t> expected;   // the words of both records
    };
    // Copies a float's bit pattern into a word, so vertex floats, weights and integer indices can
    // be compared exactly in one vector. A plain conversion would turn 0.25 into 0.
    auto bits = [](float value) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    const Case cases[] = {
        {2, reinterpret_cast<const BoneInfluence*>(two),
         {bits(1), bits(2), bits(3), bits(0.25f), bits(0.75f), 5, 6,
          bits(4), bits(5), bits(6), bits(1), bits(0), 7, 0}},
        {1, reinterpret_cast<const BoneInfluence*>(one), {bits(1), bits(2), bits(3), 8, bits(4), bits(5), bits(6), 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bones);
        // The bone count has to be set on the info before the source update, because it decides
        // both the record size and how the influence pointer is read.
        TransformFeedbackSkinningInfo* info =
            Info(Destination(Bar(), 1u << kVertexChannelPosition, 12), 2, 1u << kVertexChannelPosition, 12, c.bones);
        device->UpdateSkinSourceData(info, vertices, c.skin, true);
        // Fourteen words make 56 bytes for the two-bone case and eight words make 32 bytes for the
        // one-bone case.
        const size_t bytes = c.expected.size() * sizeof(uint32_t);
        ASSERT_EQ(info->GetSourceBufferSize(), bytes);
        std::vector<uint32_t> stored(c.expected.size());
        ::glBindBuffer(GL_COPY_READ_BUFFER, info->GetSourceBuffer());
        const void* mapped = ::glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
        ASSERT_NE(mapped, nullptr);
        std::memcpy(stored.data(), mapped, bytes);
        ::glUnmapBuffer(GL_COPY_READ_BUFFER);
        ::glBindBuffer(GL_COPY_READ_BUFFER, 0);
        EXPECT_EQ(stored, c.expected);
    }
}

// A change of the padded bone count rebuilds the vertex array, and the method only when it cannot
// take the new count.
TEST_F(TFSkinningTest, ABoneCountChangeRebuildsTheVertexArrayAndAMethodThatCannotTakeIt)
{
    // More than the nine bones asked for at most, and more than the sixteen that nine is padded
    // to.
    std::vector<Matrix4x4f> poses(20, Matrix4x4f::Identity());
    const std::vector<Vertex> bar = Bar();
    TransformFeedbackSkinningInfo* info = Info(Destination(bar, kPositionNormalTangent, 40), 6,
                                               kPositionNormalTangent, 40);
    device->UpdateSkinSourceData(info, bar.data(), kBarSkin, true);
    // (148 / 4 - 10) / 3 = 9: eight bones fit in uniforms, sixteen do not.
    GetGraphicsCaps().maxVertexUniformComponents = 148;
    device->UpdateSkinBonePoses(info, 2, poses.data());
    // Counts are padded upwards: 2, 7 and 3 become 8, 9 becomes 16, and 0 stays 0.
    EXPECT_EQ(info->GetPaddedBoneCount(), 8);
    // Kept as a pointer so that later checks can tell the same method object from a new one of the
    // same kind.
    const TFMethod* first = info->GetMethod();
    ASSERT_EQ(first->GetKind(), kTFMethodUniform);
    ASSERT_NE(info->GetVertexArray(), 0u);

    GLESCallRecorder recorder;
    device->UpdateSkinBonePoses(info, 7, poses.data());
    EXPECT_EQ(info->GetMethod(), first);
    EXPECT_TRUE(recorder.CallsTo("glGenVertexArrays").empty()) << "same padded count";

    // Nine bones would just fit the limit, but the padded sixteen don't, so the uniform method is
    // given up for the next one.
    device->UpdateSkinBonePoses(info, 9, poses.data());
    EXPECT_EQ(info->GetPaddedBoneCount(), 16);
    EXPECT_EQ(info->GetMethod()->GetKind(), kTFMethodUniformBuffer);
    // The old vertex array is deleted along with making the new one, so repeated changes of the
    // count don't pile up objects.
    EXPECT_EQ(recorder.CallsTo("glDeleteVertexArrays").size(), 1u);
    EXPECT_EQ(recorder.CallsTo("glGenVertexArrays").size(), 1u);
    // The program was replaced too, and its bone input has to have been found.
    EXPECT_EQ(info->GetProgram()->boneLocation >= 0, true);

    // Back to eight: the uniform-buffer method takes it and stays; the vertex array is rebuilt.
    recorder.Clear();
    // Eight bones would fit in plain uniforms again, yet the present method is kept as long as it
    // can take the count, so going down doesn't bring the first one back.
    const TFMethod* second = info->GetMethod();
    device->UpdateSkinBonePoses(info, 3, poses.data());
    EXPECT_EQ(info->GetMethod(), second);
    EXPECT_EQ(recorder.CallsTo("glGenVertexArrays").size(), 1u);

    // No bones: nothing to skin, nothing recorded.
    device->UpdateSkinBonePoses(info, 0, poses.data());
    EXPECT_EQ(info->GetPaddedBoneCount(), 0);
    // The return value is the number of waiting meshes, so zero shows that this one was refused.
    EXPECT_EQ(info->SkinOnGPU(false), 0);
    device->SkinOnGPU(info, true);
}

// The texture method's three textures take turns, one per skinning draw.
TEST_F(TFSkinningTest, TheTextureMethodCyclesItsTexturesOnePerDraw)
{
    // Zero bones fit in uniforms with this limit, and the next line rules out the uniform buffer,
    // which leaves the texture.
    GetGraphicsCaps().maxVertexUniformComponents = 40;
    GetGraphicsCaps().tfBonesInUniformBuffer = false;
    const std::vector<Vertex> bar = Bar();
    const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), TurnAndLift()};
    TransformFeedbackSkinningInfo* info = Info(Destination(bar, kPositionNormalTangent, 40), 6,
                                               kPositionNormalTangent, 40);
    device->UpdateSkinSourceData(info, bar.data(), kBarSkin, true);
    std::vector<int> used;
    // Four rounds for three textures, so that the return to the first one is seen.
    for (int frame = 0; frame < 4; ++frame)
    {
        device->UpdateSkinBonePoses(info, 2, poses);
        // The cast comes before the kind is known; only the base call GetKind is made on it until
        // the ASSERT has passed.
        const TextureTFMethod* method = static_cast<const TextureTFMethod*>(info->GetMethod());
        ASSERT_EQ(method->GetKind(), kTFMethodTexture);
        // Read between the pose update and the draw, so it is the texture that this frame's draw
        // uses.
        used.push_back(method->GetCurrentIndex());
        device->SkinOnGPU(info, true);
    }
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
}

// A mesh whose program cannot be built is neither set up nor recorded; its failure is printed.
TEST_F(TFSkinningTest, AMeshWhoseProgramFailsIsNotRecorded)
{
    const std::vector<Vertex> bar = Bar();
    const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), TurnAndLift()};
    TransformFeedbackSkinningInfo* info = Info(Destination(bar, kPositionNormalTangent, 40), 6,
                                               kPositionNormalTangent, 40);
    // The source is complete before the compiler is tampered with, so the missing program is the
    // only reason for the refusal below.
    device->UpdateSkinSourceData(info, bar.data(), kBarSkin, true);
    auto realCompile = gGL.CompileShader;
    // Swaps the shader source for one that can't compile and then really compiles it, so the
    // failure and its log come from GL itself. The lambda captures nothing, as it must convert to
    // a plain function pointer.
    gGL.CompileShader = [](GLuint shader) {
        const char* broken = "#version 300 es\nvoid main() { broken }\n";
        ::glShaderSource(shader, 1, &broken, nullptr);
        ::glCompileShader(shader);
    };
    NerraTest::LogCapture log;
    device->UpdateSkinBonePoses(info, 2, poses);
    // Put back before the first check, so no failing assertion can leave the broken compiler in
    // place for later tests.
    gGL.CompileShader = realCompile;
    // The message is searched in both the console text and the captured log entries, so the check
    // doesn't depend on which of them receives it.
    std::string printed = log.ConsoleText();
    for (const NerraTest::LogCapture::Message& message : log.Messages())
        printed += message.text;
    EXPECT_NE(printed.find("ERROR: Unable to compile Transform Feedback"), std::string::npos) << printed;
    EXPECT_EQ(info->GetProgram(), nullptr);
    EXPECT_EQ(info->GetVertexArray(), 0u);
    GLESCallRecorder recorder;
    EXPECT_EQ(info->SkinOnGPU(false), 0);
    device->SkinOnGPU(info, true);
    EXPECT_TRUE(recorder.CallsTo("glDrawArrays").empty());
    // The next bone update builds it.
    device->UpdateSkinBonePoses(info, 2, poses);
    // The failure is not remembered: a mesh left without a program gets another try at each pose
    // update.
    EXPECT_NE(info->GetProgram(), nullptr);
    // True flushes right after recording, so the number of waiting meshes returned is zero even
    // though this mesh was accepted.
    EXPECT_EQ(info->SkinOnGPU(true), 0);
}

// With the capability turned off the device answers no info, and the mesh skins on the CPU jobs into
// the same destination.
TEST_F(TFSkinningTest, WithoutTheCapabilityNoInfoAndTheCpuSkins)
{
    ScopedJobScheduler scheduler;
    // The global pointer is cleared before the device is destroyed, so nothing can reach a dead
    // device through it.
    SetGfxDevice(nullptr);
    device.reset();
    // Has to be in place before the new device is created. Editing the capabilities afterwards, as
    // other tests do, would come after the device has started up with them.
    SetGraphicsCapsOverride([](GraphicsCaps& caps) { caps.hasTransformFeedbackSkinning = false; });
    {
        NerraTest::LogCapture quiet;
        device.reset(static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30()));
    }
    // Removed at once so that devices created later get their real capabilities.
    SetGraphicsCapsOverride(nullptr);
    SetGfxDevice(device.get());
    device->BeginFrame();
    EXPECT_EQ(device->CreateGPUSkinningInfo(), nullptr);
    // The forwards take the null the renderer then holds.
    device->UpdateSkinSourceData(nullptr, nullptr, nullptr, true);
    device->UpdateSkinBonePoses(nullptr, 0, nullptr);
    device->SkinOnGPU(nullptr, true);
    device->DeleteGPUSkinningInfo(nullptr);

    const std::vector<Vertex> bar = Bar();
    GLES3VBO* vbo = Destination(bar, kPositionNormalTangent, sizeof(Vertex));
    // Has no destination of its own, since SkinMesh is given the vertex buffer to write to.
    SkinJob cpu = MakeEmptySkinJob();
    cpu.source = bar.data();
    cpu.inputStride = cpu.outputStride = sizeof(Vertex);
    cpu.vertexCount = 6;
    cpu.hasNormals = cpu.hasTangents = 1;
    cpu.normalOffset = offsetof(Vertex, normal);
    cpu.tangentOffset = offsetof(Vertex, tangent);
    cpu.bonesPerVertex = 4;
    cpu.influences = kBarSkin;
    cpu.boneCount = 2;
    // Called after the counts are set; it provides the bone matrix array that is filled in just
    // below.
    AllocateSkinJobBuffers(cpu);
    Matrix4x4f* poses = cpu.boneMatrices;
    poses[0].SetIdentity();
    poses[1] = TurnAndLift();
    // The mesh has to be submitted between BeginSkinning and EndSkinning, and the buffer is drawn
    // only after the latter, when the skinned vertices are expected to be in it.
    device->BeginSkinning(1);
    ASSERT_TRUE(device->SkinMesh(cpu, vbo));
    device->EndSkinning();
    const std::vector<uint8_t> after = DrawWhite(vbo, sizeof(Vertex));
    // The same two pixels as in the GPU test: both paths must turn the right end up by the same
    // amount.
    EXPECT_TRUE(Lit(after, 11, 14));
    EXPECT_FALSE(Lit(after, 11, 8));
}

// Descriptions that cannot be skinned are not recorded; the batch draws nothing for them, raises no GL
// error and leaves their destinations as they were (the same buffer in the first stream, its vertices
// unchanged).
TEST_F(TFSkinningTest, DescriptionsThatCannotBeSkinnedAreLeftOut)
{
    const std::vector<Vertex> bar = Bar();
    const std::vector<Vertex> small(bar.begin(), bar.begin() + 2);
    const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), TurnAndLift()};
    // The vertices still contain a position; it is only missing from the mask given to the info.
    const uint32_t kNormalTangent = kPositionNormalTangent & ~(1u << kVertexChannelPosition);
    struct Case
    {
        const char* name;
        int vertexCount, stride, bones;
        bool destination, smallDestination;
        // The value SkinOnGPU(false) must return. The destination that is too small is accepted
        // here with 1 and dropped only at the flush, where its two vertices are held against the
        // six of the source.
        int recorded;
        // Cases that end their initialiser early take these defaults: all three channels, and a
        // setup that succeeds.
        uint32_t mask = kPositionNormalTangent;
        // Separates two kinds of refusal. A stride, bone count or channel set that can't be used
        // stops the setup itself, while a bad vertex count or an absent destination still gets a
        // program and a vertex array but isn't recorded.
        bool setUp = true;   // a program and a vertex array are made
    } cases[] = {
        {"no vertices", 0, 40, 4, true, false, 0},
        {"negative vertex count", -6, 40, 4, true, false, 0},
        {"stride below the channels", 6, 24, 4, true, false, 0, kPositionNormalTangent, false},
        {"three bones per vertex", 6, 40, 3, true, false, 0, kPositionNormalTangent, false},
        {"no position channel", 6, 40, 4, true, false, 0, kNormalTangent, false},
        {"no destination", 6, 40, 4, false, false, 0},
        {"destination of two vertices", 6, 40, 4, true, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Vertex>& vertices = c.smallDestination ? small : bar;
        GLES3VBO* vbo = c.destination ? Destination(vertices, kPositionNormalTangent, 40) : nullptr;
        // Remembered to show that the stream still uses the same buffer afterwards and was not
        // switched to one without results.
        const DataBufferGLES30* buffer = nullptr;
        if (vbo != nullptr)
            buffer = vbo->GetStreamRecord(0).buffers[vbo->GetStreamRecord(0).current];
        TransformFeedbackSkinningInfo* info = Info(vbo, c.vertexCount, c.mask, c.stride, c.bones);
        device->UpdateSkinSourceData(info, bar.data(), kBarSkin, true);
        device->UpdateSkinBonePoses(info, 2, poses);
        EXPECT_EQ(info->GetProgram() != nullptr && info->GetVertexArray() != 0, c.setUp);
        // Must come before the flush below, which empties the list; for the small destination it
        // makes the flush deal with a mesh that is really waiting.
        EXPECT_EQ(info->SkinOnGPU(false), c.recorded);
        GLESCallRecorder recorder;
        device->SkinOnGPU(info, true);
        EXPECT_TRUE(recorder.CallsTo("glDrawArrays").empty());
        EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
        if (vbo != nullptr)
        {
            const GLES3VBO::StreamRecord& record = vbo->GetStreamRecord(0);
            EXPECT_EQ(record.buffers[record.current], buffer);
            EXPECT_EQ(ReadBack(vbo, 1)[0], -1.0f);
            // All the floats are compared for exact equality, as untouched bytes need no
            // tolerance.
            const std::vector<float> kept = ReadBack(vbo, vertices.size() * 10);
            for (size_t v = 0; v < vertices.size(); ++v)
                for (int k = 0; k < 10; ++k)
                    EXPECT_EQ(kept[v * 10 + k], (&vertices[v].position[0])[k]) << "vertex " << v << " float " << k;
        }
    }
}

// A source first given without vertices or influences has its buffer made but holds nothing: the mesh
// is not recorded until records are uploaded, which the next call does even when not dirty.
TEST_F(TFSkinningTest, ASourceNeverFilledIsNotSkinnedUntilItsRecordsAreUploaded)
{
    const std::vector<Vertex> bar = Bar();
    const Matrix4x4f poses[2] = {Matrix4x4f::Identity(), TurnAndLift()};
    const std::vector<Vertex> cpu = CpuSkinned(bar, kBarSkin, kPositionNormalTangent, poses, 2);
    struct Case
    {
        const char* name;
        // Either pointer alone is not enough, because each record needs both its vertex words and
        // its skin data.
        bool vertices, influences;
    } cases[] = {{"no vertices", false, true}, {"no influences", true, false}, {"neither", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GLES3VBO* vbo = Destination(bar, kPositionNormalTangent, sizeof(Vertex));
        TransformFeedbackSkinningInfo* info = Info(vbo, 6, kPositionNormalTangent, sizeof(Vertex));
        // Started before the first source update, so that an upload of incomplete data would be
        // seen.
        GLESCallRecorder recorder;
        device->UpdateSkinSourceData(info, c.vertices ? bar.data() : nullptr, c.influences ? kBarSkin : nullptr,
                                     true);
        // The buffer object exists from the first call on, so its name alone doesn't tell whether
        // the source can be used.
        EXPECT_NE(info->GetSourceBuffer(), 0u);
        EXPECT_TRUE(recorder.CallsTo("glBufferSubData").empty());
        // Not dirty, still nothing to upload from.
        device->UpdateSkinSourceData(info, nullptr, nullptr, false);
        device->UpdateSkinBonePoses(info, 2, poses);
        // The program is there, so the zero returned below is due to the empty source and not to a
        // failed setup.
        ASSERT_NE(info->GetProgram(), nullptr);
        EXPECT_EQ(info->SkinOnGPU(false), 0);
        device->SkinOnGPU(info, true);
        EXPECT_TRUE(recorder.CallsTo("glDrawArrays").empty());
        EXPECT_EQ(ReadBack(vbo, 1)[0], -1.0f);

        // The first real upload happens without dirty; from then on the mesh skins.
        recorder.Clear();
        // The poses and the vertex array from before stay in use: supplying the records is the
        // only step missing, and no further pose update is needed.
        device->UpdateSkinSourceData(info, bar.data(), kBarSkin, false);
        EXPECT_EQ(recorder.CallsTo("glBufferSubData").size(), 1u);
        EXPECT_EQ(info->SkinOnGPU(false), 1);
        device->SkinOnGPU(info, true);
        EXPECT_EQ(recorder.CallsTo("glDrawArrays").size(), 1u);
        EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
        // Float 31 is again the y of vertex 3, one of the pair that follows both bones.
        EXPECT_NEAR(ReadBack(vbo, 40)[31], cpu[3].position[1], 1e-5f);
        // Now known: without dirty it is kept.
        recorder.Clear();
        // The earlier upload counts as the first one, so from here on the dirty flag alone
        // decides.
        device->UpdateSkinSourceData(info, bar.data(), kBarSkin, false);
        EXPECT_TRUE(recorder.CallsTo("glBufferSubData").empty());
    }
}
