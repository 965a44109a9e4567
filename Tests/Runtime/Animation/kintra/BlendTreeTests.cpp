/*
 * Checks blend tree evaluation at two levels: the weight functions on single data records, and
 * whole trees evaluated into a list of output entries with a duration. The fixture owns at most
 * one tree, parameter set, input, output and memory per test. Evaluate fills all of them,
 * Weights2d sets only the tree, and TearDown frees what is there and requires that the counting
 * allocator has no live block left. A test that makes further records has to destroy them itself,
 * and one that replaces the tree has to free the old one first.
 */
#include "Runtime/Animation/kintra/BlendTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Tests/Runtime/Animation/kintra/BlendTreeBuilder.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using namespace kintra::animation;
using KintraTest::ClipTable;
using KintraTest::Parameters;
using KintraTest::TreeBuilder;

namespace
{
    constexpr uint32_t kSpeedID = 0x1001;
    constexpr uint32_t kDirectionID = 0x1002;
    // Never declared by Evaluate, so a node that names it finds no parameter.
    constexpr uint32_t kMissingID = 0x1003;
    constexpr float kTolerance = 1e-5f;

    // The part of an output entry compared by ExpectEntries; mirror and cycle offset are checked
    // separately where they matter.
    struct Entry
    {
        int32_t clip;
        float weight;
        bool reverse;
    };

    class KintraBlendTrees : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Null is passed for whatever a test did not create. The input goes before the
            // parameters it points to, and the block count comes last, so a block leaked anywhere
            // in the test fails here.
            DestroyBlendTreeMemory(m_Memory, m_Allocator);
            DestroyBlendTreeOutput(m_Output, m_Allocator);
            DestroyBlendTreeInput(m_Input, m_Allocator);
            DestroyBlendTreeConstant(m_Tree, m_Allocator);
            m_Parameters.reset();
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        // Evaluates the tree (kept until the end of the test) with X and Y as the two parameters.
        void Evaluate(BlendTreeConstant* tree, float x, float y, const ClipTable& clips, uint32_t firstLeaf = 0,
            uint32_t capacity = 8)
        {
            // Takes ownership of the tree. Call it once per test: a second call would overwrite
            // these pointers and leave the first set of blocks allocated.
            m_Tree = tree;
            m_Parameters.reset(new Parameters(m_Allocator, {{kSpeedID, kFloatType}, {kDirectionID, kFloatType}}));
            m_Parameters->SetFloat(kSpeedID, x);
            m_Parameters->SetFloat(kDirectionID, y);
            m_Input = CreateBlendTreeInput(m_Allocator);
            m_Input->m_ValuesConstant = m_Parameters->m_Constant;
            // Borrowed from m_Parameters, which stays alive until TearDown.
            m_Input->m_Values = m_Parameters->m_Values;
            m_Output = CreateBlendTreeOutput(capacity, m_Allocator);
            // Sized by node count, with room for one node even when the tree is empty.
            m_Memory = CreateBlendTreeMemory(tree->m_NodeCount == 0 ? 1 : tree->m_NodeCount, m_Allocator);
            EvaluateBlendTree(tree, m_Input, m_Output, m_Memory, clips.Get(), firstLeaf);
        }

        void ExpectEntries(const std::vector<Entry>& expected)
        {
            // Entries are compared in output order. The expected list must not be longer than the
            // output's capacity, as the array is indexed directly.
            for (size_t i = 0; i < expected.size(); ++i)
            {
                const BlendTreeOutputEntry& entry = m_Output->m_OutputBlendArray[i];
                EXPECT_EQ(entry.m_ClipID, expected[i].clip) << i;
                EXPECT_NEAR(entry.m_BlendValue, expected[i].weight, kTolerance) << i;
                EXPECT_EQ(entry.m_Reverse, expected[i].reverse) << i;
            }
            // A new output holds clip ID 0 in its slots, so finding -1 here shows that the
            // evaluation marked the unused ones.
            for (size_t i = expected.size(); i < m_Output->m_MaxBlendedClip; ++i)
                EXPECT_EQ(m_Output->m_OutputBlendArray[i].m_ClipID, -1) << i;
        }

