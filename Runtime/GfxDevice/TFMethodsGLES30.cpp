/*
 * Carries bone matrices to the transform feedback skinning programs in one of three ways: a
 * uniform array, a uniform buffer or a floating-point texture. CreateTFMethod picks the way from
 * the padded bone count and the limits of the device. For a draw, the caller fills the memory
 * GetBuffer returns, calls Upload and Bind, draws, then calls AfterDraw. The buffer and texture
 * forms may hand out a scratch array shared by all their instances, so one instance's bones have
 * to be uploaded before another asks for memory.
 */
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/TFSkinningProgramGLES30.h"
#include "Runtime/GfxDevice/VBOGLES30.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <algorithm>

namespace Nerra
{
    namespace
    {
        // Bone data of the methods that do not write into GL memory directly: grown, never shrunk.
        std::vector<float>& UniformBufferScratch()
        {
            static std::vector<float> scratch;
            return scratch;
        }
        std::vector<float>& TextureScratch()
        {
            static std::vector<float> scratch;
            return scratch;
        }

        // Growing can move the array, so a pointer from an earlier call must not be kept.
        float* GrowScratch(std::vector<float>& scratch, int floatCount)
        {
            if (scratch.size() < size_t(floatCount))
                scratch.resize(size_t(floatCount));
            return scratch.data();
        }

        // Each bone is three RGBA texels, 12 floats; the shader supplies the constant fourth
        // vector of the matrix itself.
        const int kTexelsPerBone = 3;
    }

    // Rounds up to a multiple of 8: 1 gives 8, 8 stays 8, 9 gives 16, and 0 or less gives 0.
    // Programs are keyed by this number, so meshes with 9 to 16 bones can share one.
    int GetTFPaddedBoneCount(int boneCount) { return std::max(boneCount + 7, 0) / 8 * 8; }

    // ---- uniform array

    float* UniformTFMethod::GetBuffer(int floatCount)
    {
        const size_t count = size_t(std::max(floatCount, 0));
        // The size has to match exactly, not merely suffice, because Bind works out the number of
        // vectors from it.
        if (m_Data.size() != count)
            m_Data.resize(count);
        return m_Data.data();
    }

    void UniformTFMethod::Bind(GLint location)
    {
        // Sets the program in use, which therefore has to be the skinning program. 80 bones are
        // 960 floats, sent as 240 vectors.
        gGL.Uniform4fv(location, GLsizei(m_Data.size() / 4), m_Data.data());
    }

    bool UniformTFMethod::SupportsBoneCount(int paddedBoneCount) const
    {
        // Four components make a vector, 10 vectors are held back and a bone takes three. With
        // 1024 components that is (256 - 10) / 3 = 82, so 80 padded bones fit and 88 do not.
        return paddedBoneCount < (GetGraphicsCaps().maxVertexUniformComponents / 4 - 10) / 3;
    }

    // ---- uniform buffer

    UniformBufferTFMethod::~UniformBufferTFMethod()
    {
        if (m_Buffer == nullptr)
            return;
        if (m_Mapped)
            m_Buffer->Unmap();
        m_Buffer->Release();
    }

    float* UniformBufferTFMethod::GetBuffer(int floatCount)
    {
        floatCount = std::max(floatCount, 0);
        if (m_Buffer)
        {
            // A buffer that was filled but never uploaded is still mapped, and it must be unmapped
            // before it goes back to the pool.
            if (m_Mapped)
                m_Buffer->Unmap();
            m_Buffer->Release();
        }
        m_Mapped = false;
        m_Size = size_t(floatCount) * sizeof(float);
        m_Buffer = GetDataBufferPoolGLES30().Acquire(m_Size, kDataBufferDynamicUniforms);
        if (IsBufferMappingAllowedGLES30() && m_Size > 0)
        {
            m_Buffer->EnsureStorage(m_Size);
            // Invalidating drops the old contents, so the caller has to write every float it asked
            // for. The pointer is good until Upload unmaps the buffer.
            if (void* mapped = m_Buffer->MapRange(0, m_Size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT))
            {
                m_Mapped = true;
                return static_cast<float*>(mapped);
            }
        }
        // Without mapping (or when the driver refuses it) the bones go through the scratch array.
        return GrowScratch(UniformBufferScratch(), floatCount);
    }

