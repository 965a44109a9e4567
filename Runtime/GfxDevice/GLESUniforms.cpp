/*
 * Turns the active uniforms of a linked GLSL program into GpuProgramParameters and later uploads
 * values to them. FillGlslProgramParameters binds the program and enumerates it, after which
 * UniformValueCache::Create can size a cache from the resulting locations. For a draw,
 * ApplyProgramUniforms walks the value parameters in order, and ApplyPendingPropertyBlock writes
 * the per-draw overrides. Vectors from both go through the cache they are given, while matrices
 * are uploaded without one. GL uniform calls act on the program in use, so that program has to be
 * current and the cache passed in has to be its own.
 */
#include "Runtime/GfxDevice/GLESUniforms.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GLSLFogPatch.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Nerra
{
    namespace
    {
        typedef std::vector<std::pair<std::string, const char*>> UniformNameTable;

        // Built on the first call and kept from then on, so MapBuiltinUniformName can search it
        // without rebuilding. The keys are owned strings because some are composed in loops; the
        // values are the pointers the name getters return, not copies.
        const UniformNameTable& BuiltinUniformNameTable()
        {
            static const UniformNameTable table = [] {
                UniformNameTable t;
                t.emplace_back("gl_ProjectionMatrix", GetBuiltinMatrixParamName(kShaderMatProj));
                t.emplace_back("gl_NormalMatrix", GetShaderInstanceMatrixParamName(14));
                t.emplace_back("gl_ModelViewProjectionMatrix", GetShaderInstanceMatrixParamName(0));
                t.emplace_back("gl_ModelViewMatrixTranspose", GetShaderInstanceMatrixParamName(4));
                t.emplace_back("gl_ModelViewMatrixInverseTranspose", GetShaderInstanceMatrixParamName(5));
                t.emplace_back("gl_ModelViewMatrix", GetShaderInstanceMatrixParamName(1));
                // The texture matrices take instance slots 6 to 13, so gl_TextureMatrix3 gets slot
                // 9. Slot 14, right after them, is the normal matrix above.
                for (int i = 0; i < 8; ++i)
                    t.emplace_back("gl_TextureMatrix" + std::to_string(i), GetShaderInstanceMatrixParamName(6 + i));
                const std::pair<const char*, int> lightParts[] = {{"diffuse", kShaderVecLightColor0},
                                                                  {"position", kShaderVecLightPosition0},
                                                                  {"spotDirection", kShaderVecSpotDirection0},
                                                                  {"atten", kShaderVecLightAtten0}};
                // Relies on the vector constants of each part being consecutive per light:
                // _glesLightSource[2].position is looked up as kShaderVecLightPosition0 + 2.
                for (const auto& part : lightParts)
                    for (int i = 0; i < kMaxSupportedVertexLights; ++i)
                        t.emplace_back("_glesLightSource[" + std::to_string(i) + "]." + part.first,
                                       GetBuiltinVectorParamName(part.second + i));
                t.emplace_back("_glesLightModel.ambient", GetBuiltinVectorParamName(kShaderVecLightModelAmbient));
                return t;
            }();
            return table;
        }

        // Appends k (at most two digits).
        void WriteArrayIndexSuffix(std::string& name, int k) { name += std::to_string(std::clamp(k, 0, 99)); }

        // What a GL uniform type becomes as a parameter. The meaning of size depends on what, so
        // test what before using it.
        struct UniformKind
        {
            enum { kVector, kMatrix, kSampler, kIgnored } what;
            int type;       // ShaderParamType of vectors
            int size;       // components of vectors, rows/columns of matrices, dimension of samplers
        };

        // Types missing from the switch, such as GL_FLOAT_MAT2, come back as kIgnored, and
        // EnumerateGlslUniforms then registers nothing for them. Shadow samplers share the
        // dimension of their plain counterparts.
        UniformKind ClassifyUniform(GLenum type)
        {
            switch (type)
            {
                case GL_FLOAT: return {UniformKind::kVector, kShaderParamFloat, 1};
                case GL_FLOAT_VEC2: return {UniformKind::kVector, kShaderParamFloat, 2};
                case GL_FLOAT_VEC3: return {UniformKind::kVector, kShaderParamFloat, 3};
                case GL_FLOAT_VEC4: return {UniformKind::kVector, kShaderParamFloat, 4};
                case GL_INT: return {UniformKind::kVector, kShaderParamInt, 1};
                case GL_INT_VEC2: return {UniformKind::kVector, kShaderParamInt, 2};
                case GL_INT_VEC3: return {UniformKind::kVector, kShaderParamInt, 3};
                case GL_INT_VEC4: return {UniformKind::kVector, kShaderParamInt, 4};
                case GL_BOOL: return {UniformKind::kVector, kShaderParamBool, 1};
                case GL_BOOL_VEC2: return {UniformKind::kVector, kShaderParamBool, 2};
                case GL_BOOL_VEC3: return {UniformKind::kVector, kShaderParamBool, 3};
                case GL_BOOL_VEC4: return {UniformKind::kVector, kShaderParamBool, 4};
                case GL_FLOAT_MAT3: return {UniformKind::kMatrix, kShaderParamFloat, 3};
                case GL_FLOAT_MAT4: return {UniformKind::kMatrix, kShaderParamFloat, 4};
                case GL_SAMPLER_2D:
                case GL_SAMPLER_2D_SHADOW: return {UniformKind::kSampler, 0, kTexDim2D};
                case GL_SAMPLER_3D: return {UniformKind::kSampler, 0, kTexDim3D};
                case GL_SAMPLER_CUBE:
                case GL_SAMPLER_CUBE_SHADOW: return {UniformKind::kSampler, 0, kTexDimCUBE};
                default: return {UniformKind::kIgnored, 0, 0};
            }
        }

        // Expects a vector or a matrix: whatever is not kVector is added as a square matrix, so
        // the caller has to sort out samplers and ignored types first.
        void AddOne(GpuProgramParameters& params, const UniformKind& kind, int location, const char* name,
                    int block, int matrixStride, GpuProgramParameterCollector* collector)
        {
            if (kind.what == UniformKind::kVector)
                params.AddVectorParam(location, kind.type, kind.size, name, block, collector);
            else
                params.AddMatrixParam(location, name, kind.size, kind.size, block, collector, matrixStride);
        }

        // A single parameter under the name, or one per element: "base[k]"'s location under "basek".
        void AddArrayUniformVectors(GLuint program, GpuProgramParameters& params, const UniformKind& kind,
                                    int location, const std::string& name, const std::string& base, int arraySize,
                                    int block, int matrixStride, GpuProgramParameterCollector* collector)
        {
            // An array of one element also ends here, under its registered name: "weights[0]" of
            // size 1 becomes the single parameter "weights0".
            if (arraySize <= 1)
            {
                AddOne(params, kind, location, name.c_str(), block, matrixStride, collector);
                return;
            }
            for (int k = 0; k < arraySize; ++k)
            {
                const std::string element = base + "[" + std::to_string(k) + "]";
                std::string parameter = base;
                WriteArrayIndexSuffix(parameter, k);
                AddOne(params, kind, gGL.GetUniformLocation(program, element.c_str()), parameter.c_str(), block,
                       matrixStride, collector);
            }
        }

        // A built-in property name holds a tag in the bits outside kShaderPropBuiltinIndexMask and
        // an index in the bits inside it. Answers the index when the tag matches and -1 otherwise;
        // the upper limit is left for the caller to check.
        int BuiltinIndex(int name, uint32_t tag)
        {
            return (uint32_t(name) & ~kShaderPropBuiltinIndexMask) == tag ? int(uint32_t(name) & kShaderPropBuiltinIndexMask)
                                                                         : -1;
        }

        // N is fixed at compile time, so the compare, the copy and the GL call cover the same
        // components. The compare works on the bits of the floats, even for integers: 1.25 after
        // 1.0 is sent again although both truncate to 1, and -0.0 differs from 0.0.
        template<int N>
        void SetCached(UniformValueCache& cache, bool isInt, int location, const float value[4])
        {
            // Three cases: a covered location is filtered through its entry, a negative one is
            // dropped, and a non-negative one beyond the cache is uploaded on every call.
            if (UniformValueCache::Entry* entry = cache.Find(location))
            {
                if (std::memcmp(entry->words, value, N * 4) == 0)
                    return;
                // Recorded before the GL call below, so the entry matches GL only if the cache's
                // own program is in use at that moment.
                std::memcpy(entry->words, value, N * 4);
            }
            else if (location < 0)
                return;
            if (isInt)
            {
                // Conversion goes toward zero: 2.9 becomes 2 and -2.9 becomes -2. Booleans take
                // this path too, since the callers here pass isInt for every type other than
                // float.
                GLint ints[4];
                for (int i = 0; i < N; ++i)
                    ints[i] = GLint(value[i]);
                if constexpr (N == 1) gGL.Uniform1iv(location, 1, ints);
                else if constexpr (N == 2) gGL.Uniform2iv(location, 1, ints);
                else if constexpr (N == 3) gGL.Uniform3iv(location, 1, ints);
                else gGL.Uniform4iv(location, 1, ints);
            }
            else
            {
                if constexpr (N == 1) gGL.Uniform1fv(location, 1, value);
                else if constexpr (N == 2) gGL.Uniform2fv(location, 1, value);
                else if constexpr (N == 3) gGL.Uniform3fv(location, 1, value);
                else gGL.Uniform4fv(location, 1, value);
            }
        }

        // Floats that are not supplied come from the identity, so a short value still makes a full
        // matrix: with count 12 the last column stays 0, 0, 0, 1, and with count 0 the identity
        // itself is sent.
        void UploadMatrix(int location, int rows, const float* floats, int count)
        {
            float m[16];
            std::memcpy(m, Matrix4x4f::Identity().GetPtr(), sizeof(m));
            std::memcpy(m, floats, size_t(std::clamp(count, 0, 16)) * 4);
            if (rows == 3)
            {
                // The columns of m are four floats apart, so the upper 3x3 part skips indices 3, 7
                // and 11 and leaves out the last column.
                const float upper[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
                gGL.UniformMatrix3fv(location, 1, GL_FALSE, upper);
            }
            else
                gGL.UniformMatrix4fv(location, 1, GL_FALSE, m);
        }
    }

    const char* MapBuiltinUniformName(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        // The whole string has to match, so "gl_ModelViewMatrix" is not confused with the longer
        // names that begin with it.
        for (const auto& entry : BuiltinUniformNameTable())
            if (entry.first == name)
                return entry.second;
        return nullptr;
    }

    // Sized by the highest location and not by the number of parameters, so that Find can index
    // directly: a highest location of 11 gives 12 entries, whether or not each is used. Calling it
    // again drops the values cached before.
    void UniformValueCache::Create(const GpuProgramParameters& params, int extraLocation0, int extraLocation1)
    {
        int highest = std::max({params.GetHighestLocation(), extraLocation0, extraLocation1});
        for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
            if (param.IsSingleVector())
                highest = std::max(highest, param.location);
        m_Entries = dynamic_array<Entry>(kMemGfxDevice);
        // If every candidate is -1 this makes zero entries, and Find then answers null for every
        // location.
        m_Entries.resize_uninitialized(size_t(highest + 1));
        if (!m_Entries.empty())
            std::memset(m_Entries.data(), 0xFF, m_Entries.size() * sizeof(Entry));
    }

    void SetCachedUniform1(UniformValueCache& cache, bool isInt, int location, const float value[4])
    {
        SetCached<1>(cache, isInt, location, value);
    }
    void SetCachedUniform2(UniformValueCache& cache, bool isInt, int location, const float value[4])
    {
        SetCached<2>(cache, isInt, location, value);
    }
    void SetCachedUniform3(UniformValueCache& cache, bool isInt, int location, const float value[4])
    {
        SetCached<3>(cache, isInt, location, value);
    }
    void SetCachedUniform4(UniformValueCache& cache, bool isInt, int location, const float value[4])
    {
        SetCached<4>(cache, isInt, location, value);
    }

    // For callers that know the component count only at run time, such as from a parameter's cols;
    // the switch picks the matching compile-time version.
    void SetUniformVectorByCount(UniformValueCache& cache, bool isInt, int location, int count, const float value[4])
    {
        switch (count)
        {
            case 1: SetCachedUniform1(cache, isInt, location, value); break;
            case 2: SetCachedUniform2(cache, isInt, location, value); break;
            case 3: SetCachedUniform3(cache, isInt, location, value); break;
            case 4: SetCachedUniform4(cache, isInt, location, value); break;
            default: break;
        }
    }

    // With assignSamplers the program has to be in use already, because the sampler units are
    // written to the current program. Value and texture parameters are appended to what params
    // holds; only the constant buffers are cleared first.
    void EnumerateGlslUniforms(GLuint program, GpuProgramParameters& params, GpuProgramParameterCollector* collector,
                               bool assignSamplers)
    {
        char name[1024];
        if (GetGraphicsCaps().hasUniformBuffers && gGLExt->GetActiveUniformBlockName &&
            gGLExt->GetActiveUniformBlockiv && gGLExt->UniformBlockBinding)
        {
            GLint blocks = 0;
            gGL.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
            // Clearing first keeps the blocks of an earlier enumeration from staying in the list
            // next to the new ones.
            params.ClearConstantBuffers();
            params.ReserveConstantBuffers(size_t(std::max(blocks, 0)));
            for (GLint i = 0; i < blocks; ++i)
            {
                GLsizei length = 0;
                gGLExt->GetActiveUniformBlockName(program, GLuint(i), sizeof(name), &length, name);
                // Ends the name at the length GL reported, held within the array. A length still
                // at 0 gives an empty name and not the one left from the previous pass.
                name[std::clamp<GLsizei>(length, 0, sizeof(name) - 1)] = '\0';
                GLint size = 0;
                gGLExt->GetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
                params.AddConstantBuffer(InternPropertyName(name), size, i);
                // The binding point is the block's own index, the same number just stored with the
                // constant buffer, so a buffer bound to slot i feeds block i.
                gGLExt->UniformBlockBinding(program, GLuint(i), GLuint(i));
            }
        }

        GLint count = 0;
        gGL.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i)
        {
            GLsizei length = 0;
            GLint arraySize = 0;
            GLenum type = 0;
            gGL.GetActiveUniform(program, GLuint(i), sizeof(name), &length, &arraySize, &type, name);
            name[std::clamp<GLsizei>(length, 0, sizeof(name) - 1)] = '\0';
            // The two fog uniforms do not become parameters, so the upload loops below do not
            // write them.
            if (std::strcmp(name, "_nerra_FogParams") == 0 || std::strcmp(name, "_nerra_FogColor") == 0)
                continue;
            const char* mapped = MapBuiltinUniformName(name);
            std::string registered = mapped ? mapped : name;
            // Tested after the mapping, so that gl_ names found in the table can go on under their
            // built-in name while the remaining ones are dropped.
            if (registered.compare(0, 3, "gl_") == 0)
                continue;

            // GL knows the uniform by its original name, so the query uses name and not the mapped
            // one in registered.
            GLint location = gGL.GetUniformLocation(program, name);
            GLint block = -1;
            GLint matrixStride = 0;
            // A uniform inside a block has no location and GL answers -1. The variable location is
            // then reused for the byte offset within the block, and a block index other than -1
            // tells the two meanings apart.
            if (location == -1 && gGLExt->GetActiveUniformsiv)
            {
                const GLuint index = GLuint(i);
                gGLExt->GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &location);
                gGLExt->GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
                gGLExt->GetActiveUniformsiv(program, 1, &index, GL_UNIFORM_MATRIX_STRIDE, &matrixStride);
            }

            std::string base = registered;
            bool endsWithFirstIndex = false;
            if (IsUniformArrayName(registered.c_str(), registered.size(), arraySize, endsWithFirstIndex))
            {
                // The error does not stop the enumeration: the first 99 elements, indices 0 to 98,
                // are still registered, which keeps the suffix within two digits.
                if (arraySize > 99)
                {
                    ErrorString("GLSL: array sizes larger than 99 not supported");
                    arraySize = 99;
                }
                if (endsWithFirstIndex)
                {
                    // Cuts the three characters of "[0]": "weights[0]" gives the base "weights"
                    // and the registered name "weights0". With an array size of 3, the parameters
                    // added below are weights0, weights1 and weights2.
                    base = registered.substr(0, registered.size() - 3);
                    registered = base + "0";
                }
            }

            const UniformKind kind = ClassifyUniform(type);
            switch (kind.what)
            {
                case UniformKind::kVector:
                case UniformKind::kMatrix:
                    AddArrayUniformVectors(program, params, kind, location, registered, base, arraySize, block,
                                           matrixStride, collector);
                    break;
                case UniformKind::kSampler:
                    if (assignSamplers)
                    {
                        // The number of texture parameters so far is the next unit, so with an
                        // empty params the first sampler gets unit 0 and the second unit 1. The
                        // uniform is set once here, because ApplyProgramUniforms handles value
                        // parameters only.
                        const int unit = int(params.GetTextureParams().size());
                        gGL.Uniform1i(location, unit);
                        params.AddTextureParam(unit, -1, registered.c_str(), kind.size, collector);
                    }
                    break;
                case UniformKind::kIgnored:
                    break;
            }
        }
    }

    void FillGlslProgramParameters(GLuint program, GpuProgramParameters& params,
                                   GpuProgramParameterCollector* collector, bool assignSamplers)
    {
        // Has to come before the enumeration, which sets sampler uniforms on the current program.
        // Using the cached call also keeps the recorded active program right.
        UseProgramCached(GetDeviceStateGLES20(), program);
        EnumerateGlslUniforms(program, params, collector, assignSamplers);
        // Without an active device the blocks stay listed in params but are not registered.
        if (IsGfxDevice())
            for (const GpuProgramParameters::ConstantBuffer& buffer : params.GetConstantBuffers())
                GetGfxDevice().RegisterConstantBuffer(buffer.name, buffer.size);
    }

    // The buffer has to hold one record per value parameter, in the order of GetValueParams,
    // because nothing in it names the parameter. The returned position lets a caller go on reading
    // after the last record; without a buffer it is null.
    const uint8_t* ApplyProgramUniforms(UniformValueCache& cache, const GpuProgramParameters& params,
                                        const BuiltinShaderParamValues& builtins, const uint8_t* values)
    {
        for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
        {
            const bool isInt = param.type != kShaderParamFloat;
            if (param.IsSingleVector())
            {
                float value[4] = {};
                if (values)
                {
                    // Four floats are read whatever the parameter's cols is, and
                    // SetUniformVectorByCount then uses the first cols of them. Copying bytes also
                    // means the buffer needs no float alignment.
                    std::memcpy(value, values, sizeof(value));
                    values += kVectorValueBytes;
                }
                else
                {
                    const int index = BuiltinIndex(param.name, kShaderPropBuiltinVectorTag);
                    // A parameter that is not a built-in vector has no source here, so its uniform
                    // keeps the value GL already holds.
                    if (index < 0 || index >= kShaderVecCount)
                        continue;
                    std::memcpy(value, &builtins.GetVectorParam(index).x, sizeof(value));
                }
                SetUniformVectorByCount(cache, isInt, param.location, param.cols, value);
                continue;
            }
            float floats[16];
            int count = 0;
            if (values)
            {
                // A matrix record is a 32-bit count followed by that many floats, so a full matrix
                // takes 4 + 64 = 68 bytes. The clamp keeps the copy within floats.
                int32_t n = 0;
                std::memcpy(&n, values, 4);
                count = std::clamp(int(n), 0, 16);
                std::memcpy(floats, values + 4, size_t(count) * 4);
                values += 4 + 4 * size_t(count);
            }
            else
            {
                const int index = BuiltinIndex(param.name, kShaderPropBuiltinMatrixTag);
                if (index < 0 || index >= kShaderMatCount)
                    continue;
                std::memcpy(floats, builtins.GetMatrixParam(index).GetPtr(), sizeof(floats));
                count = 16;
            }
            // The parameter's rows, not count, decide between 3x3 and 4x4; a 3x3 matrix is still
            // taken out of the 4x4 layout.
            UploadMatrix(param.location, param.rows, floats, count);
        }
        return values;
    }

    // Properties are matched to parameters by name index, and those the program does not have are
    // passed over. Both ways out empty the device's list, so properties meant for this draw do not
    // carry over to the next.
    void ApplyPendingPropertyBlock(GfxDevice& device, bool glslProgramSet, const GpuProgramParameters& params,
                                   UniformValueCache& cache)
    {
        const dynamic_array<MaterialPropertyBlock::Property>& entries = device.GetMaterialProperties();
        if (!glslProgramSet || entries.empty())
        {
            device.ClearMaterialProperties();
            return;
        }
        const dynamic_array<float>& words = device.GetMaterialPropertyBuffer();
        for (const MaterialPropertyBlock::Property& entry : entries)
        {
            // The offset counts floats, not bytes. Past this check at least one float is left,
            // which the reads below build on.
            if (entry.offset < 0 || size_t(entry.offset) >= words.size())
                continue;
            const float* at = &words[size_t(entry.offset)];
            const size_t available = words.size() - size_t(entry.offset);
            if (entry.texDim != 0)
            {
                const GpuProgramParameters::TextureParameter* texture = params.FindTextureParam(entry.nameIndex, entry.texDim);
                if (texture == nullptr)
                    continue;
                // The texture id sits in a float slot as raw bits, so it is copied as bytes; a
                // conversion from float would give a different number.
                TextureID id;
                std::memcpy(&id.m_ID, at, sizeof(id.m_ID));
                device.SetTexture(kShaderFragment, texture->location, texture->samplerUnit, id, texture->dimension,
                                  INFINITY);
                continue;
            }
            const GpuProgramParameters::ValueParameter* param = params.FindParam(entry.nameIndex);
            // The rows have to agree, so that a vector is not written to a matrix uniform or the
            // other way round.
            if (param == nullptr || param->rows != entry.rows)
                continue;
            if (entry.rows == 4)
            {
                // GL reads all sixteen floats, so fewer than that in the buffer means no upload.
                // There is no cache entry to update, as matrices are not cached.
                if (available >= 16)
                    gGL.UniformMatrix4fv(param->location, 1, GL_FALSE, at);
            }
            else if (entry.rows == 1)
            {
                float value[4] = {};
                // Takes the smallest of the entry's cols, 4 and the floats left; the rest stay
                // zero, so an entry of 2 columns sends x, y, 0, 0 to a four-component uniform.
                // Going through the cache records the override, so a different value from
                // ApplyProgramUniforms is sent again afterwards.
                std::memcpy(value, at, std::min<size_t>(std::min<size_t>(entry.cols, 4), available) * 4);
                SetUniformVectorByCount(cache, param->type != kShaderParamFloat, param->location, param->cols, value);
            }
        }
        // Done last, because entries and words are references obtained from the device and are
        // read throughout the loop.
        device.ClearMaterialProperties();
    }
}