        // The child weights of a 2D node with the given positions, pairs as a tool prepares them.
        std::vector<float> Weights2d(BlendTreeType type, const std::vector<Vector2f>& positions, float x, float y)
        {
            // The node gets no children, since the weight functions read only its data record. The
            // tree stays in m_Tree, so a test that calls this again has to destroy it and reset
            // the pointer in between.
            TreeBuilder builder(m_Allocator);
            builder.Node2d(type, kSpeedID, kDirectionID, positions);
            m_Tree = builder.Build();
            return Weights(type, m_Tree->m_NodeArray[0]->m_Blend2dData.Get(), x, y);
        }

        static std::vector<float> Weights(BlendTreeType type, const Blend2dDataConstant* data, float x, float y)
        {
            // The filler of -7 exposes a weight that the function did not write, which a filler of
            // 0 would hide.
            std::vector<float> weights(data->m_ChildCount, -7.0f);
            // Working space with one vector per child, needed only by the two freeform functions.
            std::vector<Vector2f> vectors(data->m_ChildCount);
            if (type == kSimpleDirectional2D)
                GetWeightsSimpleDirectional(data, weights.data(), x, y);
            else if (type == kFreeformDirectional2D)
                GetWeightsFreeformDirectional(data, weights.data(), vectors.data(), x, y);
            else
                GetWeightsFreeformCartesian(data, weights.data(), vectors.data(), x, y);
            return weights;
        }

        static void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected,
            const char* label)
        {
            // Stops this helper before it indexes past the shorter vector; the calling test still
            // continues.
            ASSERT_EQ(actual.size(), expected.size()) << label;
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR(actual[i], expected[i], kTolerance) << label << " child " << i;
        }

        // Declared first and so destroyed last, after the parameters that hold a reference to it.
        KintraTest::CountingAllocator m_Allocator;
        std::unique_ptr<Parameters> m_Parameters;
        BlendTreeConstant* m_Tree = nullptr;
        BlendTreeInput* m_Input = nullptr;
        BlendTreeOutput* m_Output = nullptr;
        BlendTreeMemory* m_Memory = nullptr;
    };
}

TEST_F(KintraBlendTrees, OneDimensionalWeightsClampAndShareTheNeighbouringPair)
{
    struct Case
    {
        std::vector<float> thresholds;
        float x;
        std::vector<float> weights;
    };
    // Between two thresholds the weight follows the distance: for {-1, 3} at 0 the first child
    // gets (3 - 0) / 4 = 0.75 and the second 0.25. Outside the range the nearest end child takes
    // everything, and a single child has weight 1 for any input.
    const Case cases[] = {
        {{0, 1, 2}, 1.5f, {0, 0.5f, 0.5f}},
        {{0, 1, 2}, -3.0f, {1, 0, 0}},
        {{0, 1, 2}, 7.0f, {0, 0, 1}},
        {{0, 1, 2}, 1.0f, {0, 1, 0}},
        {{-1, 3}, 0.0f, {0.75f, 0.25f}},
        {{4}, 9.0f, {1}},
        // Equal neighbouring thresholds: the later child takes the weight, the sum stays 1.
        {{0, 1, 1, 2}, 1.0f, {0, 0, 1, 0}},
        {{0, 1, 1, 2}, 0.5f, {0.5f, 0.5f, 0, 0}},
        {{1, 1}, 1.0f, {0, 1}},
    };
    for (const Case& c : cases)
    {
        // Lives on the stack and borrows the thresholds of the case, so it must not be passed to a
        // destroy function. The const_cast only satisfies the field's type.
        Blend1dDataConstant data;
        data.m_ChildCount = uint32_t(c.thresholds.size());
        data.m_ChildThresholdArray = const_cast<float*>(c.thresholds.data());
        std::vector<float> weights(c.thresholds.size(), -7.0f);
        GetWeights1d(&data, weights.data(), c.x);
        ExpectWeights(weights, c.weights, "1d");
    }
}

