/*
 * Builds, caches and releases the GL programs that skin vertices on the GPU and capture them by
 * transform feedback. GetTFSkinningProgram looks a key up and, on a miss, generates the vertex
 * shader text from it, compiles it, links it with one shared fragment shader and records the
 * locations a draw needs. The key decides the whole text, so equal keys can share a program.
 * Attribute, uniform and output names are repeated as strings in the generator and in the queries,
 * and must change together. ReleaseTFSkinningPrograms empties the cache and ends the life of every
 * record handed out.
 */
#include "Runtime/GfxDevice/TFSkinningProgramGLES30.h"

#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/Utilities/Log.h"

#include <map>
#include <tuple>

namespace Nerra
{
    namespace
    {
        // These values test the key's channelMask, and the same bits choose the shader's inputs
        // and the outputs that are captured.
        const uint32_t kTFChannelPosition = 1u << 0;
        const uint32_t kTFChannelNormal = 1u << 1;
        const uint32_t kTFChannelTangent = 1u << 5;
        // What the failure messages carry of a GL info log, its end included.
        const GLsizei kTFLogBytes = 512;

        // OpenGL ES does not link a graphics program without a fragment shader, so this minimal
        // one is attached to every skinning program.
        const char* const kTFFragmentShader =
            "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\n"
            "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

        struct TFProgramCache
        {
            // Records stay where they are while the map grows: meshes keep pointers to them.
            std::map<TFSkinningProgramKey, TFSkinningProgram> programs;
            // Compiled at the first program that needs it and shared by all; 0 means not compiled
            // yet.
            GLuint fragmentShader = 0;
        };
        // Never destroyed: a device that outlives the statics of this file still releases into it.
        TFProgramCache& GetTFProgramCache()
        {
            static TFProgramCache* cache = new TFProgramCache();
            return *cache;
        }

        // The shader, or 0 after printing the failure with the start of its log.
        GLuint CompileTFShader(GLenum kind, const std::string& text, const char* failure)
        {
            const GLuint shader = gGL.CreateShader(kind);
            if (CompileGLShaderSource(shader, text.c_str()))
                return shader;
            // Zero-filled, so the message still prints a terminated string if GL writes no log.
            // The failure text has to contain exactly one %s to receive it.
            char log[kTFLogBytes] = {};
            gGL.GetShaderInfoLog(shader, kTFLogBytes, nullptr, log);
            PrintConsole(failure, log);
            gGL.DeleteShader(shader);
            return 0;
        }

        // Declares where the bones live and begins the GET_MATRIX macro, leaving its mat4( open on
        // purpose. GenerateTFSkinningVertexShader appends the fourth vector, the closing bracket
        // and the line end, so nothing may be added to the text between the two.
        void AppendBoneSource(std::string& text, int methodKind)
        {
            switch (methodKind)
            {
                case kTFMethodUniformBuffer:
                    // Three vectors per bone, as in the uniform array: bone 5 reads elements 15,
                    // 16 and 17.
                    text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
                    text += "#define GET_MATRIX(idx) ";
                    text += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
                            "Matrices.bones[int(idx)*3 + 2]";
                    break;
                case kTFMethodTexture:
                    // High precision: in a vertex shader the default is low, and bones would be read as half floats.
                    text += "uniform highp sampler2D bones;\n";
                    text += "#define GET_MATRIX(idx) ";
                    text += "mat4(";
                    // 0.166, 0.5 and 0.833 are the centres of the three texels across a row. Down
                    // the texture, half_texel moves to the centre of the bone's row: with 8 bones,
                    // bone 2 is read at 2/8 + 0.5/8 = 0.3125. This holds when the texture is
                    // max_bone_count rows high.
                    text += "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
                    text += "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
                    text += "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
                    break;
                default:
                    text += "uniform vec4 bones[max_bone_count*3];\n";
                    text += "#define GET_MATRIX(idx) ";
                    text += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
                    break;
            }
        }

        void AppendBlending(std::string& text, int bonesPerVertex)
        {
            if (bonesPerVertex != 2 && bonesPerVertex != 4)
            {
                // With one bone the index is a plain int and there is no weight attribute, so the
                // matrix is used unscaled.
                text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
                return;
            }
            // The first influence is applied without a test because it also initialises the matrix
            // that the others add to.
            text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
            const char* const components = "xyzw";
            for (int i = 1; i < bonesPerVertex; ++i)
            {
                const std::string weight = "in_boneWeights[" + std::to_string(i) + "]";
                // Influences with weight 0 are skipped in the shader, which saves their matrix
                // fetches. For i = 1 the emitted line reads in_boneIndices.y and
                // in_boneWeights[1].
                text += "\tif(" + weight + " > 0.0)\n";
                text += std::string("\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.") + components[i] + ") * " +
                        weight + " ;\n ";
            }
        }

