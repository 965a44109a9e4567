#pragma once
// Fixed-function emulation for the OpenGL ES devices: the per-unit texture state, the key a draw's
// fixed-function state reduces to, the GLSL ES text generated for a key, and the process-wide caches of
// generated shaders and linked programs. Main thread only; the caches are unlocked.

#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLESUniforms.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <string>

namespace Nerra
{
    class BuiltinShaderParamValues;
    class ConstantBufferPool;

    // One texture unit of the device as the fixed-function path sees it.
    struct TextureUnitStateGLES20
    {
        Matrix4x4f matrix;
        float envColor[4] = {-1, -1, -1, -1};
        int texture = -1;      // GL name bound on the unit; -1 unknown
        int colorCombiner = -1;
        int alphaCombiner = -1;
        int dim = 0;
        int texGen = -1;       // 0 none, 1 sphere map, 2 object linear, 3 eye linear, 4 cube reflection, 5 cube normal
        bool identity = true;
        bool projected = false;
        bool needsPosition = false;
        bool needsNormal = false;

        TextureUnitStateGLES20() { matrix.SetIdentity(); }
        void Reset();
        // Mode, derived needs, matrix (identity when the flag is set) and the projected flag.
        void SetTransform(int dimension, int texGenMode, bool identityMatrix, const float values[16]);
    };

    enum
    {
        kFixedFunctionMaxUnits = 8,
        kFixedFunctionMaxLights = 4,
    };

    enum FixedFunctionFeature : uint8_t
    {
        kFFLighting = 1 << 0,
        kFFSeparateSpecular = 1 << 1,
        kFFAllLightsDirectional = 1 << 2,
        kFFPoints = 1 << 3,
        kFFConstantColor = 1 << 4,
        kFFColorMaterialAmbientDiffuse = 1 << 5,
        kFFColorMaterialEmission = 1 << 6,
    };

    struct FixedFunctionKey
    {
        uint32_t colorCombiners[kFixedFunctionMaxUnits];
        uint32_t alphaCombiners[kFixedFunctionMaxUnits];
        uint32_t texGen[kFixedFunctionMaxUnits];
        uint32_t lightTypes;    // 4 bits per light
        uint32_t unitFlags;     // bit 2i matrix used, bit 2i+1 projected
        uint8_t cubeMask;
        uint8_t unitCount;
        uint8_t lightCount;
        uint8_t fogMode;
        uint8_t alphaTest;
        uint8_t features;

        // Every field all-one.
        FixedFunctionKey();

        bool UsesMatrix(int unit) const { return (unitFlags >> (2 * unit)) & 1u; }
        bool IsProjected(int unit) const { return (unitFlags >> (2 * unit + 1)) & 1u; }
        bool IsCube(int unit) const { return (cubeMask >> unit) & 1u; }
        int GetLightType(int light) const { return int((lightTypes >> (4 * light)) & 0xFu); }
        bool Has(uint8_t feature) const { return (features & feature) != 0; }
    };

    // What the key is built from: the device's fixed-function and texture-unit state.
    struct FixedFunctionState
    {
        bool lighting = false;
        bool separateSpecular = false;
        int colorMaterial = 0;          // 0 none, 1 emission, 2 ambient and diffuse
        int lightCount = 0;
        const int* lightTypes = nullptr;   // kFixedFunctionMaxLights entries
        int unitsInUse = 0;
        const TextureUnitStateGLES20* units = nullptr;
        bool vertexColorPresent = true;
        int alphaTest = 0;              // compare code of the blend state
        int topology = 0;
    };

    FixedFunctionKey BuildFixedFunctionKey(const FixedFunctionState& state, int fogMode);

    // Lexicographic orders over the fields each cache distinguishes.
    bool CompareFixedFunctionProgramKeys(const FixedFunctionKey& a, const FixedFunctionKey& b);
    bool CompareFixedFunctionVertexKeys(const FixedFunctionKey& a, const FixedFunctionKey& b);
    bool CompareFixedFunctionFragmentKeys(const FixedFunctionKey& a, const FixedFunctionKey& b);

    // GLSL ES 1.00 text for version 200, GLSL ES 3.00 from 300 (uniform blocks only there, with the
    // capability).
    std::string GenerateFixedFunctionVertexShader(const FixedFunctionKey& key, int version);
    std::string GenerateFixedFunctionFragmentShader(const FixedFunctionKey& key, int version);
    // Channel 0 all four, 1 colour, 2 alpha.
    void WriteCombinerStatement(std::string& out, int unit, uint32_t word, int channel);
    void WriteCombinerSource(std::string& out, int unit, int source, int operand, int channel);

    class FixedFunctionProgramGLES
    {
    public:
        // Links the two shaders (the cache keeps them); the program stays 0 when linking fails.
        FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader);
        ~FixedFunctionProgramGLES();
        FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
        FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

        GLuint GetProgram() const { return m_Program; }
        GLuint GetVertexShader() const { return m_VertexShader; }
        GLuint GetFragmentShader() const { return m_FragmentShader; }
        UniformValueCache& GetValueCache() { return m_Cache; }
        const GpuProgramParameters& GetParams() const { return m_Params; }

    private:
        void Link();

        UniformValueCache m_Cache;
        GLuint m_Program = 0;
        GLuint m_VertexShader = 0;
        GLuint m_FragmentShader = 0;
        GpuProgramParameters m_Params;
    };

    // Each device kind keeps its generated shaders and programs in a cache of its own.
    enum FixedFunctionCacheOwner
    {
        kFixedFunctionCacheGLES2 = 0,
        kFixedFunctionCacheGLES3 = 1,
    };

    // The cached program of the key, generated, compiled and linked on first use. Shaders that fail to
    // compile and programs that fail to link stay cached.
    FixedFunctionProgramGLES& GetFixedFunctionProgram(const FixedFunctionKey& key, int version,
                                                      int owner = kFixedFunctionCacheGLES2);
    void ApplyFixedFunctionProgram(FixedFunctionProgramGLES& program, const BuiltinShaderParamValues& builtins,
                                   ConstantBufferPool& pool);
    // Deletes every cached shader and program.
    void ClearFixedFunctionCache(int owner = kFixedFunctionCacheGLES2);

    struct FixedFunctionCacheSizes
    {
        size_t programs, vertexShaders, fragmentShaders;
    };
    FixedFunctionCacheSizes GetFixedFunctionCacheSizes(int owner = kFixedFunctionCacheGLES2);
}