TEST_F(KintraBlendTrees, LeavesAreListedWithTheWeightedLengthOfTheMix)
{
    // At 0.75 between thresholds 0 and 1 the leaves weigh 0.25 and 0.75. The clips last 2 and 4,
    // giving 0.5 + 3 = 3.5.
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node1d(kSpeedID, {0, 1});
    const uint32_t a = builder.Leaf(5, 1.0f, true, 0.25f);
    const uint32_t b = builder.Leaf(9, -1.0f);
    builder.Children(root, {a, b});
    Evaluate(builder.Build(), 0.75f, 0, ClipTable({2, 4}));

    // The second leaf plays backwards and still adds |d| * w.
    ExpectEntries({{5, 0.25f, false}, {9, 0.75f, true}});
    EXPECT_NEAR(m_Output->m_Duration, 0.25f * 2 + 0.75f * 4, kTolerance);
    EXPECT_TRUE(m_Output->m_OutputBlendArray[0].m_Mirror);
    EXPECT_FLOAT_EQ(m_Output->m_OutputBlendArray[0].m_CycleOffset, 0.25f);
    EXPECT_FALSE(m_Output->m_OutputBlendArray[1].m_Mirror);
    // Runs the nodes again on the same records to check the returned number of entries. The
    // temporary table lives until the end of the full expression, long enough for the call.
    EXPECT_EQ(EvaluateBlendTreeNodes(m_Tree, m_Input, m_Output, m_Memory, ClipTable({2, 4}).Get(), 0), 2u);
}

TEST_F(KintraBlendTrees, ALeafOfNoWeightStillTakesItsClipTableSlot)
{
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node1d(kSpeedID, {0, 1, 2});
    // Elements of a braced list are evaluated left to right, so the leaves get indices 1, 2 and 3
    // in child order. The tests depend on this for matching leaves to weights and to clip table
    // slots.
    builder.Children(root, {builder.Leaf(1), builder.Leaf(2), builder.Leaf(3)});
    // First leaf at slot 1: the only weighted leaf is the third, which reads slot 3.
    Evaluate(builder.Build(), 2.0f, 0, ClipTable({100, 10, 20, 30, 40}), 1);
    ExpectEntries({{3, 1.0f, false}});
    // Slots 1 to 3 hold 10, 20 and 30. Skipping the weightless leaves while counting would read
    // 10, and ignoring the first slot would read 20.
    EXPECT_NEAR(m_Output->m_Duration, 30.0f, kTolerance);
}

TEST_F(KintraBlendTrees, AMissingClipGivesAnEntryOfNoLength)
{
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node1d(kSpeedID, {0, 1});
    // The duration of -1 would mark the entry as reversed if the clip had a length; with no clip
    // the entry is expected forwards and with duration 0.
    builder.Children(root, {builder.Leaf(1, -1.0f), builder.Leaf(2)});
    Evaluate(builder.Build(), 0.0f, 0, ClipTable({-1, 3}));
    ExpectEntries({{1, 1.0f, false}});
    EXPECT_EQ(m_Output->m_Duration, 0.0f);
}

TEST_F(KintraBlendTrees, AnOutputTooSmallKeepsTheEntriesThatFit)
{
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node1d(kSpeedID, {0, 1});
    builder.Children(root, {builder.Leaf(1), builder.Leaf(2)});
    // Room for one entry only. The leaf that does not fit adds nothing to the duration either: 0.5
    // * 2 = 1, where both leaves would give 3. The weight that is kept is not scaled up to 1.
    Evaluate(builder.Build(), 0.5f, 0, ClipTable({2, 4}), 0, 1);
    ExpectEntries({{1, 0.5f, false}});
    EXPECT_NEAR(m_Output->m_Duration, 1.0f, kTolerance);
}

TEST_F(KintraBlendTrees, ATreeThatWritesNothingLastsOneSecond)
{
    TreeBuilder builder(m_Allocator);
    // No nodes at all, so there is no weight to take a length from and the duration falls back to
    // 1.
    Evaluate(builder.Build(), 0, 0, ClipTable({}));
    EXPECT_EQ(GetMaxBlendCount(m_Tree), 0u);
    ExpectEntries({});
    EXPECT_EQ(m_Output->m_Duration, 1.0f);
}