        // Deletes a program and its vertex shader; a program in use is let go first, else GL would keep
        // it (and its shaders) alive.
        void DeleteTFProgramObjects(GLuint program, GLuint vertexShader)
        {
            if (program != 0)
            {
                DeviceStateGLES20& state = GetDeviceStateGLES20();
                // Going through UseProgramCached keeps the device's record of the current program
                // in step with GL; otherwise it would go on naming a deleted one.
                if (state.activeProgram == int(program))
                    UseProgramCached(state, 0);
                gGL.DeleteProgram(program);
            }
            if (vertexShader != 0)
                gGL.DeleteShader(vertexShader);
        }
    }

    bool TFSkinningProgramKey::operator<(const TFSkinningProgramKey& other) const
    {
        // Compares the four fields in order, as the map needs. Anything new that changes the
        // generated text has to join this comparison and the equality below, or two different
        // shaders would share one cache entry.
        return std::tie(channelMask, bonesPerVertex, methodKind, paddedBoneCount) <
               std::tie(other.channelMask, other.bonesPerVertex, other.methodKind, other.paddedBoneCount);
    }

    bool TFSkinningProgramKey::operator==(const TFSkinningProgramKey& other) const
    {
        return std::tie(channelMask, bonesPerVertex, methodKind, paddedBoneCount) ==
               std::tie(other.channelMask, other.bonesPerVertex, other.methodKind, other.paddedBoneCount);
    }

    std::string GenerateTFSkinningVertexShader(const TFSkinningProgramKey& key)
    {
        const bool normals = (key.channelMask & kTFChannelNormal) != 0;
        const bool tangents = (key.channelMask & kTFChannelTangent) != 0;
        std::string text;
        text.reserve(2048);
        // The version directive has to be the very first thing in the text. The bone count becomes
        // a constant, which sizes the arrays and sets the row spacing of the texture lookups.
        text += "#version 300 es\n\nconst int max_bone_count = ";
        text += std::to_string(key.paddedBoneCount);
        text += ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
                "const highp float half_texel = 0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n";
        if (normals)
            text += "in vec3 in_normal;\n";
        if (tangents)
            text += "in vec4 in_tangent;\n";
        // Index attributes are integers, so their vertex arrays have to be set up with the integer
        // attribute call. The vector width follows the two-bone and four-bone records.
        if (key.bonesPerVertex == 2)
            text += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
        else if (key.bonesPerVertex == 4)
            text += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
        else
            text += "in int in_boneIndices;\n";
        text += "out vec3 out_pos;\n";
        if (normals)
            text += "out vec3 out_normal;\n";
        if (tangents)
            text += "out vec4 out_tangent;\n";
        text += "\n";
        AppendBoneSource(text, key.methodKind);
        // Finishes the macro begun by AppendBoneSource: the constant vector becomes the last
        // column, and the first line break ends the #define.
        text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
        AppendBlending(text, key.bonesPerVertex);
        // The vector stands on the left because the three bone vectors are rows of the transform
        // stored as mat4 columns. Each output component is thus the dot product of the position
        // with one bone vector, whose fourth element adds the translation.
        text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
        // A fourth component of 0 leaves the translation out. The product's own fourth component
        // is then 0 as well, so normalising all four gives the same result as normalising three.
        if (normals)
            text += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
        // The direction is treated like the normal, while the tangent's fourth component is passed
        // on unchanged.
        if (tangents)
            text += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
                    "in_tangent.w);\n";
        text += "}\n";
        return text;
    }

