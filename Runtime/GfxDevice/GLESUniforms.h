#pragma once
// The uniforms of linked GLSL ES programs: their enumeration into program parameters (with the names of
// the fixed-function emulation mapped to the built-in ones and samplers given units), the per-program
// cache of the last value at each location, and the upload of a draw's values. Both GLES devices use it.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstdint>

namespace Nerra
{
    class GfxDevice;
    class BuiltinShaderParamValues;
    class GpuProgramParameters;
    struct GpuProgramParameterCollector;

    // The built-in name of a GLSL-style uniform name ("_glesLightSource[2].position"), or null.
    const char* MapBuiltinUniformName(const char* name);

    // The last value set at each uniform location of one program; starts with every byte 0xFF so the
    // first set always reaches GL.
    class UniformValueCache
    {
    public:
        struct Entry
        {
            uint32_t words[4];
        };

        // Covers the parameters' locations and the two extra ones (-1 for none).
        void Create(const GpuProgramParameters& params, int extraLocation0, int extraLocation1);
        void Destroy() { m_Entries.clear(); }
        int GetCount() const { return int(m_Entries.size()); }
        // Null for a location the cache does not cover.
        Entry* Find(int location)
        {
            return location >= 0 && size_t(location) < m_Entries.size() ? &m_Entries[size_t(location)] : nullptr;
        }

    private:
        dynamic_array<Entry> m_Entries;
    };

    // Uploads N components when they differ from the cached ones; integers are truncated from the floats.
    void SetCachedUniform1(UniformValueCache& cache, bool isInt, int location, const float value[4]);
    void SetCachedUniform2(UniformValueCache& cache, bool isInt, int location, const float value[4]);
    void SetCachedUniform3(UniformValueCache& cache, bool isInt, int location, const float value[4]);
    void SetCachedUniform4(UniformValueCache& cache, bool isInt, int location, const float value[4]);
    // By component count 1..4; other counts do nothing.
    void SetUniformVectorByCount(UniformValueCache& cache, bool isInt, int location, int count, const float value[4]);

    // Binds the program, enumerates its uniforms (with samplers assigned units when assignSamplers) and
    // registers its uniform blocks with the active device.
    void FillGlslProgramParameters(GLuint program, GpuProgramParameters& params,
                                   GpuProgramParameterCollector* collector, bool assignSamplers);
    void EnumerateGlslUniforms(GLuint program, GpuProgramParameters& params, GpuProgramParameterCollector* collector,
                               bool assignSamplers);

    // Uploads every value parameter from the value buffer (or, without one, from the built-in values)
    // and answers the buffer position after the values.
    const uint8_t* ApplyProgramUniforms(UniformValueCache& cache, const GpuProgramParameters& params,
                                        const BuiltinShaderParamValues& builtins, const uint8_t* values);

    // Applies the device's pending per-draw properties to a GLSL program's parameters, then empties them.
    void ApplyPendingPropertyBlock(GfxDevice& device, bool glslProgramSet, const GpuProgramParameters& params,
                                   UniformValueCache& cache);
}