TEST_F(KintraBlendTrees, AParameterMissingFromTheInputReadsAsZero)
{
    TreeBuilder builder(m_Allocator);
    // Zero lies midway between -1 and 1 and gives equal weights. Reading the speed parameter of
    // 0.9 by mistake would give 0.05 and 0.95.
    const uint32_t root = builder.Node1d(kMissingID, {-1, 1});
    builder.Children(root, {builder.Leaf(1), builder.Leaf(2)});
    Evaluate(builder.Build(), 0.9f, 0, ClipTable({1, 1}));
    ExpectEntries({{1, 0.5f, false}, {2, 0.5f, false}});
}

TEST_F(KintraBlendTrees, NestedNodesMultiplyTheirWeights)
{
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node1d(kSpeedID, {0, 1});
    const uint32_t a = builder.Leaf(10);
    const uint32_t inner = builder.Node1d(kDirectionID, {0, 1});
    builder.Children(root, {a, inner});
    // The inner node has weight 0.25 and splits it evenly at 0.5, so each of its leaves gets
    // 0.125. Clip slots follow the leaves through the tree: 10, 11, then 12.
    builder.Children(inner, {builder.Leaf(11), builder.Leaf(12)});
    Evaluate(builder.Build(), 0.25f, 0.5f, ClipTable({1, 2, 3}));
    ExpectEntries({{10, 0.75f, false}, {11, 0.125f, false}, {12, 0.125f, false}});
    EXPECT_NEAR(m_Output->m_Duration, 0.75f * 1 + 0.125f * 2 + 0.125f * 3, kTolerance);
}

TEST_F(KintraBlendTrees, SimpleDirectionalWeights)
{
    struct Case
    {
        const char* label;
        std::vector<Vector2f> positions;
        Vector2f input;
        std::vector<float> weights;
    };
    const float third = 1.0f / 3.0f;
    // Inside the triangle, (0.1, 0.3) is 0.1 of one direction plus 0.3 of the other, and the
    // centre takes the remaining 0.6. In "centre share added to the pair" the directions take 0.25
    // each and the remaining 0.5 is split over three children. Weights sum to 1 except with two
    // children at the origin, where all are expected to be 0.
    const Case cases[] = {
        {"between two directions", {{0, 0}, {1, 0}, {0, 1}}, {0.5f, 0.5f}, {0, 0.5f, 0.5f}},
        {"inside the triangle", {{0, 0}, {1, 0}, {0, 1}}, {0.1f, 0.3f}, {0.6f, 0.1f, 0.3f}},
        {"at the origin without a centre", {{1, 0}, {0, 1}, {-1, 0}}, {0, 0}, {third, third, third}},
        {"at the origin with a centre", {{1, 0}, {0, 0}, {-1, 0}}, {0, 0}, {0, 1, 0}},
        {"two children at the origin", {{0, 0}, {1, 0}, {0, 0}}, {0.5f, 0.5f}, {0, 0, 0}},
        // The centre share goes to every child when no child sits at the origin.
        {"centre share spread", {{1, 0}, {0, 1}}, {-0.1f, -0.1f}, {0.5f, 0.5f}},
        {"centre share added to the pair", {{1, 0}, {0, 1}, {-1, -1}}, {0.25f, 0.25f},
            {0.25f + 0.5f / 3, 0.25f + 0.5f / 3, 0.5f / 3}},
        {"one side only", {{1, 0}, {0, 1}}, {0.5f, -0.5f}, {0.5f, 0.5f}},
        {"single child", {{3, 3}}, {-1, 2}, {1}},
    };
    for (const Case& c : cases)
    {
        ExpectWeights(Weights2d(kSimpleDirectional2D, c.positions, c.input.x, c.input.y), c.weights, c.label);
        // Each case builds its own tree, so the old one is freed before the next replaces the
        // pointer. Resetting it to null keeps TearDown from freeing the last tree twice.
        DestroyBlendTreeConstant(m_Tree, m_Allocator);
        m_Tree = nullptr;
    }
}

