/*
 * Checks that particle curves, gradients and modules survive binary serialization. The sample
 * builders make values that differ from the defaults, Written turns them into bytes, and the tests
 * read those bytes into a fresh object, compare it with the source and write it again for a
 * byte-for-byte match. Other tests overwrite or cut the bytes to pin down how a bad state, a short
 * buffer or a huge key count is handled. The type tree tests fix the field names, types and
 * alignment flags, so a change to the stored layout shows up here first.
 */
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Builds a curve whose two sides differ in key count and values. The order matters: both key
    // lists must be final before BuildPolynomials, which derives the optimized form from them.
    MinMaxCurve SampleCurve()
    {
        MinMaxCurve c;
        c.scalar = 2.5f;
        c.minMaxState = kMMCTwoCurves;
        // Three keys give the max side two segments that meet at 0.4, the split time the round
        // trip test looks for. The slopes are uneven so that swapped in and out slopes would
        // change the result.
        Keyframe a(0.0f, -1.0f), b(0.4f, 3.0f), d(1.0f, 0.5f);
        a.outSlope = 2.0f;
        b.inSlope = -1.0f;
        AnimationCurve max;
        max.AddKey(a);
        max.AddKey(b);
        max.AddKey(d);
        c.maxCurve = max;
        // This writes straight into the key array of the default min curve, past the curve's own
        // methods, so the cache has to be invalidated by hand afterwards.
        c.minCurve.GetKeys()[1].value = 0.75f;
        c.minCurve.InvalidateCache();
        c.BuildPolynomials();
        return c;
    }

    MinMaxGradient SampleGradient()
    {
        MinMaxGradient g;
        const GradientColorKey colors[] = { { ColorRGBAf(1, 0, 0), 0.0f }, { ColorRGBAf(0, 0, 1), 0.7f } };
        const GradientAlphaKey alphas[] = { { 0.5f, 0.0f }, { 1.0f, 1.0f } };
        g.maxGradient.SetKeys(colors, 2, alphas, 2);
        // All eight channel bytes are different, so a swapped channel or a min/max mix-up cannot
        // go unnoticed.
        g.minColor = ColorRGBA32(1, 2, 3, 4);
        g.maxColor = ColorRGBA32(250, 251, 252, 253);
        g.minMaxState = kMMGRandomBetweenTwoGradients;
        return g;
    }

    // A module with one field of its own between "enabled" and the closing alignment.
    class SampleModule : public ParticleSystemModule
    {
    public:
        float strength = 1.5f;
        static const char* GetTypeString() { return "SampleModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TransferEnabled(transfer);
            transfer.Transfer(strength, "strength");
            transfer.Align();
        }
    };

    template<class T>
    dynamic_array<uint8_t> Written(T& value)
    {
        dynamic_array<uint8_t> bytes;
        // EXPECT is used because gtest's ASSERT macros need a function returning void. After a
        // failed write the bytes are still returned and the test goes on.
        EXPECT_TRUE(WriteDataToBuffer(value, bytes));
        return bytes;
    }

    bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
    {
        // The size test comes first and short-circuits, so memcmp never reads past the shorter
        // buffer.
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
    }

    // Hands back each ID unchanged and counts the requests, which shows whether a transfer came
    // across any object reference.
    class NoRemap : public GenerateIDFunctor
    {
    public:
        int calls = 0;
        int32_t MapInstanceID(int32_t id, uint32_t) override
        {
            ++calls;
            return id;
        }
    };
}

TEST(ParticleTransfer, CurveWrittenReadAndWrittenAgainIsIdentical)
{
    MinMaxCurve c = SampleCurve();
    const dynamic_array<uint8_t> first = Written(c);
    // scalar, 3 keys, 2 keys (each a count, keys of 16 bytes, two modes), state and padding.
    EXPECT_EQ(first.size(), 4u + (4 + 48 + 8) + (4 + 32 + 8) + 4);

    MinMaxCurve read;
    ASSERT_TRUE(ReadDataFromBuffer(read, first));
    EXPECT_EQ(read.scalar, 2.5f);
    EXPECT_EQ(read.minMaxState, kMMCTwoCurves);
    EXPECT_TRUE(read.isOptimized);  // rebuilt after the read
    EXPECT_EQ(read.maxPolynomial.splitTime, 0.4f);
    // The times cover both ends, the inside of both segments and the split itself. Exact equality
    // is expected because both curves build their polynomials from the same key values.
    for (float t : { 0.0f, 0.2f, 0.4f, 0.7f, 1.0f })
        EXPECT_EQ(read.Evaluate(t, 0.3f), c.Evaluate(t, 0.3f)) << t;
    EXPECT_TRUE(SameBytes(Written(read), first));

    // A curve holds no object references, so walking it with the remapping transfer must not ask
    // for a single ID.
    NoRemap remap;
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    transfer.Transfer(read, "Base");
    EXPECT_EQ(remap.calls, 0);
}

