/*
 * Turns a parsed shader into text by walking the tree from the shader through its subshaders and
 * passes down to the parameters of each subprogram. The static entry point creates a private
 * instance, and each helper that writes lines appends to that instance's one string, so the order
 * of calls is the order of the output. Small formatters turn values, vectors, tags and channel
 * bindings into fragments, which the line writers join under labels. Indentation shows nesting,
 * two spaces a level. Because the result is compared as text, changing a label, an order or a
 * number format changes the expected files too.
 */
#pragma once
// A text dump of a shader parse tree, one field a line, for comparing with golden files.

#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Prismal/ParserTree.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <string>

namespace NerraTest
{
    class ParserTreeDump
    {
    public:
        // Works on a fresh instance per call, so no text carries over between dumps. The pointers
        // held in the subshader, pass and subprogram lists are dereferenced unchecked and must not
        // be null.
        static std::string Dump(const Prismal::ParserShader& shader)
        {
            ParserTreeDump d;
            d.Line(0, "shader \"" + shader.name + "\"");
            for (const Prismal::ParserProperty& p : shader.properties)
                d.Property(p);
            for (const Prismal::ParserSubShader* sub : shader.subShaders)
            {
                d.Line(1, "subshader lod " + IntToString(sub->lod) + " tags " + Tags(sub->tags));
                for (const Prismal::ParserBasePass* pass : sub->passes)
                    d.Pass(*pass);
            }
            d.Line(1, "fallback \"" + shader.fallbackName + "\" off " + IntToString(shader.fallbackOff));
            for (const auto& dependency : shader.dependencies)
                d.Line(1, "dependency \"" + dependency.first + "\" = \"" + dependency.second + "\"");
            d.Line(1, "customeditor \"" + shader.customEditorName + "\"");
            return d.m_Text;
        }

    private:
        // The one place that appends to the text. Depth 3 gives six spaces. A negative depth would
        // turn into a huge size_t count, so callers pass small constants.
        void Line(int depth, const std::string& text) { m_Text += std::string(size_t(depth) * 2, ' ') + text + "\n"; }

        // %g keeps six significant digits and drops trailing zeros: 1.0 prints as 1 and 0.25 as
        // 0.25, but 16777216 prints as 1.67772e+07. Values that differ only beyond the sixth digit
        // look the same in the dump.
        static std::string Number(float v) { return FormatString("%g", v); }
        static std::string Value(const Prismal::ParserValue& v)
        {
            // A reference of -1 marks a literal. Otherwise the property name is printed in
            // brackets and the literal stored beside it is left out.
            return v.ref == -1 ? Number(v.val) : FormatString("[%s]", GetPropertyNameString(v.ref));
        }
        static std::string Vector(const Prismal::ParserVector& v)
        {
            // Each component may be a literal or a property of its own. A reference for the whole
            // vector is added after them, so both forms stay visible; the vector's name is printed
            // only along with that reference.
            std::string text = "(" + Value(v.x) + ", " + Value(v.y) + ", " + Value(v.z) + ", " + Value(v.w) + ")";
            if (v.ref != -1)
                text += FormatString(" whole [%s] name \"%s\"", GetPropertyNameString(v.ref), v.name.c_str());
            return text;
        }
        static std::string Tags(const Prismal::ParserTagMap& tags)
        {
            // Each pair brings its own leading space, so an empty map gives "{ }" and one pair
            // gives "{ A=B }". Pairs follow the map's iteration order, on which the expected text
            // therefore depends.
            std::string text = "{";
            for (const auto& [key, value] : tags)
                text += FormatString(" %s=%s", Prismal::GetShaderTagName(key), Prismal::GetShaderTagName(value));
            return text + " }";
        }
        static std::string Bindings(const Prismal::ParserBindings& b)
        {
            // The masks are printed as stored, not worked out from the table, so a mask that
            // disagrees with its entries can be seen. Target 2 fed by source 0 adds " 2<-0"; a
            // source of -1 means unbound and adds nothing.
            std::string text = FormatString("targets 0x%x sources 0x%x", b.targetMask, b.sourceMask);
            for (int t = 0; t < Prismal::kParserBindingTargets; ++t)
                if (b.source[t] != -1)
                    text += FormatString(" %d<-%d", t, b.source[t]);
            return text;
        }