TEST_F(KintraBlendTrees, FreeformWeightsOverFourDirectionsAndACentre)
{
    // The children lie symmetrically about the input (0.5, 0.5), so the first two must get equal
    // weights in both forms.
    const std::vector<Vector2f> positions = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, 0}};
    // Worked out by hand from the pair terms: the two children either side of the input and the
    // centre share the weight, the far children are cut off by a neighbour's term.
    ExpectWeights(Weights2d(kFreeformDirectional2D, positions, 0.5f, 0.5f),
        {0.36039447f, 0.36039447f, 0, 0, 0.27921105f}, "directional");
    DestroyBlendTreeConstant(m_Tree, m_Allocator);
    m_Tree = nullptr;
    // Cartesian by hand: from (1, 0) the input is (-0.5, 0.5) away, and its projection on the pair
    // to (0, 1) is 1 * 0.5, leaving 0.5. The other near child and the centre also end at 0.5, and
    // dividing by the sum of 1.5 gives a third each. The tree is kept for the check at the origin.
    ExpectWeights(Weights2d(kFreeformCartesian2D, positions, 0.5f, 0.5f), {1.0f / 3, 1.0f / 3, 0, 0, 1.0f / 3},
        "cartesian");
    // At the origin every directional pair of equal magnitudes cuts its children off; the centre
    // child alone keeps its weight in both forms.
    ExpectWeights(Weights(kFreeformCartesian2D, m_Tree->m_NodeArray[0]->m_Blend2dData.Get(), 0, 0), {0, 0, 0, 0, 1},
        "cartesian at the origin");
    DestroyBlendTreeConstant(m_Tree, m_Allocator);
    m_Tree = nullptr;
    ExpectWeights(Weights2d(kFreeformDirectional2D, positions, 0, 0), {0, 0, 0, 0, 1}, "directional at the origin");
    DestroyBlendTreeConstant(m_Tree, m_Allocator);
    m_Tree = nullptr;
    // Without a centre child the pair terms at the origin compare the pair angles with themselves:
    // 1 - (a^2 + b f d) / (a^2 + b^2) leaves 0.305 for the nearer child and cuts off the farther one.
    ExpectWeights(Weights2d(kFreeformDirectional2D, {{1, 0}, {0, 2}}, 0, 0), {1, 0}, "unequal magnitudes");
}

TEST_F(KintraBlendTrees, FreeformWeightsThatAllVanishShareTheNodeEvenly)
{
    TreeBuilder builder(m_Allocator);
    // Two childless nodes in one tree, used only for their data records; the pairs are then
    // patched so that no child keeps a weight.
    builder.Node2d(kFreeformDirectional2D, kSpeedID, kDirectionID, {{1, 0}, {-1, 0}});
    builder.Node2d(kFreeformCartesian2D, kSpeedID, kDirectionID, {{0, 0}, {1, 0}});
    m_Tree = builder.Build();

    // Directional at (2, 0): the opposite child has no angular weight and a pair term of (0, 1) cuts
    // off the other.
    Blend2dDataConstant* directional = m_Tree->m_NodeArray[0]->m_Blend2dData.Get();
    // Index 2 is the pair from child 0 to child 1. The input's magnitude exceeds that of child 0
    // by 1, times the pair value 2 gives 2, and 1 - 2 is negative.
    directional->m_ChildPairVectorArray[0 + 1 * 2] = Vector2f(0, 1);
    directional->m_ChildPairAvgMagInvArray[0 + 1 * 2] = 2.0f;
    ExpectWeights(Weights(kFreeformDirectional2D, directional, 2.0f, 0.0f), {0.5f, 0.5f}, "directional");

    // Cartesian at (3, 0) with both pair vectors along +x: both terms are negative.
    Blend2dDataConstant* cartesian = m_Tree->m_NodeArray[1]->m_Blend2dData.Get();
    // Index 1 is the pair from child 1 to child 0, which FillPairs had set to (-1, 0). With it
    // turned round, child 1 gets 1 - 2 = -1 and child 0 gets 1 - 3 = -2, so the even split has to
    // step in.
    cartesian->m_ChildPairVectorArray[1 + 0 * 2] = Vector2f(1, 0);
    cartesian->m_ChildPairAvgMagInvArray[1 + 0 * 2] = 1.0f;
    ExpectWeights(Weights(kFreeformCartesian2D, cartesian, 3.0f, 0.0f), {0.5f, 0.5f}, "cartesian");
}

