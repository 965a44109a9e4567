/*
 * Holds parsed shader text as plain records joined by raw pointers, with ownership running
 * strictly downwards: a shader deletes its subshaders, a subshader its passes, a normal pass its
 * programs and a program its sub-programs. Deleting the ParserShader therefore frees the whole
 * tree, and a node must not be shared between two parents. Render state, bindings, tags and
 * parameters are held by value. In the index and reference fields that start at -1, zero is an
 * ordinary value.
 */
#pragma once
// The parse tree of shader text: the shader with its properties, subshaders and passes, each pass with
// the complete render state it closed with, its texture stages and its GPU programs; and the render
// state record that categories, subshaders, passes and state blocks inherit through the state stack.

#include "Runtime/Shaders/Prismal/ShaderTag.h"
#include "Runtime/Shaders/Properties/StateValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ShaderErrors;

namespace Prismal
{
    struct ParserVector
    {
        std::string name;   // the bracketed name it came from, else empty
        ParserValue x, y, z, w;
        int ref = -1;       // a whole-vector property

        ParserVector() = default;
        ParserVector(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}
    };

    // Holds one value per key, so MergeTags can rely on insert leaving an existing key alone.
    typedef std::map<ShaderTag, ShaderTag> ParserTagMap;

    enum
    {
        // Targets run from 0 to 28, attr15 being 13 + 15 = 28, so each has a bit in the 32-bit
        // targetMask. The source values start again at 0 and count up to 5 for tangent.
        kParserBindingTargets = 29,
        kParserSourceVertex = 0,
        kParserSourceNormal,
        kParserSourceColor,
        kParserSourceTexCoord,
        kParserSourceTexCoord1,
        kParserSourceTangent,
    };

    // Vertex-data bindings: the source channel of each target slot (0 none, 1 vertex, 2 colour, 3 normal,
    // 4 texcoord, 5..12 texcoord0..7, 13..28 attr0..15), -1 unbound; masks of bound targets and used sources.
    struct ParserBindings
    {
        int source[kParserBindingTargets];
        uint32_t targetMask = 0;
        uint32_t sourceMask = 0;

        ParserBindings()
        {
            // Zero cannot mean unbound because it is the vertex source; MergeChannelBindings skips
            // slots by this -1.
            for (int& s : source)
                s = -1;
        }
    };

    // The source channel of a source word ("VERTEX" ... "TANGENT", any case), -1 for any other.
    int GetChannelSourceIndex(const char* word);
    // Records source -> target; with check set an invalid pair is reported (line 0) and dropped.
    void AddChannelBinding(ParserBindings& bindings, int source, int target, bool check, ShaderErrors* errors);
    // Bound targets of the source win: if attr0 (target 13) reads source 0 in the destination and
    // source 1 in the source, it ends up reading 1.
    void MergeChannelBindings(ParserBindings& destination, const ParserBindings& source);
    // Inserts the entries whose keys the destination lacks.
    void MergeTags(ParserTagMap& destination, const ParserTagMap& source);

    struct ParserStencilOps
    {
        ParserValue pass, fail, zFail, comp{8};
    };

    // The initialisers are the state a record has before anything is written to it. Bindings and
    // tags are members by value, so changing them in a copy leaves the record it came from alone.
    struct ParserShaderState
    {
        std::string name;
        ParserValue zTest{4};
        ParserValue zWrite{1};
        ParserValue alphaTest{0};
        ParserValue alphaRef{0};
        ParserValue shininess{0};
        ParserValue cull{2};
        ParserValue offsetFactor{0};
        ParserValue offsetUnits{0};
        bool lighting = false;
        ParserValue alphaToMask{0};
        ParserValue srcBlend{1}, destBlend{0}, srcBlendAlpha{1}, destBlendAlpha{0};
        ParserValue blendOp{0}, blendOpAlpha{0};
        ParserValue colorMask{15};
        ParserVector color{0, 0, 0, 1};
        ParserVector matDiffuse{0, 0, 0, 1}, matAmbient{0, 0, 0, 1}, matSpecular{0, 0, 0, 1},
            matEmission{0, 0, 0, 1};
        bool separateSpecular = false;
        ParserStencilOps stencilOp, stencilOpFront, stencilOpBack;
        ParserValue stencilReadMask{255}, stencilWriteMask{255}, stencilRef{0};
        ParserValue fogStart{0}, fogEnd{0}, fogDensity{0};
        ParserVector fogColor{0, 0, 0, 0};
        int fogMode = -1;
        int gpuProgramID = -1;
        int colorMaterial = 0;
        ParserBindings channels;
        ParserTagMap tags;
        int lod = 0;
    };

    // Carries the same four items, with the same defaults, as the texture fields at the end of
    // ParserProperty.
    struct ParserTextureInfo
    {
        std::string matrixName;
        std::string defaultName;
        int dimension = 5;
        int texGen = 0;
    };

    struct ParserProperty
    {
        enum Type
        {
            kColor = 0,
            kVector,
            kFloat,
            kRange,
            kTexture,
        };
        // Separate bits, so a property with both holds 1 | 2 = 3 in flags.
        enum Flags
        {
            kHideInInspector = 1,
            kPerRendererData = 2,
        };