TEST(ParticleTransfer, DamagedCurveStateCountsAsTheConstant)
{
    MinMaxCurve c = SampleCurve();
    dynamic_array<uint8_t> bytes = Written(c);
    // One value below the valid range, one above it and the largest a 16-bit field can hold. All
    // must fall back to the scalar state, so Evaluate returns the stored 2.5.
    for (int16_t state : { int16_t(-1), int16_t(4), int16_t(0x7FFF) })
    {
        // The last four bytes are the 2-byte state and 2 bytes of padding. In this 112-byte buffer
        // the state therefore starts at offset 108.
        std::memcpy(bytes.data() + bytes.size() - 4, &state, 2);
        MinMaxCurve read;
        ASSERT_TRUE(ReadDataFromBuffer(read, bytes));
        EXPECT_EQ(read.minMaxState, kMMCScalar) << state;
        EXPECT_EQ(read.Evaluate(0.5f, 0.5f), 2.5f);
    }
    // Cut short: refused rather than read past the end.
    dynamic_array<uint8_t> cut = Written(c);
    // Ten bytes hold the scalar (4), the key count (4) and only half of the first key's time.
    cut.resize_uninitialized(10);
    MinMaxCurve read;
    NerraTest::LogCapture log;
    EXPECT_FALSE(ReadDataFromBuffer(read, cut));
    bool reported = false;
    for (const NerraTest::LogCapture::Message& m : log.Messages())
        reported = reported || m.text.find("is corrupted") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(ParticleTransfer, GradientWrittenReadAndWrittenAgainIsIdentical)
{
    MinMaxGradient g = SampleGradient();
    const dynamic_array<uint8_t> first = Written(g);
    // Two gradients of 68 bytes, two packed colours of 4, then the 2-byte state with 2 bytes of
    // padding: 148 in all.
    EXPECT_EQ(first.size(), 68u + 68u + 4u + 4u + 4u);
    MinMaxGradient read;
    ASSERT_TRUE(ReadDataFromBuffer(read, first));
    EXPECT_EQ(read.minColor, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(read.maxColor, ColorRGBA32(250, 251, 252, 253));
    EXPECT_EQ(read.minMaxState, kMMGRandomBetweenTwoGradients);
    // 0.35 lies halfway between the colour keys at 0 and 0.7, so the result depends on
    // interpolation. Both sides get the same second argument, which keeps the random blend
    // comparable.
    EXPECT_EQ(read.Evaluate(0.35f, 77), g.Evaluate(0.35f, 77));
    EXPECT_TRUE(SameBytes(Written(read), first));

    dynamic_array<uint8_t> damaged = first;
    const int16_t state = 9;
    std::memcpy(damaged.data() + damaged.size() - 4, &state, 2);
    // The target still holds the good values from the earlier read, so the state must really be
    // replaced. With the fallback state, Evaluate returns maxColor.
    ASSERT_TRUE(ReadDataFromBuffer(read, damaged));
    EXPECT_EQ(read.minMaxState, kMMGColor);
    EXPECT_EQ(read.Evaluate(0.35f, 77), ColorRGBA32(250, 251, 252, 253));
}

TEST(ParticleTransfer, CurveTypeTreeGolden)
{
    // A default curve is enough, since the tree describes the layout and not the values: the key
    // array appears as one size and one element, however many keys there are.
    MinMaxCurve c;
    TypeTree tree;
    GenerateTypeTreeOfData(c, tree);
    // Indices run depth first from 0 to 24, and a ByteSize of -1 marks nodes whose length varies
    // with the key array. The flag on minMaxState is the alignment bit that accounts for its
    // padding.
    const char* expected =
        "MinMaxCurve Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlag{8000}\n"
        "  float scalar // ByteSize{4}, Index{1}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  AnimationCurve maxCurve // ByteSize{-1}, Index{2}, IsArray{0}, Version{2}, MetaFlag{0}\n"
        "    vector m_Curve // ByteSize{-1}, Index{3}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "      Array Array // ByteSize{-1}, Index{4}, IsArray{1}, Version{1}, MetaFlag{0}\n"
        "        int size // ByteSize{4}, Index{5}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "        Keyframe data // ByteSize{16}, Index{6}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "          float time // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "          float value // ByteSize{4}, Index{8}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "          float inSlope // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "          float outSlope // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "    int m_PreInfinity // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "    int m_PostInfinity // ByteSize{4}, Index{12}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  AnimationCurve minCurve // ByteSize{-1}, Index{13}, IsArray{0}, Version{2}, MetaFlag{0}\n"
        "    vector m_Curve // ByteSize{-1}, Index{14}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "      Array Array // ByteSize{-1}, Index{15}, IsArray{1}, Version{1}, MetaFlag{0}\n"
        "        int size // ByteSize{4}, Index{16}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "        Keyframe data // ByteSize{16}, Index{17}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "          float time // ByteSize{4}, Index{18}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "          float value // ByteSize{4}, Index{19}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "          float inSlope // ByteSize{4}, Index{20}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "          float outSlope // ByteSize{4}, Index{21}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "    int m_PreInfinity // ByteSize{4}, Index{22}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "    int m_PostInfinity // ByteSize{4}, Index{23}, IsArray{0}, Version{1}, MetaFlag{0}\n"
        "  SInt16 minMaxState // ByteSize{2}, Index{24}, IsArray{0}, Version{1}, MetaFlag{4000}\n";
    EXPECT_EQ(expected, TypeTreeToString(tree));
}

TEST(ParticleTransfer, GradientTypeTreeNamesTheFields)
{
    MinMaxGradient g;
    TypeTree tree;
    GenerateTypeTreeOfData(g, tree);
    EXPECT_EQ(tree.typeName, "MinMaxGradient");
    // A fatal check, because the loop below indexes two arrays of exactly five entries by child
    // position.
    ASSERT_EQ(tree.children.size(), 5u);
    const char* names[] = { "maxGradient", "minGradient", "minColor", "maxColor", "minMaxState" };
    const char* types[] = { "GradientNEW", "GradientNEW", "ColorRGBA", "ColorRGBA", "SInt16" };
    int i = 0;
    for (const TypeTree& field : tree.children)
    {
        EXPECT_EQ(field.fieldName, names[i]);
        EXPECT_EQ(field.typeName, types[i]);
        ++i;
    }
    // The dotted path steps into the colour, which is stored as one packed 32-bit value; hence 4
    // bytes per colour in the size check of the round trip test.
    EXPECT_EQ(FindFieldByPath(tree, "minColor.rgba")->typeName, "unsigned int");
    EXPECT_NE(tree.children.back().metaFlags & 0x4000u, 0u);  // aligned after the state
}

TEST(ParticleTransfer, ModuleBeginsWithEnabledAndEndsAligned)
{
    SampleModule module;
    module.SetEnabled(true);
    const dynamic_array<uint8_t> bytes = Written(module);
    // One byte for the flag, three of padding, four for the float. The check is fatal because the
    // lines after it read at fixed offsets.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 1);
    float strength;
    std::memcpy(&strength, bytes.data() + 4, 4);
    EXPECT_EQ(strength, 1.5f);

    SampleModule read;
    // A new module starts disabled, so the true seen after the read can only have come from the
    // bytes.
    EXPECT_FALSE(read.GetEnabled());
    ASSERT_TRUE(ReadDataFromBuffer(read, bytes));
    EXPECT_TRUE(read.GetEnabled());

    TypeTree tree;
    GenerateTypeTreeOfData(module, tree);
    EXPECT_EQ(tree.children.front().fieldName, "enabled");
    EXPECT_EQ(tree.children.front().typeName, "bool");
    EXPECT_NE(tree.children.front().metaFlags & 0x4000u, 0u);  // aligned after "enabled"
}

TEST(ParticleTransfer, TruncatedOrInflatedCurvesAreRefusedWithoutHarm)
{
    MinMaxCurve c = SampleCurve();
    const dynamic_array<uint8_t> whole = Written(c);
    NerraTest::LogCapture log;
    // Tries all proper prefixes, from 0 to 111 bytes. Even the longest, which lacks just one byte
    // of trailing padding, must be refused.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        dynamic_array<uint8_t> cut = whole;
        cut.resize_uninitialized(length);
        MinMaxCurve read;
        EXPECT_FALSE(ReadDataFromBuffer(read, cut)) << length;
        // Whatever was read, evaluation stays finite or at least does not fault.
        (void)read.Evaluate(0.5f, 0.5f);
        (void)read.GetIntegralRange();
    }
    // A key count far beyond the bytes that follow.
    dynamic_array<uint8_t> inflated = whole;
    // The max curve's key count sits at offset 4, right after the scalar. At 16 bytes a key this
    // count would need about 34 GB, and the product does not fit in 32 bits.
    const int32_t huge = 0x7FFFFFFF;
    std::memcpy(inflated.data() + 4, &huge, 4);
    MinMaxCurve read;
    EXPECT_FALSE(ReadDataFromBuffer(read, inflated));
    EXPECT_GT(log.Count(), 0u);
}