        void Property(const Prismal::ParserProperty& p)
        {
            // Joined beforehand because the format has a single slot for them at its end. With no
            // attributes the line simply stops after the fourth default.
            std::string attributes;
            for (const std::string& a : p.attributes)
                attributes += " [" + a + "]";
            // The strings returned by Number are temporaries that live until the end of this whole
            // statement, so their c_str() pointers stay valid while the line is formatted.
            Line(1, FormatString("property %s \"%s\" type %d flags %d defaults %s %s %s %s%s", p.name.c_str(),
                                 p.description.c_str(), p.type, p.flags, Number(p.defaults[0]).c_str(),
                                 Number(p.defaults[1]).c_str(), Number(p.defaults[2]).c_str(),
                                 Number(p.defaults[3]).c_str(), attributes.c_str()));
            // The texture fields are printed for this type alone, one level deeper, so other
            // properties take a single line.
            if (p.type == Prismal::ParserProperty::kTexture)
                Line(2, FormatString("texture \"%s\" dimension %d matrix \"%s\" texgen %d", p.texDefaultName.c_str(),
                                     p.texDimension, p.texMatrixName.c_str(), p.texGen));
        }

        // Prints the state without leaving out defaults, so a changed default shows up in the
        // comparison. Fields passed through Value or Vector can name a property; those passed
        // through IntToString are plain integers.
        void State(const Prismal::ParserShaderState& s)
        {
            Line(3, "name \"" + s.name + "\" lod " + IntToString(s.lod) + " tags " + Tags(s.tags));
            Line(3, "ztest " + Value(s.zTest) + " zwrite " + Value(s.zWrite) + " alphatest " + Value(s.alphaTest) +
                        " ref " + Value(s.alphaRef) + " cull " + Value(s.cull));
            Line(3, "offset " + Value(s.offsetFactor) + ", " + Value(s.offsetUnits) + " lighting " +
                        IntToString(s.lighting) + " alphatomask " + Value(s.alphaToMask) + " separatespecular " +
                        IntToString(s.separateSpecular));
            Line(3, "blend " + Value(s.srcBlend) + " " + Value(s.destBlend) + ", " + Value(s.srcBlendAlpha) + " " +
                        Value(s.destBlendAlpha) + " op " + Value(s.blendOp) + ", " + Value(s.blendOpAlpha) +
                        " colormask " + Value(s.colorMask));
            Line(3, "color " + Vector(s.color));
            Line(3, "material diffuse " + Vector(s.matDiffuse) + " ambient " + Vector(s.matAmbient));
            Line(3, "material specular " + Vector(s.matSpecular) + " emission " + Vector(s.matEmission) +
                        " shininess " + Value(s.shininess));
            // The three lines carry no face label. Their position tells them apart: the common
            // block first, then front, then back.
            const Prismal::ParserStencilOps* faces[] = {&s.stencilOp, &s.stencilOpFront, &s.stencilOpBack};
            for (const Prismal::ParserStencilOps* f : faces)
                Line(3, "stencil pass " + Value(f->pass) + " fail " + Value(f->fail) + " zfail " + Value(f->zFail) +
                            " comp " + Value(f->comp));
            Line(3, "stencil read " + Value(s.stencilReadMask) + " write " + Value(s.stencilWriteMask) + " ref " +
                        Value(s.stencilRef));
            Line(3, "fog mode " + IntToString(s.fogMode) + " start " + Value(s.fogStart) + " end " + Value(s.fogEnd) +
                        " density " + Value(s.fogDensity) + " color " + Vector(s.fogColor));
            Line(3, "gpuprogramid " + IntToString(s.gpuProgramID) + " colormaterial " + IntToString(s.colorMaterial) +
                        " channels " + Bindings(s.channels));
        }