        std::string name;
        std::string description;
        std::vector<std::string> attributes;
        int type = kFloat;
        int flags = 0;
        float defaults[4] = {};
        std::string texMatrixName;
        std::string texDefaultName;
        int texDimension = 5;
        int texGen = 0;
    };

    struct ParserTextureStage
    {
        int texture = -1;
        int matrix = -1;
        uint32_t colorCombiner = 0x01010000u;
        uint32_t alphaCombiner = 0x01050004u;
        ParserVector constantColor{0, 0, 0, 0};
        // Needed because constantColor starts as 0, 0, 0, 0, which could also be a colour set on
        // purpose.
        bool hasConstantColor = false;
    };

    struct ParserVectorParam
    {
        std::string name;
        int baseType = 0;   // 0 float, 1 int, 2 bool
        int index = 0;
        int dimension = 4;
    };
    struct ParserMatrixParam
    {
        std::string name;
        int index = 0;
        int rows = 4;
    };
    struct ParserTextureParam
    {
        std::string name;
        int index = 0;
        int samplerIndex = 0;
        int dimension = 2;
    };
    struct ParserBufferParam
    {
        std::string name;
        int index = 0;
    };
    struct ParserConstantBuffer
    {
        std::string name;
        std::vector<ParserMatrixParam> matrixParams;
        std::vector<ParserVectorParam> vectorParams;
        int size = 0;
    };

    // Order matters while this is filled: a constant buffer has to be appended before its
    // parameters are added. With buffers A and B appended in that order, the next AddVectorParam
    // goes to B, and these calls no longer reach A.
    struct ParserSubProgram
    {
        std::string programText;
        ParserBindings channels;
        uint64_t keywords = 0;
        std::vector<ParserVectorParam> vectorParams;
        std::vector<ParserMatrixParam> matrixParams;
        std::vector<ParserTextureParam> textureParams;
        std::vector<ParserBufferParam> bufferParams;
        std::vector<ParserConstantBuffer> constantBuffers;
        std::vector<ParserBufferParam> constantBufferBindings;

        // Vector and matrix parameters go to the last constant buffer declared, else to the own lists.
        void AddVectorParam(const ParserVectorParam& param);
        void AddMatrixParam(const ParserMatrixParam& param);
    };

    struct ParserProgram
    {
        ParserProgram() = default;
        // Copying is off because the destructor deletes the sub-programs; two copies would free
        // the same pointers twice.
        ParserProgram(const ParserProgram&) = delete;
        ParserProgram& operator=(const ParserProgram&) = delete;
        ~ParserProgram();

        std::vector<ParserSubProgram*> subPrograms;
    };

    enum
    {
        kParserProgramSlots = 6,   // 1 "vp", 2 "fp", 3 "gp", 4 "hp", 5 "dp"; slot 0 unused
    };

    // The common type under which a subshader keeps its passes. The derived constructor fixes the
    // kind, which tells a caller holding only this pointer which derived class to cast to.
    class ParserBasePass
    {
    public:
        enum Kind
        {
            kNormal = 0,
            kUse,
            kGrab,
        };
        explicit ParserBasePass(int kind) : m_Kind(kind) {}
        // Virtual because ParserSubShader deletes its passes through this type, and ParserPass has
        // programs to free in its own destructor.
        virtual ~ParserBasePass() = default;
        int GetKind() const { return m_Kind; }

    private:
        int m_Kind;
    };

    class ParserPass : public ParserBasePass
    {
    public:
        // Copies the closing state, so later changes to the record passed in do not reach a
        // finished pass.
        explicit ParserPass(const ParserShaderState& closing) : ParserBasePass(kNormal), state(closing) {}
        ~ParserPass() override;

        ParserShaderState state;
        std::vector<ParserTextureStage> stages;
        // Indexed by program slot and null where nothing was stored. The pass owns these pointers.
        ParserProgram* programs[kParserProgramSlots] = {};
    };

    class ParserUsePass : public ParserBasePass
    {
    public:
        explicit ParserUsePass(const std::string& passName) : ParserBasePass(kUse), name(passName) {}
        std::string name;
    };

    class ParserGrabPass : public ParserBasePass
    {
    public:
        ParserGrabPass() : ParserBasePass(kGrab) {}
        std::string name;
        std::string textureName;
        ParserTagMap tags;
    };

    struct ParserSubShader
    {
        ParserSubShader() = default;
        ParserSubShader(const ParserSubShader&) = delete;
        ParserSubShader& operator=(const ParserSubShader&) = delete;
        ~ParserSubShader();

        std::vector<ParserBasePass*> passes;
        ParserTagMap tags;
        int lod = 0;
    };

    struct ParserShader
    {
        ParserShader() = default;
        ParserShader(const ParserShader&) = delete;
        ParserShader& operator=(const ParserShader&) = delete;
        ~ParserShader();

        std::vector<ParserProperty> properties;
        std::vector<ParserSubShader*> subShaders;
        std::string name;
        std::string customEditorName;
        std::string fallbackName;
        // A list of pairs instead of a map, so the order and any repeated names are kept.
        std::vector<std::pair<std::string, std::string>> dependencies;
        // Kept apart from fallbackName, so that switching the fallback off does not depend on what
        // the name holds.
        bool fallbackOff = false;
    };
}
