/*
 * Checks the serialized form of curves, gradients and the small math value types. Each object is
 * described as a type tree, whose node names and types are looked up by path, then written to a
 * byte buffer and read into a second object that must match the first. Buffer sizes and a few
 * fixed offsets are checked as well, so a reordered or widened field fails even when writing and
 * reading still agree. One gradient case edits the key counts in the buffer to see how reading
 * repairs them.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>

namespace
{
    const float kInf = std::numeric_limits<float>::infinity();

    // Slopes, values and wrap modes differ from one another so that swapped fields would change
    // the evaluated curve. The infinite slope also has to survive being stored as a plain float.
    AnimationCurve SampleCurve()
    {
        AnimationCurve curve;
        Keyframe a(0.0f, 1.0f), b(0.5f, -2.0f), c(2.0f, 4.0f);
        a.outSlope = 3.0f;
        b.inSlope = -1.0f;
        b.outSlope = kInf;
        c.inSlope = 0.25f;
        curve.AddKey(a);
        curve.AddKey(b);
        curve.AddKey(c);
        curve.SetPreInfinity(kWrapModePingPong);
        curve.SetPostInfinity(kWrapModeLoop);
        return curve;
    }

    // Three colour keys against two alpha keys make the two count bytes distinguishable in the
    // stream, and the differing times keep the two time arrays apart.
    Gradient SampleGradient()
    {
        Gradient g;
        const GradientColorKey colors[] = {
            { ColorRGBAf(1, 0, 0), 0.0f }, { ColorRGBAf(0, 1, 0), 0.3f }, { ColorRGBAf(0, 0, 1), 0.8f },
        };
        const GradientAlphaKey alphas[] = { { 0.2f, 0.1f }, { 1.0f, 0.6f } };
        g.SetKeys(colors, 3, alphas, 2);
        return g;
    }

    struct Holder
    {
        Vector3f position = Vector3f(1, 2, 3);
        Quaternionf rotation = Quaternionf(0.1f, 0.2f, 0.3f, 0.9f);
        // Has no initial values here; the test fills all sixteen elements before writing.
        Matrix4x4f matrix;
        AABB bounds = AABB(Vector3f(4, 5, 6), Vector3f(0.5f, 1, 2));
        Rectf rect = Rectf(1, 2, 30, 40);
        ColorRGBAf color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
        Vector2f offset = Vector2f(-1, 1);
        Vector4f tangent = Vector4f(1, 0, 0, -1);

        static const char* GetTypeString() { return "Holder"; }
        // The same function describes, writes and reads the fields, depending on the transfer type
        // passed in. The call order is the stream order, and the matrix offset used in the test
        // depends on position and rotation coming first.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(position, "position");
            transfer.Transfer(rotation, "rotation");
            transfer.Transfer(matrix, "matrix");
            transfer.Transfer(bounds, "bounds");
            transfer.Transfer(rect, "rect");
            transfer.Transfer(color, "color");
            transfer.Transfer(offset, "offset");
            transfer.Transfer(tangent, "tangent");
        }
    };

    // Offset of m_NumColorKeys in the stream: 8 colours, 8 + 8 times.
    const size_t kColorCountOffset = 8 * 4 + 8 * 2 + 8 * 2;
}

TEST(MathTransfer, CurveTypeTree)
{
    AnimationCurve curve;
    TypeTree tree;
    GenerateTypeTreeOfData(curve, tree);
    EXPECT_EQ(tree.typeName, "AnimationCurve");
    EXPECT_EQ(tree.version, 2);
    const TypeTree* keys = FindFieldByPath(tree, "m_Curve");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->typeName, "vector");
    ASSERT_NE(FindFieldByPath(tree, "m_PreInfinity"), nullptr);
    EXPECT_EQ(FindFieldByPath(tree, "m_PreInfinity")->typeName, "int");
    EXPECT_EQ(FindFieldByPath(tree, "m_PostInfinity")->typeName, "int");
    // The element description sits two levels down: the vector node's first child is followed, and
    // the last child of that one describes a single key.
    const TypeTree& key = keys->children.front().children.back();
    EXPECT_EQ(key.typeName, "Keyframe");
    const char* kNames[] = { "time", "value", "inSlope", "outSlope" };
    // Must stop the test on a mismatch, because the loop below indexes the four names once per
    // child.
    ASSERT_EQ(key.children.size(), 4u);
    int i = 0;
    for (const TypeTree& field : key.children)
    {
        EXPECT_EQ(field.fieldName, kNames[i++]);
        EXPECT_EQ(field.typeName, "float");
    }
}

TEST(MathTransfer, CurveWrittenAndReadBackEvaluatesTheSame)
{
    AnimationCurve curve = SampleCurve();
    dynamic_array<uint8_t> buffer;
    ASSERT_TRUE(WriteDataToBuffer(curve, buffer));
    // Count + 3 keys of 4 floats + two wrap modes.
    EXPECT_EQ(buffer.size(), 4u + 3 * 16 + 8);

    AnimationCurve read;
    read.Evaluate(0.1f);  // a cache from before the read must not survive it
    ASSERT_TRUE(ReadDataFromBuffer(read, buffer));
    ASSERT_EQ(read.GetKeyCount(), 3);
    EXPECT_EQ(read.GetPreInfinityInternal(), kInternalPingPong);
    EXPECT_EQ(read.GetPostInfinityInternal(), kInternalRepeat);
    // An infinite time marks the cache as empty. This has to be checked before the loop below,
    // whose Evaluate calls may fill the cache again.
    EXPECT_EQ(read.GetCache().time, kInf);
    // The keys span 0 to 2, so the negative times exercise the ping-pong side and 3.3 and 7 the
    // looping side. Exact equality is fair because both curves hold the same floats and run the
    // same code.
    for (float t : { -3.0f, -0.5f, 0.0f, 0.1f, 0.5f, 1.0f, 2.0f, 3.3f, 7.0f })
    {
        EXPECT_EQ(read.Evaluate(t), curve.Evaluate(t)) << t;
        EXPECT_EQ(read.EvaluateClamp(t), curve.EvaluateClamp(t)) << t;
    }
}

TEST(MathTransfer, GradientTypeTreeAndRoundTrip)
{
    Gradient g = SampleGradient();
    TypeTree tree;
    GenerateTypeTreeOfData(g, tree);
    EXPECT_EQ(tree.typeName, "GradientNEW");
    ASSERT_NE(FindFieldByPath(tree, "key7.rgba"), nullptr);
    EXPECT_EQ(FindFieldByPath(tree, "key0")->typeName, "ColorRGBA");
    EXPECT_EQ(FindFieldByPath(tree, "key0.rgba")->typeName, "unsigned int");
    EXPECT_EQ(FindFieldByPath(tree, "ctime7")->typeName, "UInt16");
    EXPECT_EQ(FindFieldByPath(tree, "atime0")->typeName, "UInt16");
    EXPECT_EQ(FindFieldByPath(tree, "m_NumColorKeys")->typeName, "UInt8");
    EXPECT_EQ(FindFieldByPath(tree, "m_NumAlphaKeys")->typeName, "UInt8");
    // Eight colours, eight colour times, eight alpha times and the two counts: 3 * 8 + 2 = 26.
    EXPECT_EQ(tree.children.size(), 26u);

    dynamic_array<uint8_t> buffer;
    ASSERT_TRUE(WriteDataToBuffer(g, buffer));
    EXPECT_EQ(buffer.size(), 68u);  // 66 bytes, aligned to 4
    // Red in the lowest byte of the first key.
    EXPECT_EQ(buffer[0], 255);
    EXPECT_EQ(buffer[1], 0);
    // The offset works out as 32 + 16 + 16 = 64; the alpha count follows in byte 65.
    EXPECT_EQ(buffer[kColorCountOffset], 3);
    EXPECT_EQ(buffer[kColorCountOffset + 1], 2);

    Gradient read;
    ASSERT_TRUE(ReadDataFromBuffer(read, buffer));
    EXPECT_EQ(read.GetNumColorKeys(), 3);
    EXPECT_EQ(read.GetNumAlphaKeys(), 2);
    // No tolerance is needed: the gradient was already rounded to bytes and 16-bit times when its
    // keys were set, so writing loses nothing further.
    for (float t : { 0.0f, 0.05f, 0.3f, 0.45f, 0.6f, 0.8f, 0.95f, 1.0f })
        EXPECT_EQ(read.Evaluate(t), g.Evaluate(t)) << t;
}

TEST(MathTransfer, GradientKeyCountsAreRepairedOnRead)
{
    Gradient g = SampleGradient();
    dynamic_array<uint8_t> buffer;
    ASSERT_TRUE(WriteDataToBuffer(g, buffer));

    // Twelve colour keys and twelve alpha keys: clamped to eight.
    dynamic_array<uint8_t> twelve = buffer;
    // Patching a copy leaves the original buffer intact for the second half of the test.
    twelve[kColorCountOffset] = 12;
    twelve[kColorCountOffset + 1] = 12;
    Gradient clamped;
    ASSERT_TRUE(ReadDataFromBuffer(clamped, twelve));
    EXPECT_EQ(clamped.GetNumColorKeys(), 8);
    EXPECT_EQ(clamped.GetNumAlphaKeys(), 8);
    // With eight colour times and eight alpha times at most, the merged table can't need more than
    // 16 entries. An unclamped count of twelve each could ask for 24.
    OptimizedGradient optimized;
    clamped.ToOptimized(optimized);
    EXPECT_LE(optimized.count, 16);
    // The slots beyond the written keys hold time 0, so every time clamps to the first keys.
    for (float t : { 0.0f, 0.5f, 1.0f })
        EXPECT_EQ(clamped.Evaluate(t), ColorRGBA32(255, 0, 0, 51)) << t;

    // One colour key: two keys at 0 and 65535 with the first key's colour.
    dynamic_array<uint8_t> one = buffer;
    one[kColorCountOffset] = 1;
    one[kColorCountOffset + 1] = 0;
    Gradient repaired;
    ASSERT_TRUE(ReadDataFromBuffer(repaired, one));
    EXPECT_EQ(repaired.GetNumColorKeys(), 2);
    EXPECT_EQ(repaired.GetColorTime(0), 0);
    EXPECT_EQ(repaired.GetColorTime(1), 65535);
    EXPECT_EQ(repaired.GetNumAlphaKeys(), 2);
    for (float t : { 0.0f, 0.5f, 1.0f })
    {
        ColorRGBA32 c = repaired.Evaluate(t);
        EXPECT_EQ(c.r, 255);
        EXPECT_EQ(c.g, 0);
        EXPECT_EQ(c.b, 0);
        // The alpha count was patched to zero, yet the first key's stored alpha, 0.2 * 255 = 51,
        // is kept and holds for the whole range.
        EXPECT_EQ(c.a, g.GetKey(0).a);
    }
}

TEST(MathTransfer, ValueTypesTypeTreesAndRoundTrip)
{
    Holder holder;
    // Each element equals its index in memory, which runs down the columns. That makes row order
    // and column order tell apart in the stream.
    for (int i = 0; i < 16; ++i)
        holder.matrix[i] = float(i);

    TypeTree tree;
    GenerateTypeTreeOfData(holder, tree);
    // The float colour shares the type name ColorRGBA with the gradient's packed keys, so its
    // child node is checked too: here a is a float, while a packed key has a single integer.
    const struct
    {
        const char* path;
        const char* type;
    } kNodes[] = {
        { "position", "Vector3f" }, { "position.z", "float" }, { "rotation", "Quaternionf" }, { "rotation.w", "float" },
        { "matrix", "Matrix4x4f" }, { "matrix.e33", "float" }, { "bounds", "AABB" }, { "bounds.m_Extent.y", "float" },
        { "rect", "Rectf" }, { "rect.height", "float" }, { "color", "ColorRGBA" }, { "color.a", "float" },
        { "offset", "Vector2f" }, { "tangent", "Vector4f" },
    };
    for (const auto& node : kNodes)
    {
        const TypeTree* found = FindFieldByPath(tree, node.path);
        ASSERT_NE(found, nullptr) << node.path;
        EXPECT_EQ(found->typeName, node.type) << node.path;
    }
    EXPECT_EQ(FindFieldByPath(tree, "rect")->version, 2);
    // Matrix nodes run row by row.
    EXPECT_EQ(FindFieldByPath(tree, "matrix")->children.front().fieldName, "e00");
    EXPECT_EQ(std::next(FindFieldByPath(tree, "matrix")->children.begin())->fieldName, "e01");

    dynamic_array<uint8_t> buffer;
    ASSERT_TRUE(WriteDataToBuffer(holder, buffer));
    EXPECT_EQ(buffer.size(), (3 + 4 + 16 + 6 + 4 + 4 + 2 + 4) * 4u);
    float e01;
    // Skips three floats of position, four of rotation and e00, landing on byte 32. Element (0, 1)
    // is index 4 in memory, so 4 is expected; a plain memory copy of the matrix would have put 1
    // here.
    std::memcpy(&e01, buffer.data() + (3 + 4 + 1) * 4, 4);
    EXPECT_EQ(e01, holder.matrix.Get(0, 1));

    Holder read;
    // A new Holder starts with the same position and rect as the written one, so these are cleared
    // first. Otherwise their comparisons would hold even if nothing had been read.
    read.position = Vector3f();
    read.matrix.SetIdentity();
    read.rect = Rectf();
    ASSERT_TRUE(ReadDataFromBuffer(read, buffer));
    EXPECT_EQ(read.position, holder.position);
    EXPECT_EQ(read.rotation, holder.rotation);
    EXPECT_TRUE(CompareApproximately(read.matrix, holder.matrix, 0.0f + 1e-9f));
    EXPECT_EQ(read.bounds.m_Extent, holder.bounds.m_Extent);
    EXPECT_EQ(read.rect.height, 40.0f);
    EXPECT_EQ(read.color, holder.color);
    EXPECT_EQ(read.offset, holder.offset);
    EXPECT_EQ(read.tangent, holder.tangent);
}
