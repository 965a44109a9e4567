#pragma once
// Transform-feedback skinning on OpenGL ES 3: the generated vertex programs that blend vertices by their
// bone matrices (one per channel mask, bones per vertex, method and padded bone count, cached for the
// life of the process) and the three ways bone matrices reach them. Main thread only.

#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Nerra
{
    class DataBufferGLES30;

    // How bone matrices reach the skinning program.
    enum TFMethodKind
    {
        kTFMethodUniform = 0,        // a plain uniform array
        kTFMethodUniformBuffer = 1,  // a uniform block filled from a pooled buffer
        kTFMethodTexture = 2         // an RGBA32F texture, three texels a bone
    };

    // A bone takes 12 floats: rows 0-2 of its column-major matrix.
    const int kTFFloatsPerBone = 12;

    // The bone count rounded up to a multiple of 8.
    int GetTFPaddedBoneCount(int boneCount);

    class TFMethod
    {
    public:
        explicit TFMethod(int kind) : m_Kind(kind) {}
        virtual ~TFMethod() = default;
        TFMethod(const TFMethod&) = delete;
        TFMethod& operator=(const TFMethod&) = delete;

        int GetKind() const { return m_Kind; }
        // Room for floatCount floats to fill before Upload.
        virtual float* GetBuffer(int floatCount) = 0;
        virtual void Upload() = 0;
        // Makes the bones visible to the program at the bone location of its record.
        virtual void Bind(GLint location) = 0;
        virtual void AfterDraw() = 0;
        virtual bool SupportsBoneCount(int paddedBoneCount) const = 0;

    private:
        int m_Kind;
    };

    class UniformTFMethod : public TFMethod
    {
    public:
        UniformTFMethod() : TFMethod(kTFMethodUniform) {}
        float* GetBuffer(int floatCount) override;
        void Upload() override {}
        void Bind(GLint location) override;
        void AfterDraw() override {}
        bool SupportsBoneCount(int paddedBoneCount) const override;

    private:
        std::vector<float> m_Data;
    };

    class UniformBufferTFMethod : public TFMethod
    {
    public:
        UniformBufferTFMethod() : TFMethod(kTFMethodUniformBuffer) {}
        ~UniformBufferTFMethod() override;
        float* GetBuffer(int floatCount) override;
        void Upload() override;
        void Bind(GLint location) override;
        void AfterDraw() override;
        bool SupportsBoneCount(int paddedBoneCount) const override;

        DataBufferGLES30* GetDataBuffer() const { return m_Buffer; }

    private:
        DataBufferGLES30* m_Buffer = nullptr;
        size_t m_Size = 0;
        bool m_Mapped = false;
    };

    class TextureTFMethod : public TFMethod
    {
    public:
        TextureTFMethod() : TFMethod(kTFMethodTexture) {}
        ~TextureTFMethod() override;
        float* GetBuffer(int floatCount) override;
        void Upload() override;
        void Bind(GLint location) override;
        void AfterDraw() override;
        bool SupportsBoneCount(int paddedBoneCount) const override;

        int GetCurrentIndex() const { return m_Current; }
        GLuint GetTexture(int index) const { return m_Textures[index]; }

    private:
        GLuint m_Textures[3] = {0, 0, 0};
        int m_Current = 0;
        int m_Rows = 0;
        int m_AllocatedRows[3] = {0, 0, 0};
    };

    // The first method, in the order uniform array, uniform buffer, texture, that takes the padded count
    // under the current capabilities (the texture method takes any count). Never null.
    TFMethod* CreateTFMethod(int paddedBoneCount);

    struct TFSkinningProgramKey
    {
        uint32_t channelMask = 0;   // bit 0 position, bit 1 normal, bit 5 tangent
        int bonesPerVertex = 4;     // 1, 2 or 4
        int methodKind = kTFMethodUniform;
        int paddedBoneCount = 0;

        bool operator<(const TFSkinningProgramKey& other) const;
        bool operator==(const TFSkinningProgramKey& other) const;
    };

    struct TFSkinningProgram
    {
        GLuint program = 0;
        GLuint vertexShader = 0;
        // The location of "bones", or for the uniform-buffer method the block index of "MtxBlock".
        GLint boneLocation = -1;
        GLint vertexLocation = -1;
        GLint normalLocation = -1;
        GLint tangentLocation = -1;
        GLint boneIndicesLocation = -1;
        GLint boneWeightsLocation = -1;
    };

    // The vertex shader text of a key.
    std::string GenerateTFSkinningVertexShader(const TFSkinningProgramKey& key);
    // The cached program of the key, compiled and linked on first use; null when it does not compile or
    // link (the failure is printed, nothing is cached, and the next call tries again).
    const TFSkinningProgram* GetTFSkinningProgram(const TFSkinningProgramKey& key);
    size_t GetTFSkinningProgramCount();
    // Deletes every cached program, its vertex shader and the shared fragment shader (engine shutdown).
    void ReleaseTFSkinningPrograms();
}
