#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Prismal/Program.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    const char* const kValidText = "!!GLES\n"
                                   "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                   "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                   "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    const char* const kInvalidText = "!!GLES\n"
                                     "#ifdef VERTEX\nvoid main() { gl_Position = undeclared; }\n#endif\n"
                                     "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";

    ShaderKeywordSet Keywords(std::initializer_list<int> indices)
    {
        ShaderKeywordSet set;
        for (int i : indices)
            set.Enable(i);
        return set;
    }

    class ProgramVariants : public NerraTest::ES2ProgramTest
    {
    protected:
        // A variant whose GPU program the device made from the text.
        Prismal::SubProgram* MakeVariant(const char* text)
        {
            NerraTest::LogCapture quiet;
            GpuProgramCreateStatus status;
            auto* subProgram = new Prismal::SubProgram(false);
            subProgram->SetGpuProgram(device->CreateGpuProgram(text, status));
            return subProgram;
        }
    };
}

TEST_F(ProgramVariants, TheBestScoringVariantIsPickedEarlierFirstOnTies)
{
    enum { A = 20, B = 21, C = 22, X = 23 };
    struct Case
    {
        std::vector<ShaderKeywordSet> variants;
        ShaderKeywordSet request;
        int expected;
    } const cases[] = {
        {{Keywords({}), Keywords({A})}, Keywords({A, B}), 1},          // 1 against 0
        {{Keywords({}), Keywords({A})}, Keywords({}), 0},              // 0 against -16
        {{Keywords({A, B}), Keywords({A, C})}, Keywords({A, B, C}), 0}, // both 2
        {{Keywords({A}), Keywords({B})}, Keywords({C}), 0},            // both -16
        {{Keywords({A, B, X}), Keywords({A})}, Keywords({A, B}), 1},   // -14 against 1
        {{Keywords({A}), Keywords({63})}, Keywords({63}), 1},          // the high word counts too
    };
    for (const Case& c : cases)
    {
        auto* program = new Prismal::Program(2, -1, c.variants.size());
        for (ShaderKeywordSet set : c.variants)
            program->AddSubProgram(MakeVariant(kValidText), set);
        ASSERT_EQ(program->GetSubProgramCount(), c.variants.size());
        // The first lookup scores, the second comes from the cache: both give the same variant.
        EXPECT_EQ(program->FindSubProgram(c.request), program->GetSubProgram(size_t(c.expected)));
        EXPECT_EQ(program->FindSubProgram(c.request), program->GetSubProgram(size_t(c.expected)));
        EXPECT_TRUE(program->IsSupported());
        program->Release();
    }
}

TEST_F(ProgramVariants, ARequestOfAll64KeywordsIsScoredLikeAnyOther)
{
    auto* program = new Prismal::Program(1, -1);
    program->AddSubProgram(MakeVariant(kValidText), Keywords({}));
    program->AddSubProgram(MakeVariant(kValidText), Keywords({5, 40}));
    ShaderKeywordSet all;
    all.low = all.high = ~0u;
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(program->FindSubProgram(all), program->GetSubProgram(1));
    EXPECT_EQ(program->FindSubProgram(Keywords({})), program->GetSubProgram(0));
    program->Release();
}

TEST_F(ProgramVariants, InvalidVariantsAreDroppedAndAnOnlyInvalidOneFailsTheProgram)
{
    auto* program = new Prismal::Program(1, -1);
    EXPECT_FALSE(program->IsSupported()) << "no variants and no program id";
    EXPECT_EQ(program->FindSubProgram(Keywords({})), nullptr);
    program->AddSubProgram(MakeVariant(kValidText), Keywords({}));
    EXPECT_TRUE(program->IsSupported());
    program->AddSubProgram(MakeVariant(kInvalidText), Keywords({3}));
    EXPECT_EQ(program->GetSubProgramCount(), 1u);
    EXPECT_FALSE(program->IsSupported());
    program->Release();

    auto* withID = new Prismal::Program(1, 7);
    EXPECT_TRUE(withID->IsSupported()) << "a program id stands for variants made elsewhere";
    EXPECT_EQ(withID->FindSubProgram(Keywords({})), nullptr);
    withID->Release();
}

TEST_F(ProgramVariants, TheChannelMaskAndTheShadowKeywordFlag)
{
    auto* program = new Prismal::Program(1, -1);
    Prismal::SubProgram* first = MakeVariant(kValidText);
    first->GetChannels().Bind(kShaderChannelVertex, 1);
    Prismal::SubProgram* second = MakeVariant(kValidText);
    second->GetChannels().Bind(kShaderChannelTexCoord0, 5);
    program->AddSubProgram(first, Keywords({}));
    program->AddSubProgram(second, Keywords({GetShaderKeywordIndex("SHADOWS_CUBE")}));
    EXPECT_FALSE(program->UsesShadowKeywords());
    EXPECT_EQ(program->GetChannelMask(), (1 << kShaderChannelVertex) | (1 << kShaderChannelTexCoord0));
    EXPECT_TRUE(program->UsesShadowKeywords());
    program->Release();
}
