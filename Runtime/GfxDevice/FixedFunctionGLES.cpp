/*
 * Emulates fixed-function lighting, texturing, fog and alpha test with generated GLSL. The current
 * state is condensed into a key, the key selects or creates a vertex shader, a fragment shader and
 * a linked program, and applying the program uploads the built-in parameters. Three maps per cache
 * owner use different key orders, so programs share a shader whenever their keys differ only in
 * fields that stage does not read. A field newly read by a generator must therefore join the
 * matching comparison, or two different states would get the same shader.
 */
#include "Runtime/GfxDevice/FixedFunctionGLES.h"

#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace Nerra
{
    void TextureUnitStateGLES20::Reset() { *this = TextureUnitStateGLES20(); }

    // The values are read only when the matrix is not identity.
    void TextureUnitStateGLES20::SetTransform(int dimension, int texGenMode, bool identityMatrix,
                                              const float values[16])
    {
        texGen = texGenMode;
        needsPosition = TexGenReadsPositions(texGenMode);
        needsNormal = TexGenReadsNormals(texGenMode);
        if (identityMatrix)
            matrix.SetIdentity();
        else
            std::copy(values, values + 16, matrix.m_Data);
        identity = identityMatrix;
        const float* m = matrix.m_Data;
        // In this column-major matrix, elements 3, 7, 11 and 15 form the bottom row. Anything but
        // 0, 0, 0, 1 there can make w differ from 1, so a 2D coordinate then needs a divide.
        projected = dimension == kTexDim2D && !identityMatrix &&
                    (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f);
    }

    // Filling the object with ones gives unused combiner words and light slots one fixed value
    // instead of leftover memory. The builder has to set the counts, flags and masks itself.
    FixedFunctionKey::FixedFunctionKey() { std::memset(static_cast<void*>(this), 0xFF, sizeof(*this)); }

    // Reduces the state to what changes shader text, clamping the counts to the array sizes.
    // Parameter values such as colours and matrices stay out, so changing them needs no new
    // program.
    FixedFunctionKey BuildFixedFunctionKey(const FixedFunctionState& state, int fogMode)
    {
        FixedFunctionKey key;
        const int units = std::clamp(state.unitsInUse, 0, int(kFixedFunctionMaxUnits));
        key.unitCount = uint8_t(units);
        key.unitFlags = 0;
        key.cubeMask = 0;
        for (int i = 0; i < kFixedFunctionMaxUnits; ++i)
            key.texGen[i] = 0;
        for (int i = 0; i < units; ++i)
        {
            const TextureUnitStateGLES20& unit = state.units[i];
            key.colorCombiners[i] = uint32_t(unit.colorCombiner);
            key.alphaCombiners[i] = uint32_t(unit.alphaCombiner);
            key.texGen[i] = uint32_t(std::max(unit.texGen, 0));
            // Two bits per unit: the lower one asks for the texture matrix, the upper one for the
            // projective divide. Unit 1 with both sets bits 2 and 3, which is 0xC. Generated
            // coordinates ask for the matrix even when it is identity, because the vertex shader
            // multiplies by it in that case.
            if (!unit.identity || unit.texGen > 0)
                key.unitFlags |= 1u << (2 * i);
            if (unit.projected)
                key.unitFlags |= 1u << (2 * i + 1);
            if (unit.dim == kTexDimCUBE)
                key.cubeMask |= uint8_t(1u << i);
        }

        uint8_t features = 0;
        key.lightCount = 0;
        if (state.lighting)
        {
            features |= kFFLighting;
            if (state.separateSpecular)
                features |= kFFSeparateSpecular;
            const int lights = std::clamp(state.lightCount, 0, int(kFixedFunctionMaxLights));
            key.lightCount = uint8_t(lights);
            // With no lights this stays true and the flag is set, so readers of the flag also have
            // to look at the light count.
            bool allDirectional = true;
            for (int i = 0; i < lights; ++i)
            {
                const uint32_t type = uint32_t(state.lightTypes[i]) & 0xFu;
                // Each light has four bits: light 2 clears and fills bits 8 to 11. Slots past the
                // count keep the constructor's ones, so they cannot tell two keys apart.
                key.lightTypes = (key.lightTypes & ~(0xFu << (4 * i))) | (type << (4 * i));
                allDirectional = allDirectional && type == kLightDirectional;
            }
            if (allDirectional)
                features |= kFFAllLightsDirectional;
            if (state.colorMaterial == 2)
                features |= kFFColorMaterialAmbientDiffuse;
            else if (state.colorMaterial == 1)
                features |= kFFColorMaterialEmission;
            else if (state.colorMaterial != 0)
                ErrorString("Unsupported color material mode");
        }
        if (state.topology == kPrimitivePoints)
            features |= kFFPoints;
        if (!state.vertexColorPresent)
            features |= kFFConstantColor;
        key.features = features;
        key.fogMode = uint8_t(fogMode < 0 ? 0 : fogMode);
        const int alpha = state.alphaTest;
        // When the device has its own alpha test, or the test passes every fragment, 0 is stored,
        // so such states share a program without a discard.
        key.alphaTest = GetGraphicsCaps().hasQCOMAlphaTest || alpha == kFuncDisabled || alpha == kFuncAlways ||
                                alpha == 255
                            ? 0
                            : uint8_t(alpha);
        return key;
    }

    namespace
    {
        // Compares field by field, stopping at the first difference; `order` holds the verdict.
        struct Lexicographic
        {
            int order = 0;
            template<class T>
            Lexicographic& Then(T a, T b)
            {
                // Once a difference is found, later fields no longer matter. This gives the strict
                // ordering that std::map requires.
                if (order == 0 && a != b)
                    order = a < b ? -1 : 1;
                return *this;
            }
        };

        // Bounding the loop by a's unit count is enough only because the callers compare the
        // counts first: if they differ, the order is already decided and the loop does not run.
        int CompareUnits(Lexicographic& c, const FixedFunctionKey& a, const FixedFunctionKey& b, bool combiners)
        {
            for (int i = 0; c.order == 0 && i < a.unitCount && i < kFixedFunctionMaxUnits; ++i)
            {
                c.Then(a.texGen[i], b.texGen[i]);
                if (combiners)
                    c.Then(a.colorCombiners[i], b.colorCombiners[i]).Then(a.alphaCombiners[i], b.alphaCombiners[i]);
            }
            return c.order;
        }
    }

    // Covers the fields of both stages, since a program is a pair of shaders.
    bool CompareFixedFunctionProgramKeys(const FixedFunctionKey& a, const FixedFunctionKey& b)
    {
        Lexicographic c;
        c.Then(a.lightTypes, b.lightTypes).Then(a.unitFlags, b.unitFlags).Then(a.cubeMask, b.cubeMask);
        c.Then(a.unitCount, b.unitCount).Then(a.lightCount, b.lightCount).Then(a.fogMode, b.fogMode);
        c.Then(a.alphaTest, b.alphaTest).Then(a.features, b.features);
        return CompareUnits(c, a, b, true) < 0;
    }

    // Leaves out the alpha test and the combiners, which only the fragment text uses. Keys that
    // differ just there share one vertex shader.
    bool CompareFixedFunctionVertexKeys(const FixedFunctionKey& a, const FixedFunctionKey& b)
    {
        Lexicographic c;
        c.Then(a.lightTypes, b.lightTypes).Then(a.unitFlags, b.unitFlags).Then(a.cubeMask, b.cubeMask);
        c.Then(a.unitCount, b.unitCount).Then(a.lightCount, b.lightCount).Then(a.fogMode, b.fogMode);
        c.Then(a.features, b.features);
        return CompareUnits(c, a, b, false) < 0;
    }

    // Lighting, matrix flags and features shape only the vertex text, so a lit and an unlit key
    // can share a fragment shader.
    bool CompareFixedFunctionFragmentKeys(const FixedFunctionKey& a, const FixedFunctionKey& b)
    {
        Lexicographic c;
        c.Then(a.cubeMask, b.cubeMask).Then(a.unitCount, b.unitCount).Then(a.fogMode, b.fogMode);
        c.Then(a.alphaTest, b.alphaTest);
        return CompareUnits(c, a, b, true) < 0;
    }

    namespace
    {
        const char* const kMVP = "glstate_matrix_mvp";
        const char* const kMV = "glstate_matrix_modelview0";

        std::string Num(int value) { return std::to_string(value); }
        std::string TextureMatrix(int unit) { return "glstate_matrix_texture" + Num(unit); }

        // Point and spot lights need the eye-space position for direction and distance, and texGen
        // 4 needs it for its reflection vector. Otherwise the modelview matrix is not even
        // declared.
        bool NeedsEyePosition(const FixedFunctionKey& key)
        {
            if (key.Has(kFFLighting) && key.lightCount > 0 && !key.Has(kFFAllLightsDirectional))
                return true;
            for (int i = 0; i < key.unitCount && i < kFixedFunctionMaxUnits; ++i)
                if (key.texGen[i] == 4)
                    return true;
            return false;
        }

        bool UsesUniformBlocks(int version) { return version >= 300 && GetGraphicsCaps().hasUniformBuffers; }

        int UnitCount(const FixedFunctionKey& key) { return std::min<int>(key.unitCount, kFixedFunctionMaxUnits); }

        // The declaration of unit i's coordinate varying after its qualifier.
        std::string CoordinateVarying(const FixedFunctionKey& key, int unit)
        {
            // Both stages take their declaration from here, so the varying's name and type agree,
            // as linking demands. With texGen 2 all four components travel on, because w is
            // divided out per fragment.
            if (key.IsCube(unit))
                return "highp vec3 v_texCoord" + Num(unit) + ";\n";
            if (key.texGen[unit] == 2)
                return "highp vec4 v_texGenObjCoord" + Num(unit) + ";\n";
            return "mediump vec2 v_texCoord" + Num(unit) + ";\n";
        }

        // Writes the GLSL helpers that main calls once per light. They use LightSourceParameters
        // and _glesFrontMaterial, so they must come after those declarations.
        void WriteLightingFunctions(std::string& out, const FixedFunctionKey& key)
        {
            const char* diffuse = key.Has(kFFColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.diffuse";
            // Cross-multiplying by w subtracts homogeneous points without a division, and a light
            // with w of 0 yields its own direction.
            out += "\nvec3 direction(vec4 from, vec4 to)\n{\n    return (to.xyz * from.w - from.xyz * to.w);\n}\n";
            out += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n";
            out += "{\n    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
            out += std::string("    vec3 color = NdotL * ") + diffuse + ".rgb * light.diffuse.rgb;\n";
            if (key.Has(kFFSeparateSpecular))
            {
                out += "    if (NdotL > 0.0)\n    {\n";
                // The viewer is taken to lie along +z in eye space for every vertex, so the
                // highlight needs no eye position.
                out += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
                out += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
                out += "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
                       "light.diffuse.rgb;\n";
                out += "    }\n";
            }
            out += "    return color;\n}\n";
            out += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n{\n";
            out += "    vec3 dirToLight = light.position.xyz;\n";
            out += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
            // Shared by point and spot lights. With atten.z at 0.25 and a distance of 2, distSqr
            // is 4 and att is 1 / (1 + 1) = 0.5. The vector is normalized only after its squared
            // length has been used.
            const char* const attenuated = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                           "    float distSqr = dot(dirToLight, dirToLight);\n"
                                           "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                           "    dirToLight *= inversesqrt(distSqr);\n";
            out += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n{\n";
            out += attenuated;
            out += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
            out += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n{\n";
            out += attenuated;
            out += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
            // The cone fades linearly: with atten.x at 0.5 and atten.y at 2.5, a rho of 0.7 gives
            // 0.5, and values from 0.9 up give full light.
            out += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
            out += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
            out += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
        }

        // The callers set _glesFogVar.a to 1 first, so the alpha of this product is 0 and fog
        // leaves the fragment's alpha unchanged.
        const char* const kFogPremultiply = "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
        const char* const kFogExpVar = "    _patchFog = _patchFog * _patchFog;\n";
    }

    // Emits declarations, then helpers, then main, with each piece tested against the key. The
    // conditions that declare a name have to match those that use it, or the shader does not
    // compile.
    std::string GenerateFixedFunctionVertexShader(const FixedFunctionKey& key, int version)
    {
        const bool es3 = version >= 300;
        const bool blocks = UsesUniformBlocks(version);
        const std::string A = es3 ? "in " : "attribute ";
        const std::string V = es3 ? "out " : "varying ";
        // Inside a uniform block the members carry no qualifier of their own, as the block already
        // has it.
        const std::string U = blocks ? " " : "uniform ";
        const bool eye = NeedsEyePosition(key);
        const bool lighting = key.Has(kFFLighting);
        const int units = UnitCount(key);
        const int lights = lighting ? std::min<int>(key.lightCount, kFixedFunctionMaxLights) : 0;
        std::string out;
        out.reserve(4096);

        // GLSL ES 3 accepts the version directive only at the start of the text, so nothing may be
        // written before it.
        if (es3)
            out += "#version " + Num(version) + " es\n";
        if (blocks)
            out += "uniform _ffTransform {\n";
        out += "    " + U + "highp mat4 " + kMVP + ";\n";
        if (eye)
            out += "    " + U + "highp mat4 " + kMV + ";\n";
        if (blocks)
            out += "};\n";

        out += A + "highp vec4 _glesVertex;\n";
        out += A + "mediump vec3 _glesNormal;\n";
        // Without a colour stream the vertex colour comes from a uniform, so no attribute has to
        // be fed.
        out += key.Has(kFFConstantColor) ? std::string("uniform lowp vec4 _glesFFColor;\n") : A + "lowp vec4 _glesColor;\n";
        out += V + "lowp vec4 v_color;\n";
        if (key.fogMode > 0)
        {
            out += "uniform highp vec4 _glesFogParams;\n";
            out += "uniform lowp vec4 _glesFogColor;\n";
            out += V + "lowp vec4 _glesFogColorPreMul;\n";
            out += V + "lowp vec4 _glesFogVar;\n";
        }
        bool anyMatrix = false;
        for (int i = 0; i < units; ++i)
        {
            out += A + (key.UsesMatrix(i) ? "highp" : "mediump") + " vec4 _glesMultiTexCoord" + Num(i) + ";\n";
            out += V + CoordinateVarying(key, i);
            // Cube coordinates are multiplied by their matrix in main whatever the flag says, so a
            // cube unit needs the declaration too.
            anyMatrix = anyMatrix || key.UsesMatrix(i) || key.IsCube(i);
        }
        // GLSL does not allow an empty block, so the block is opened only when at least one matrix
        // goes into it.
        if (anyMatrix)
        {
            if (blocks)
                out += "uniform _ffUVTransform {\n";
            for (int i = 0; i < units; ++i)
                if (key.UsesMatrix(i) || key.IsCube(i))
                    out += "    " + U + "highp mat4 " + TextureMatrix(i) + ";\n";
            if (blocks)
                out += "};\n";
        }

        if (lighting)
        {
            out += "struct LightModelParameters {\n    vec4 ambient;\n};\n";
            out += "struct MaterialParameters {\n    vec4 emission;\n    vec4 ambient;\n    vec4 diffuse;\n"
                   "    vec4 specular;\n    float shininess;\n};\n";
            out += "uniform LightModelParameters _glesLightModel;\n";
            out += "uniform MaterialParameters _glesFrontMaterial;\n";
            if (lights > 0)
            {
                out += "struct LightSourceParameters {\n    vec4 diffuse;\n    vec4 position;\n    vec3 spotDirection;\n"
                       "    vec4 atten;\n};\n";
                out += std::string("uniform vec4 ") + GetBuiltinVectorParamName(kShaderVecLightModelAmbient) + ";\n";
                // All light slots are declared, not just those in use. Adding i to the first code
                // of each table relies on the codes of one table being consecutive.
                for (int i = 0; i < kFixedFunctionMaxLights; ++i)
                    for (int table : {kShaderVecLightColor0, kShaderVecLightPosition0, kShaderVecSpotDirection0,
                                      kShaderVecLightAtten0})
                        out += std::string("uniform vec4 ") + GetBuiltinVectorParamName(table + i) + ";\n";
                out += "uniform mat3 _glesNormalMatrix;\n";
                WriteLightingFunctions(out, key);
            }
        }

        out += "\nvoid main()\n{\n";
        out += std::string("    gl_Position = ") + kMVP + " * _glesVertex;\n";
        // The point size is undefined unless the vertex shader writes it, so point draws set one
        // pixel.
        if (key.Has(kFFPoints))
            out += "    gl_PointSize = 1.0;\n";
        out += key.Has(kFFConstantColor) ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n";
        if (eye)
            out += std::string("    highp vec4 eyePosition  = ") + kMV + " * _glesVertex;\n";

        for (int i = 0; i < units; ++i)
        {
            const std::string n = Num(i);
            if (key.IsCube(i))
            {
                out += "    v_texCoord" + n + " = vec3(" + TextureMatrix(i) + " * _glesMultiTexCoord" + n + ");\n";
                // The transformed coordinate serves as the normal and is replaced by the eye
                // vector reflected about it, which then looks up the cube map.
                if (key.texGen[i] == 4)
                    out += "{\n    vec3 n = v_texCoord" + n + ".xyz;\n    v_texCoord" + n +
                           " = reflect(eyePosition.xyz * eyePosition.w, n);\n}\n";
            }
            else if (key.texGen[i] == 2)
                out += "    v_texGenObjCoord" + n + " = (" + TextureMatrix(i) + " * _glesMultiTexCoord" + n + ").xyzw;\n";
            else if (key.UsesMatrix(i))
            {
                // The full vec4 is kept in a temporary because a projected unit still needs w for
                // the divide. Here the divide happens per vertex, unlike with texGen 2.
                out += "    vec4 tmpTexCoord" + n + " = (" + TextureMatrix(i) + " * _glesMultiTexCoord" + n + ").xyzw;\n";
                out += "    v_texCoord" + n + " = tmpTexCoord" + n +
                       (key.IsProjected(i) ? ".xy / tmpTexCoord" + n + ".w;\n" : std::string(".xy;\n"));
            }
            else
                out += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xy;\n";
        }

        // Mode 3 squares the scaled depth before exp2: with _glesFogParams.x at 0.1, depth 10
        // leaves 0.5 of the colour and depth 20 leaves 2 to the power of -4, or 0.0625. Mode 2
        // does not square, so a y of 0.1 gives 0.5 and 0.25 at the same depths.
        if (key.fogMode == 3)
        {
            out += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
            out += kFogExpVar;
        }
        else if (key.fogMode == 2)
            out += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
        if (key.fogMode == 2 || key.fogMode == 3)
        {
            out += "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
            out += kFogPremultiply;
        }
        else if (key.fogMode == 1)
        {
            // Linear fog: with z at -0.1 and w at 2, depth 10 gives 1 (no fog), 15 gives 0.5 and
            // 20 gives 0.
            out += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
                   "_glesFogVar.a = 1.0;\n";
            out += kFogPremultiply;
        }

        if (lighting)
        {
            const char* emission = key.Has(kFFColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission";
            const char* ambient = key.Has(kFFColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.ambient";
            const char* diffuse = key.Has(kFFColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.diffuse";
            // Emission and ambient form the base that exists without any light; the light calls
            // below add to it.
            out += std::string("    vec3 color        = ") + emission + ".rgb + " + ambient +
                   ".rgb * _glesLightModel.ambient.rgb;\n";
            if (lights > 0)
            {
                out += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
                for (int i = 0; i < lights; ++i)
                {
                    const std::string light = "light" + Num(i);
                    out += "    LightSourceParameters " + light + ";\n";
                    out += "    " + light + ".diffuse = " + GetBuiltinVectorParamName(kShaderVecLightColor0 + i) + ";\n";
                    out += "    " + light + ".position = " + GetBuiltinVectorParamName(kShaderVecLightPosition0 + i) + ";\n";
                    out += "    " + light + ".spotDirection = " +
                           GetBuiltinVectorParamName(kShaderVecSpotDirection0 + i) + ".xyz;\n";
                    out += "    " + light + ".atten = " + GetBuiltinVectorParamName(kShaderVecLightAtten0 + i) + ";\n";
                    // Types other than spot and directional are lit as point lights.
                    const int type = key.GetLightType(i);
                    if (type == kLightSpot)
                        out += "    color += computeSpotLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
                    else if (type == kLightDirectional)
                        out += "    color += computeDirLight(" + light + ", eyeNormal, vertexColor);\n";
                    else
                        out += "    color += computePointLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
                }
            }
            // Lights change only rgb. Alpha is the diffuse alpha, or the vertex alpha when the
            // colour material replaces diffuse.
            out += std::string("    float alpha = ") + diffuse + ".a;\n";
            out += "    v_color = vec4(color, alpha);\n";
        }
        else
            out += "    v_color = vertexColor;\n";
        out += "}\n";
        return out;
    }

    namespace
    {
        // Operations 6 and 7 in a colour word write all four channels at once, so the caller must
        // not emit the separate alpha statement after them.
        bool IsDot3(uint32_t word)
        {
            const uint32_t op = (word >> 8) & 0xFFu;
            return (op & 0x80u) == 0 && (op == 6 || op == 7);
        }
    }

    // Appends one operand as a parenthesized term with a swizzle. Operands 1 and 3 read alpha, and
    // 2 and 3 take one minus the value. Channel 0 means all components, 1 rgb and 2 alpha. Source
    // 1 with operand 3 and channel 1 gives (vec4(1.0) - texture).aaa.
    void WriteCombinerSource(std::string& out, int unit, int source, int operand, int channel)
    {
        out += '(';
        if (operand == 2 || operand == 3)
            out += "vec4(1.0) - ";
        switch (source)
        {
            case 0: out += "prev"; break;
            case 1: out += "texture"; break;
            case 2: out += "_glesTextureEnvColor" + Num(unit); break;
            case 3: out += "v_color"; break;
            default:
                PrintConsole("Error: Unsupported combiner source %d\n", source);
                // A constant stands in for an unknown source, so the text still compiles.
                out += "vec4(1.0)";
                break;
        }
        out += ')';
        // A plain operand keeps all four channels; a colour or alpha statement still needs its own.
        if (operand > 3 && channel == 0)
            return;
        const bool alpha = operand == 1 || operand == 3;
        if (channel == 0)
            out += alpha ? ".aaaa" : ".rgba";
        else if (channel == 1)
            out += alpha ? ".aaa" : ".rgb";
        else
            out += ".a";
    }

    // Decodes one packed word. From the low end: source B (2 bits), operand B (6), the operation
    // byte, source A (2), operand A (6) and the scale byte. The word 0x01010100 at channel 0 has
    // operation 1, texture as A, prev as B and scale 1, and becomes color = (texture).rgba *
    // (prev).rgba.
    void WriteCombinerStatement(std::string& out, int unit, uint32_t word, int channel)
    {
        const int sourceB = int(word & 3u), operandB = int((word >> 2) & 0x3Fu);
        const int sourceA = int((word >> 16) & 3u), operandA = int((word >> 18) & 0x3Fu);
        // These bits overlap the operation byte and mean something only when bit 15 is set. The
        // forced low bit makes the operand odd: 0 becomes 1 (alpha) and 1 becomes 3 (one minus
        // alpha).
        const int sourceC = int((word >> 8) & 3u), operandC = int((((word >> 11) & 3u) << 1) | 1u);
        const int scale = int(word >> 24);
        int operation = int((word >> 8) & 0xFFu);
        // Bit 15 marks a three-source word, and bits 13 and 14 choose its function: 0 and 2 blend,
        // 1 is multiply-add, 3 is multiply-subtract. In 0x01018100 the function is 0 and source C
        // is texture, giving mix((prev).rgba, (texture).rgba, (texture).a).
        if (word & 0x8000u)
        {
            static const int kFunctions[4] = {5, 8, 5, 9};
            const int function = int((word >> 13) & 3u);
            if (function == 2)
                ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            operation = kFunctions[function];
        }
        else if (operation == 6 || operation == 7)
        {
            // A dot product fills the whole colour, so an alpha request writes nothing and an rgb
            // request is widened to all channels.
            if (channel == 2)
                return;
            channel = 0;
        }

        static const char* const kSuffix[3] = {"", ".rgb", ".a"};
        static const char* const kType[3] = {"vec4", "vec3", "float"};
        auto source = [&](int which, int operand, int ch) {
            std::string text;
            WriteCombinerSource(text, unit, which, operand, ch);
            return text;
        };
        const std::string a = source(sourceA, operandA, channel);
        const std::string b = source(sourceB, operandB, channel);
        std::string expression;
        switch (operation)
        {
            case 0: expression = a; break;
            case 1: expression = a + " * " + b; break;
            case 2: expression = "(" + a + " + " + b + ")"; break;
            // The 0.5 is wrapped in the channel's type, so it matches the operands as a vec4, vec3
            // or float.
            case 3: expression = "(" + a + " + " + b + " - " + kType[channel] + "(0.5))"; break;
            case 4: expression = "(" + a + " - " + b + ")"; break;
            // The weight is fetched as a single alpha value, since mix takes one float for all
            // components.
            case 5: expression = "mix(" + b + ", " + a + ", " + source(sourceC, operandC, 2) + ")"; break;
            case 6:
                // Both inputs are shifted from 0..1 to -0.5..0.5, and the factor 4 restores the
                // range: two inputs of (1, 0.5, 0.5) give 4 * 0.25 = 1. Alpha is taken from source
                // A here, while operation 7 puts the dot product there as well.
                expression = "vec4(vec3(4.0 * dot(" + source(sourceA, operandA, 1) + " - vec3(0.5), " +
                             source(sourceB, operandB, 1) + " - vec3(0.5))), " + source(sourceA, operandA, 2) + ")";
                break;
            case 7:
                expression = "vec4(4.0 * dot(" + source(sourceA, operandA, 1) + " - vec3(0.5), " +
                             source(sourceB, operandB, 1) + " - vec3(0.5)))";
                break;
            case 8: expression = "(" + a + " * " + source(sourceC, operandC, channel) + " + " + b + ")"; break;
            case 9: expression = "(" + a + " * " + source(sourceC, operandC, channel) + " - " + b + ")"; break;
            default:
                ErrorStringMsg("Error: Unsupported combiner operation %d\n", operation);
                expression = std::string(kType[channel]) + "(1.0)";
                break;
        }
        out += std::string("        color") + kSuffix[channel] + " = " + expression;
        // A scale byte of 1 adds nothing to the text, 2 appends a factor of 2.0, and 0 turns the
        // result to zero.
        if (scale != 1)
            out += " * float(" + Num(scale) + ".0)";
        out += ";\n";
    }

    // Chains the texture units: each block samples its texture, combines it with the previous
    // result and leaves the outcome in color. Fog and the alpha test follow the last unit. With no
    // units the vertex colour passes straight through.
    std::string GenerateFixedFunctionFragmentShader(const FixedFunctionKey& key, int version)
    {
        const bool es3 = version >= 300;
        const std::string V = es3 ? "in " : "varying ";
        const char* output = es3 ? "_glesFragColor" : "gl_FragColor";
        const int units = UnitCount(key);
        const bool alphaTest = key.alphaTest != kFuncDisabled && key.alphaTest != kFuncAlways;
        std::string out;
        out.reserve(2048);

        if (es3)
            out += "#version " + Num(version) + " es\n";
        out += V + "lowp vec4 v_color;\n";
        if (alphaTest)
            out += "uniform lowp float _glesAlphaTestReference;\n";
        if (key.fogMode > 0)
        {
            out += V + "lowp vec4 _glesFogColorPreMul;\n";
            out += V + "lowp vec4 _glesFogVar;\n";
        }
        for (int i = 0; i < units; ++i)
        {
            out += V + CoordinateVarying(key, i);
            out += (key.IsCube(i) ? "uniform samplerCube u_sampler" : "uniform sampler2D u_sampler") + Num(i) + ";\n";
            out += "uniform lowp vec4 _glesTextureEnvColor" + Num(i) + ";\n";
        }
        if (es3)
            out += "out lowp vec4 _glesFragColor;\n";

        out += "\nvoid main()\n{\n    lowp vec4 color = v_color;\n";
        // A local with the usual coordinate name holds the divided value, so the sampling code
        // below needs no special case for texGen 2.
        for (int i = 0; i < units; ++i)
            if (!key.IsCube(i) && key.texGen[i] == 2)
                out += "\thighp vec2 v_texCoord" + Num(i) + " = v_texGenObjCoord" + Num(i) + ".xy / v_texGenObjCoord" +
                       Num(i) + ".w;\n";
        for (int j = 0; j < units; ++j)
        {
            const std::string n = Num(j);
            const char* sample = es3 ? "texture" : key.IsCube(j) ? "textureCube" : "texture2D";
            // Braces give each unit its own scope, as every block declares texture and prev again.
            out += "    {\n        /* Combiner " + n + " */\n";
            // A GLSL variable comes into scope after its initializer, so in ES 3 the call on the
            // right still means the built-in texture function.
            out += std::string("        lowp vec4 texture = ") + sample + "(u_sampler" + n + ", v_texCoord" + n + ");\n";
            // Copying the running colour into prev lets the alpha statement read the unit's input,
            // although the rgb statement has already written to color.
            out += std::string("        lowp vec4 prev = ") + (j == 0 ? "v_color" : "color") + ";\n";
            const uint32_t colorWord = key.colorCombiners[j], alphaWord = key.alphaCombiners[j];
            // Equal words need one vec4 statement; otherwise rgb and alpha are written separately.
            if (colorWord == alphaWord)
                WriteCombinerStatement(out, j, colorWord, 0);
            else
            {
                WriteCombinerStatement(out, j, colorWord, 1);
                if (!IsDot3(colorWord))
                    WriteCombinerStatement(out, j, alphaWord, 2);
            }
            out += "    }\n";
        }
        out += std::string("    ") + output +
               (key.fogMode > 0 ? " = color * _glesFogVar + _glesFogColorPreMul;\n" : " = color;\n");
        // Testing color.a after the output is written is fine, because discard drops the fragment
        // and its output, and fog does not alter alpha.
        if (alphaTest)
        {
            // The comparison that rejects a fragment, by compare code.
            static const char* const kReject[kFuncCount] = {nullptr, nullptr, ">=", "!=", ">", "<=", "==", "<", nullptr};
            // Never has no comparison to negate, so its discard is unconditional. For the others
            // the table holds the opposite test: a fragment that must be greater than the
            // reference is dropped on <=.
            if (key.alphaTest == kFuncNever)
                out += "        discard;\n";
            else if (key.alphaTest < kFuncCount && kReject[key.alphaTest])
                out += std::string("    if (color.a ") + kReject[key.alphaTest] + "_glesAlphaTestReference)\n" +
                       "        discard;\n";
        }
        out += "}\n";
        return out;
    }

    FixedFunctionProgramGLES::FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader)
        : m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
    {
        Link();
    }

    // On a link failure the log is printed and the function returns before m_Program is assigned,
    // so the parameters and value cache are not set up either.
    void FixedFunctionProgramGLES::Link()
    {
        const GLuint program = gGL.CreateProgram();
        // Attribute locations take effect at link time, so they are bound before LinkProgram.
        BindAllAttributeLocations(program);
        gGL.AttachShader(program, m_VertexShader);
        gGL.AttachShader(program, m_FragmentShader);
        gGL.LinkProgram(program);
        GLint linked = 0;
        gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            PrintShaderLog(program, 2, nullptr);
            gGL.DeleteProgram(program);
            return;
        }
        m_Program = program;
        FillGlslProgramParameters(program, m_Params, nullptr, false);
        char name[24];
        for (int i = 0; i < kFixedFunctionMaxUnits; ++i)
        {
            // Sampler i reads texture unit i. The value is stored in the program object, so
            // setting it once after linking is enough. A location of -1 means the program has no
            // such active sampler.
            std::snprintf(name, sizeof(name), "u_sampler%d", i);
            const GLint location = gGL.GetUniformLocation(program, name);
            if (location != -1)
                gGL.Uniform1i(location, i);
        }
        m_Params.MakeReady();
        // The value cache is created from the parameter list, so the list has to be complete and
        // made ready first.
        m_Cache.Create(m_Params, -1, -1);
    }

    // The two shaders are not deleted here, because other programs may share them; the cache owns
    // them.
    FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
    {
        if (m_Program == 0)
            return;
        // GL may give a deleted name to a later program, so the name is dropped from the active
        // state before it is freed.
        ForgetActiveProgram(m_Program);
        gGL.DeleteProgram(m_Program);
        m_Cache.Destroy();
    }

    namespace
    {
        // Makes a comparison function part of the map's type, so the maps need no comparator
        // argument when they are constructed.
        template<bool (*Less)(const FixedFunctionKey&, const FixedFunctionKey&)>
        struct KeyOrder
        {
            bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const { return Less(a, b); }
        };

        // The maps differ in what they treat as equal keys. Two keys that differ only in the alpha
        // test give two programs and two fragment shaders but one vertex shader.
        struct FixedFunctionProgramCache
        {
            std::map<FixedFunctionKey, FixedFunctionProgramGLES*, KeyOrder<CompareFixedFunctionProgramKeys>> programs;
            std::map<FixedFunctionKey, GLuint, KeyOrder<CompareFixedFunctionVertexKeys>> vertexShaders;
            std::map<FixedFunctionKey, GLuint, KeyOrder<CompareFixedFunctionFragmentKeys>> fragmentShaders;
        };

        FixedFunctionProgramCache& Cache(int owner)
        {
            // Both caches are made at the first call and never deleted; ClearFixedFunctionCache
            // only empties them. An owner other than kFixedFunctionCacheGLES3 gets the first one.
            static FixedFunctionProgramCache* caches[2] = {new FixedFunctionProgramCache(),
                                                           new FixedFunctionProgramCache()};
            return *caches[owner == kFixedFunctionCacheGLES3 ? 1 : 0];
        }

        // The cached shader of the key, compiled on first use; kept even when it does not compile.
        template<class Map>
        GLuint CachedShader(Map& map, const FixedFunctionKey& key, GLenum type, int version)
        {
            // The version is not part of the key, so one owner has to keep asking with the same
            // version: a hit returns the shader whatever version it was generated for.
            auto found = map.find(key);
            if (found != map.end())
                return found->second;
            const GLuint shader = gGL.CreateShader(type);
            const bool vertex = type == GL_VERTEX_SHADER;
            const std::string text = vertex ? GenerateFixedFunctionVertexShader(key, version)
                                            : GenerateFixedFunctionFragmentShader(key, version);
            CompileShaderWithLog(shader, vertex ? 0 : 1, text.c_str());
            map.emplace(key, shader);
            return shader;
        }
    }

    // Finds or builds the program for a key. The cache keeps ownership, and the reference is valid
    // until the owner's cache is cleared. A program that failed to link is stored too, so it is
    // not linked again on each request.
    FixedFunctionProgramGLES& GetFixedFunctionProgram(const FixedFunctionKey& key, int version, int owner)
    {
        FixedFunctionProgramCache& cache = Cache(owner);
        auto found = cache.programs.find(key);
        if (found != cache.programs.end())
            return *found->second;
        const GLuint vertex = CachedShader(cache.vertexShaders, key, GL_VERTEX_SHADER, version);
        const GLuint fragment = CachedShader(cache.fragmentShaders, key, GL_FRAGMENT_SHADER, version);
        FixedFunctionProgramGLES* program = new FixedFunctionProgramGLES(vertex, fragment);
        cache.programs.emplace(key, program);
        return *program;
    }

    void ApplyFixedFunctionProgram(FixedFunctionProgramGLES& program, const BuiltinShaderParamValues& builtins,
                                   ConstantBufferPool& pool)
    {
        // GL uniform writes go to the program in use, so the switch comes before the uniforms are
        // applied.
        UseProgramCached(GetDeviceStateGLES20(), program.GetProgram());
        if (GetGraphicsCaps().hasUniformBuffers)
            pool.ResetBindings();
        ApplyProgramUniforms(program.GetValueCache(), program.GetParams(), builtins, nullptr);
    }

    // Shaders are deleted through their own maps, once each, however many programs share them. GL
    // keeps a deleted shader alive while it is attached to a program, so deleting the programs
    // afterwards releases them. References from GetFixedFunctionProgram are invalid after this.
    void ClearFixedFunctionCache(int owner)
    {
        FixedFunctionProgramCache& cache = Cache(owner);
        for (auto& entry : cache.vertexShaders)
            gGL.DeleteShader(entry.second);
        for (auto& entry : cache.fragmentShaders)
            gGL.DeleteShader(entry.second);
        for (auto& entry : cache.programs)
            delete entry.second;
        cache.programs.clear();
        cache.vertexShaders.clear();
        cache.fragmentShaders.clear();
    }

    FixedFunctionCacheSizes GetFixedFunctionCacheSizes(int owner)
    {
        const FixedFunctionProgramCache& cache = Cache(owner);
        return FixedFunctionCacheSizes{cache.programs.size(), cache.vertexShaders.size(), cache.fragmentShaders.size()};
    }
}