TEST_F(KintraBlendTrees, CartesianNeighbourListsSkipTheChildItself)
{
    TreeBuilder builder(m_Allocator);
    builder.Node2d(kFreeformCartesian2D, kSpeedID, kDirectionID, {{0, 0}, {1, 0}});
    m_Tree = builder.Build();
    Blend2dDataConstant* data = m_Tree->m_NodeArray[0]->m_Blend2dData.Get();
    // A self entry whose pair would cut the child off if it were read.
    uint32_t withSelf[] = {0, 1};
    MotionNeighborList& list = data->m_ChildNeighborListArray[0];
    // The list owns its block, so the old one is returned before the pointer is replaced. The new
    // one comes from the same allocator and is freed along with the tree.
    m_Allocator.Deallocate(list.m_NeighborArray.Get());
    list.m_NeighborArray = KintraTest::CopyArray(m_Allocator, std::vector<uint32_t>(withSelf, withSelf + 2));
    list.m_Count = 2;
    // Index 0 pairs child 0 with itself. If read at input (0.25, 0), the term would be 1 - 0.25 *
    // 10 = -1.5 and child 0 would lose its weight of 0.75.
    data->m_ChildPairVectorArray[0] = Vector2f(1, 0);
    data->m_ChildPairAvgMagInvArray[0] = 10.0f;
    ExpectWeights(Weights(kFreeformCartesian2D, data, 0.25f, 0.0f), {0.75f, 0.25f}, "self entry");
}

TEST_F(KintraBlendTrees, AWholeTreeThroughATwoDimensionalRoot)
{
    TreeBuilder builder(m_Allocator);
    const uint32_t root = builder.Node2d(kSimpleDirectional2D, kSpeedID, kDirectionID, {{0, 0}, {1, 0}, {0, 1}});
    builder.Children(root, {builder.Leaf(1), builder.Leaf(2), builder.Leaf(3)});
    Evaluate(builder.Build(), 0.5f, 0.5f, ClipTable({1, 2, 6}));
    // The centre leaf has weight 0 and gets no entry, yet it still occupies the first clip slot.
    // The others read lengths 2 and 6, for 1 + 3 = 4.
    ExpectEntries({{2, 0.5f, false}, {3, 0.5f, false}});
    EXPECT_NEAR(m_Output->m_Duration, 4.0f, kTolerance);
}