        // The kind decides the cast. The casts are static, so GetKind must agree with the real
        // type; any kind other than use or grab is taken for a full pass.
        void Pass(const Prismal::ParserBasePass& base)
        {
            if (base.GetKind() == Prismal::ParserBasePass::kUse)
            {
                Line(2, "usepass \"" + static_cast<const Prismal::ParserUsePass&>(base).name + "\"");
                return;
            }
            if (base.GetKind() == Prismal::ParserBasePass::kGrab)
            {
                const auto& grab = static_cast<const Prismal::ParserGrabPass&>(base);
                Line(2, "grabpass name \"" + grab.name + "\" texture \"" + grab.textureName + "\" tags " +
                            Tags(grab.tags));
                return;
            }
            const auto& pass = static_cast<const Prismal::ParserPass&>(base);
            Line(2, "pass");
            State(pass.state);
            // A stage without a matrix (-1) prints "-" in its place. The constant colour is
            // appended only when the flag is set, so a stored but unused colour does not appear.
            for (const Prismal::ParserTextureStage& stage : pass.stages)
                Line(3, FormatString("stage [%s] matrix %s combiners 0x%08x 0x%08x", GetPropertyNameString(stage.texture),
                                     stage.matrix == -1 ? "-" : GetPropertyNameString(stage.matrix),
                                     stage.colorCombiner, stage.alphaCombiner) +
                            (stage.hasConstantColor ? " constant " + Vector(stage.constantColor) : std::string()));
            // Empty slots are skipped, yet the slot number is printed, so a program that moved to
            // another slot still changes the dump.
            for (int slot = 0; slot < Prismal::kParserProgramSlots; ++slot)
                if (const Prismal::ParserProgram* program = pass.programs[slot])
                {
                    Line(3, "program " + IntToString(slot));
                    for (const Prismal::ParserSubProgram* sub : program->subPrograms)
                        SubProgram(*sub);
                }
        }

        // The program text goes in as it is: its line breaks become line breaks of the dump,
        // without indentation. The keyword mask is cast to match %llx and padded to sixteen
        // digits.
        void SubProgram(const Prismal::ParserSubProgram& sub)
        {
            Line(4, FormatString("subprogram keywords 0x%016llx text \"%s\"", (unsigned long long)sub.keywords,
                                 sub.programText.c_str()));
            Line(5, "channels " + Bindings(sub.channels));
            VectorsAndMatrices(sub.vectorParams, sub.matrixParams, 5);
            for (const auto& t : sub.textureParams)
                Line(5, FormatString("texture %s index %d sampler %d dimension %d", t.name.c_str(), t.index,
                                     t.samplerIndex, t.dimension));
            for (const auto& b : sub.bufferParams)
                Line(5, FormatString("buffer %s index %d", b.name.c_str(), b.index));
            // Parameters inside a constant buffer use the same writer as the loose ones, one level
            // deeper, which is what shows that they belong to the buffer.
            for (const auto& cb : sub.constantBuffers)
            {
                Line(5, FormatString("constbuffer %s size %d", cb.name.c_str(), cb.size));
                VectorsAndMatrices(cb.vectorParams, cb.matrixParams, 6);
            }
            for (const auto& b : sub.constantBufferBindings)
                Line(5, FormatString("bindcb %s index %d", b.name.c_str(), b.index));
        }

        // The depth comes from the caller: 5 for parameters directly on a subprogram, 6 for those
        // in a constant buffer.
        void VectorsAndMatrices(const std::vector<Prismal::ParserVectorParam>& vectors,
                                const std::vector<Prismal::ParserMatrixParam>& matrices, int depth)
        {
            for (const auto& v : vectors)
                Line(depth, FormatString("vector %s type %d index %d dimension %d", v.name.c_str(), v.baseType,
                                         v.index, v.dimension));
            for (const auto& m : matrices)
                Line(depth, FormatString("matrix %s index %d rows %d", m.name.c_str(), m.index, m.rows));
        }

        std::string m_Text;
    };
}