    void UniformBufferTFMethod::Upload()
    {
        if (m_Buffer == nullptr)
            return;
        // m_Mapped records where GetBuffer sent the caller: mapped bones are already in the
        // buffer, while the others still have to be copied out of the scratch array.
        if (m_Mapped)
            m_Buffer->Unmap();
        else
        {
            m_Buffer->EnsureStorage(m_Size);
            if (m_Size > 0)
                m_Buffer->Upload(0, m_Size, UniformBufferScratch().data());
        }
        m_Mapped = false;
        m_Buffer->MarkUpdated();
    }

    void UniformBufferTFMethod::Bind(GLint)
    {
        // Binding point 0 is the one GetTFSkinningProgram assigns to MtxBlock, so the location
        // argument is not needed.
        if (gGLExt->BindBufferBase)
            gGLExt->BindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer ? m_Buffer->GetName() : 0);
        // The device's uniform blocks bind slot 0 again at their next commit.
        GetDeviceStateGLES20().constantBuffers.ForgetBinding(0);
    }

    void UniformBufferTFMethod::AfterDraw()
    {
        if (m_Buffer == nullptr)
            return;
        // The use is recorded while the buffer is still held. After the release this object has no
        // buffer, so the next draw needs GetBuffer and Upload again.
        m_Buffer->MarkUsed();
        m_Buffer->Release();
        m_Buffer = nullptr;
        m_Size = 0;
    }

    bool UniformBufferTFMethod::SupportsBoneCount(int paddedBoneCount) const
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // A bone takes 48 bytes, three vectors of 16. A block limit of 16384 bytes gives 341,
        // enough for 336 padded bones but not for 344.
        return caps.tfBonesInUniformBuffer && caps.maxUniformBlockSize / 48 >= paddedBoneCount;
    }

    // ---- texture

    TextureTFMethod::~TextureTFMethod()
    {
        for (GLuint& texture : m_Textures)
            if (texture != 0)
                gGL.DeleteTextures(1, &texture);
    }

    float* TextureTFMethod::GetBuffer(int floatCount)
    {
        floatCount = std::max(floatCount, 0);
        // One row per bone, so the row count is also the texture height.
        m_Rows = floatCount / kTFFloatsPerBone;
        return GrowScratch(TextureScratch(), floatCount);
    }

    void TextureTFMethod::Upload()
    {
        GLuint& texture = m_Textures[m_Current];
        if (texture == 0)
            gGL.GenTextures(1, &texture);
        // Unit 0 is the one Bind uses; the device is told what it holds afterwards.
        gGL.ActiveTexture(GL_TEXTURE0);
        gGL.BindTexture(GL_TEXTURE_2D, texture);
        const float* data = TextureScratch().data();
        // Storage is replaced only when this texture has too few rows; otherwise the rows are
        // overwritten in place. 32-bit float textures are not filterable in OpenGL ES 3.0, so
        // without the nearest filters the texture would be incomplete.
        if (m_AllocatedRows[m_Current] < m_Rows)
        {
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kTexelsPerBone, m_Rows, 0, GL_RGBA, GL_FLOAT, data);
            m_AllocatedRows[m_Current] = m_Rows;
        }
        else if (m_Rows > 0)
            gGL.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kTexelsPerBone, m_Rows, GL_RGBA, GL_FLOAT, data);
        gGL.BindTexture(GL_TEXTURE_2D, 0);
        GetGfxDeviceGLES().AfterDirectTextureBind();
    }

    void TextureTFMethod::Bind(GLint)
    {
        gGL.ActiveTexture(GL_TEXTURE0);
        gGL.BindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
    }

    void TextureTFMethod::AfterDraw()
    {
        gGL.BindTexture(GL_TEXTURE_2D, 0);
        GetGfxDeviceGLES().AfterDirectTextureBind();
        // Moves to the next of three textures, so the one just drawn with is not written again
        // until two others have had their turn.
        m_Current = (m_Current + 1) % 3;
    }

    bool TextureTFMethod::SupportsBoneCount(int paddedBoneCount) const
    {
        return GetGraphicsCaps().maxTextureSize >= paddedBoneCount;
    }

    TFMethod* CreateTFMethod(int paddedBoneCount)
    {
        // The temporaries exist only to be asked for their limits and hold no GL objects. The
        // order is a preference: uniform array, then uniform buffer, then texture, which is
        // returned without a check of its own. The caller owns the result.
        UniformTFMethod uniform;
        if (uniform.SupportsBoneCount(paddedBoneCount))
            return new UniformTFMethod();
        UniformBufferTFMethod uniformBuffer;
        if (uniformBuffer.SupportsBoneCount(paddedBoneCount))
            return new UniformBufferTFMethod();
        return new TextureTFMethod();
    }
}