    // Returns the cached record or builds one, and null when a shader fails to compile or the
    // program fails to link. Failures are not cached, so a later call with the same key tries
    // again and prints again. The pointer stays good until ReleaseTFSkinningPrograms.
    const TFSkinningProgram* GetTFSkinningProgram(const TFSkinningProgramKey& key)
    {
        TFProgramCache& cache = GetTFProgramCache();
        auto found = cache.programs.find(key);
        if (found != cache.programs.end())
            return &found->second;

        if (cache.fragmentShader == 0)
        {
            cache.fragmentShader =
                CompileTFShader(GL_FRAGMENT_SHADER, kTFFragmentShader,
                                "ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s");
            if (cache.fragmentShader == 0)
                return nullptr;
        }

        TFSkinningProgram record;
        record.vertexShader =
            CompileTFShader(GL_VERTEX_SHADER, GenerateTFSkinningVertexShader(key),
                            "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s");
        if (record.vertexShader == 0)
            return nullptr;

        record.program = gGL.CreateProgram();
        gGL.AttachShader(record.program, record.vertexShader);
        gGL.AttachShader(record.program, cache.fragmentShader);
        // The order here is the order in the captured vertex: position, normal, tangent, with no
        // gaps. All three take 12 + 12 + 16 = 40 bytes.
        const char* varyings[3];
        GLsizei varyingCount = 0;
        if (key.channelMask & kTFChannelPosition)
            varyings[varyingCount++] = "out_pos";
        if (key.channelMask & kTFChannelNormal)
            varyings[varyingCount++] = "out_normal";
        if (key.channelMask & kTFChannelTangent)
            varyings[varyingCount++] = "out_tangent";
        // Has to come before the link, since GL takes the list of captured outputs into account
        // only when it links.
        gGL.TransformFeedbackVaryings(record.program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
        gGL.LinkProgram(record.program);
        GLint linked = 0;
        gGL.GetProgramiv(record.program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            char log[kTFLogBytes] = {};
            gGL.GetProgramInfoLog(record.program, kTFLogBytes, nullptr, log);
            PrintConsole("ERROR: Unable to link Transform Feedback shader! Error: \n%s", log);
            // The shared fragment shader is left alone because other programs use it.
            DeleteTFProgramObjects(record.program, record.vertexShader);
            return nullptr;
        }

        switch (key.methodKind)
        {
            case kTFMethodUniformBuffer:
            {
                const GLuint block = gGL.GetUniformBlockIndex(record.program, "MtxBlock");
                // Holds a block index here, not a uniform location; the uniform buffer method
                // ignores it when binding.
                record.boneLocation = GLint(block);
                // Connects the block to binding point 0, where UniformBufferTFMethod::Bind puts
                // its buffer.
                if (block != GL_INVALID_INDEX && gGLExt->UniformBlockBinding)
                    gGLExt->UniformBlockBinding(record.program, block, 0);
                break;
            }
            case kTFMethodTexture:
                record.boneLocation = gGL.GetUniformLocation(record.program, "bones");
                // Uniform1i acts on the program in use, so this one has to be made current first,
                // and it stays current on return. The sampler value 0 names texture unit 0, the
                // one TextureTFMethod binds to, and is set just once because a program keeps its
                // uniforms.
                UseProgramCached(GetDeviceStateGLES20(), record.program);
                gGL.Uniform1i(record.boneLocation, 0);
                break;
            default:
                record.boneLocation = gGL.GetUniformLocation(record.program, "bones");
                break;
        }
        // An attribute the shader lacks gives -1, for example the normal of a position-only key or
        // the weights of a one-bone key. Users of the record have to check before enabling an
        // array.
        record.vertexLocation = gGL.GetAttribLocation(record.program, "in_vertex");
        record.normalLocation = gGL.GetAttribLocation(record.program, "in_normal");
        record.tangentLocation = gGL.GetAttribLocation(record.program, "in_tangent");
        record.boneIndicesLocation = gGL.GetAttribLocation(record.program, "in_boneIndices");
        record.boneWeightsLocation = gGL.GetAttribLocation(record.program, "in_boneWeights");
        // Errors of the queries above (an attribute the key does not have) are not the next caller's.
        for (int i = 0; i < 16 && gGL.GetError() != GL_NO_ERROR; ++i)
        {
        }
        // Stores a copy of the record and returns the address of that copy, not of the local
        // variable.
        return &cache.programs.emplace(key, record).first->second;
    }

    size_t GetTFSkinningProgramCount() { return GetTFProgramCache().programs.size(); }

    // Needs the GL context that made the programs to be current. Every pointer from
    // GetTFSkinningProgram dangles afterwards, so meshes must drop theirs and ask again.
    void ReleaseTFSkinningPrograms()
    {
        TFProgramCache& cache = GetTFProgramCache();
        for (const auto& entry : cache.programs)
            DeleteTFProgramObjects(entry.second.program, entry.second.vertexShader);
        cache.programs.clear();
        if (cache.fragmentShader != 0)
            gGL.DeleteShader(cache.fragmentShader);
        // Back to 0, so the next GetTFSkinningProgram compiles the fragment shader anew instead of
        // attaching a deleted one.
        cache.fragmentShader = 0;
    }
}