TEST_F(KintraBlendTrees, MaxBlendCountsFollowTheNodeTypes)
{
    // One builder makes three trees in turn. Indices start again at 0 after each Build, so an
    // index is valid only for the tree it was made for.
    TreeBuilder builder(m_Allocator);
    // 0: 1D over 1, 2, 3 leaves.
    const uint32_t line = builder.Node1d(kSpeedID, {0, 1, 2});
    builder.Children(line, {builder.Leaf(1), builder.Leaf(2), builder.Leaf(3)});
    BlendTreeConstant* lineTree = builder.Build();

    const uint32_t plane = builder.Node2d(kFreeformCartesian2D, kSpeedID, kDirectionID, {{0, 0}, {1, 0}, {0, 1}});
    builder.Children(plane, {builder.Leaf(1), builder.Leaf(2), builder.Leaf(3)});
    BlendTreeConstant* planeTree = builder.Build();

    const uint32_t mixed = builder.Node1d(kSpeedID, {0, 1});
    const uint32_t leaf = builder.Leaf(1);
    const uint32_t inner = builder.Node2d(kSimpleDirectional2D, kSpeedID, kDirectionID, {{0, 0}, {1, 0}, {0, 1}});
    builder.Children(mixed, {leaf, inner});
    builder.Children(inner, {builder.Leaf(2), builder.Leaf(3), builder.Leaf(4)});
    BlendTreeConstant* mixedTree = builder.Build();

    // A 1D node blends at most two neighbouring children, however many it has, while a 2D node may
    // blend all of them. The mixed tree adds 1 for the leaf and 3 for the inner 2D node.
    EXPECT_EQ(GetMaxBlendCount(lineTree), 2u);
    EXPECT_EQ(GetMaxBlendCount(planeTree), 3u);
    EXPECT_EQ(GetMaxBlendCount(mixedTree), 4u);
    EXPECT_EQ(GetMaxBlendCountOfNode(mixedTree, inner), 3u);
    EXPECT_EQ(GetLeafCount(mixedTree), 4u);
    uint32_t ids[4] = {};
    GetLeafClipIDs(mixedTree, ids);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 4), (std::vector<uint32_t>{1, 2, 3, 4}));

    // These trees were never handed to the fixture, so the test frees them itself.
    DestroyBlendTreeConstant(lineTree, m_Allocator);
    DestroyBlendTreeConstant(planeTree, m_Allocator);
    DestroyBlendTreeConstant(mixedTree, m_Allocator);
}

TEST_F(KintraBlendTrees, ASingleClipTreePlaysItsClipAtFullWeight)
{
    BlendTreeConstant* tree = CreateSingleClipBlendTree(42, m_Allocator);
    ASSERT_EQ(tree->m_NodeCount, 1u);
    const BlendTreeNodeConstant* node = tree->m_NodeArray[0].Get();
    EXPECT_EQ(node->m_ChildCount, 0u);
    EXPECT_EQ(node->m_BlendEventID, 0xFFFFFFFFu);
    EXPECT_EQ(node->m_ClipIndex, -1);
    EXPECT_EQ(GetMaxBlendCount(tree), 1u);
    // A capacity of 1 matches the maximum blend count checked above. From here on the fixture owns
    // the tree.
    Evaluate(tree, 0, 0, ClipTable({2.5f}), 0, 1);
    ExpectEntries({{42, 1.0f, false}});
    EXPECT_FLOAT_EQ(m_Output->m_Duration, 2.5f);
}

TEST_F(KintraBlendTrees, EvaluationRecordsStartEmpty)
{
    BlendTreeOutput* output = CreateBlendTreeOutput(3, m_Allocator);
    EXPECT_EQ(output->m_MaxBlendedClip, 3u);
    EXPECT_EQ(output->m_Duration, 0.0f);
    // Clip ID 0 is the state before any evaluation; evaluating is what marks unused slots with -1.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(output->m_OutputBlendArray[i].m_ClipID, 0);
    BlendTreeMemory* memory = CreateBlendTreeMemory(4, m_Allocator);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(memory->m_ChildInputVectorArray[i] == Vector2f(0, 0));
    // A count of zero still gives a record to destroy, but its arrays are null.
    BlendTreeMemory* none = CreateBlendTreeMemory(0, m_Allocator);
    EXPECT_EQ(none->m_NodeWeightArray, nullptr);
    EXPECT_EQ(none->m_ChildInputVectorArray, nullptr);
    BlendTreeInput* input = CreateBlendTreeInput(m_Allocator);
    EXPECT_EQ(input->m_Values, nullptr);
    EXPECT_EQ(CreateMotionNeighborListArray(m_Allocator, 0, 4), nullptr);

    DestroyBlendTreeInput(input, m_Allocator);
    DestroyBlendTreeMemory(none, m_Allocator);
    DestroyBlendTreeMemory(memory, m_Allocator);
    DestroyBlendTreeOutput(output, m_Allocator);
    // Destroying null has to be harmless, because TearDown does so for records a test never made.
    DestroyBlendTreeOutput(nullptr, m_Allocator);
    DestroyBlendTreeMemory(nullptr, m_Allocator);
    DestroyBlendTreeConstant(nullptr, m_Allocator);
}
