// The image-filter lists of a camera: kept in the order of the owners on the game object, removal by owner
// and callback, and which intermediate a chain starts from.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Tests/Common/GameObjectTestSupport.h"

namespace
{
    // The two callbacks are never run in these tests. They only give filters different functions
    // to be told apart by.
    void First(Nerra::Component&, RenderTexture*, RenderTexture*) {}
    void Second(Nerra::Component&, RenderTexture*, RenderTexture*) {}

    // The last argument decides which list AddImageFilter puts the filter in: opaque when true,
    // regular otherwise.
    ImageFilter Make(Nerra::Component* owner, ImageFilter::Callback callback, bool opaque = false)
    {
        ImageFilter filter;
        filter.owner = owner;
        filter.callback = callback;
        filter.afterOpaque = opaque;
        return filter;
    }

    class ImageFilterListTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            gameObject = NerraTest::NewGameObject("Filtered");
            // The owners are added one after another, so the array index equals their order on the
            // game object, which is what the lists are sorted by.
            for (int i = 0; i < 3; ++i)
                owners[i] = NerraTest::AddRecorder(*gameObject);
        }
        void TearDown() override { NerraTest::DeleteHierarchy(gameObject); }

        Nerra::GameObject* gameObject = nullptr;
        Nerra::Component* owners[3] = {};
    };
}

TEST_F(ImageFilterListTest, EachListKeepsTheComponentOrderAndEqualPositionsKeepTheirInsertionOrder)
{
    ImageFilters filters;
    // Added out of order on purpose. The regular list grows as 2, then 0 2, then 0 0 2, then 0 1 2
    // with both entries of owner 0 in front. The filter marked opaque never enters it.
    AddImageFilter(filters, Make(owners[2], &First));
    AddImageFilter(filters, Make(owners[0], &First));
    AddImageFilter(filters, Make(owners[1], &First, true));
    AddImageFilter(filters, Make(owners[0], &Second));
    AddImageFilter(filters, Make(owners[1], &First));
    ASSERT_EQ(filters.regular.size(), 4u);
    EXPECT_EQ(filters.regular[0].owner, owners[0]);
    EXPECT_EQ(filters.regular[0].callback, &First);
    EXPECT_EQ(filters.regular[1].owner, owners[0]);
    EXPECT_EQ(filters.regular[1].callback, &Second) << "after the entry of the same owner added before it";
    EXPECT_EQ(filters.regular[2].owner, owners[1]);
    EXPECT_EQ(filters.regular[3].owner, owners[2]);
    // Owner 1 has a filter in each list, and each list is ordered without regard to the other.
    ASSERT_EQ(filters.opaque.size(), 1u);
    EXPECT_EQ(filters.opaque[0].owner, owners[1]);
}

TEST_F(ImageFilterListTest, RemovalTakesEveryEntryOfTheOwnerAndCallbackFromBothLists)
{
    ImageFilters filters;
    AddImageFilter(filters, Make(owners[0], &First));
    AddImageFilter(filters, Make(owners[0], &First, true));
    AddImageFilter(filters, Make(owners[0], &Second));
    AddImageFilter(filters, Make(owners[1], &First));
    // An entry goes only if owner and callback both match: owner 0 keeps Second and owner 1 keeps
    // First, while the opaque entry goes without being asked for separately.
    RemoveImageFilter(filters, owners[0], &First);
    EXPECT_TRUE(filters.opaque.empty());
    ASSERT_EQ(filters.regular.size(), 2u);
    EXPECT_EQ(filters.regular[0].callback, &Second);
    EXPECT_EQ(filters.regular[1].owner, owners[1]);
    RemoveImageFilter(filters, owners[2], &First);
    EXPECT_EQ(filters.regular.size(), 2u) << "an owner without filters changes nothing";
}

TEST_F(ImageFilterListTest, TheChainStartsFromTheSecondIntermediateOnlyAfterAnOpaqueChainThatWroteIntoIt)
{
    ImageFilters filters;
    // The addresses of the two fields stand in for textures. They are distinct and not null, which
    // is enough as long as they are only compared and never read through.
    RenderTexture* const first = reinterpret_cast<RenderTexture*>(&filters.first);
    RenderTexture* const second = reinterpret_cast<RenderTexture*>(&filters.second);
    filters.first = first;
    filters.second = second;
    struct Case
    {
        bool opaque, regular, needsIntermediate, renderedDirectly;
        bool fromSecond;
    };
    // The second intermediate is expected when there is an opaque filter and either an
    // intermediate is needed, or there are regular filters and the camera did not render directly.
    // In row five, regular filters with direct rendering and no need for an intermediate give the
    // first.
    const Case cases[] = {
        {false, true, true, false, false},  {true, false, false, false, false}, {true, false, true, false, true},
        {true, true, false, false, true},   {true, true, false, true, false},   {true, true, true, true, true},
        {true, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        // A failure prints the four inputs as digits, so 1010 means opaque filters and a needed
        // intermediate.
        SCOPED_TRACE(testing::Message() << c.opaque << c.regular << c.needsIntermediate << c.renderedDirectly);
        // Both lists are emptied for each case, since a filter left from the case before would
        // change the choice.
        filters.opaque.clear();
        filters.regular.clear();
        if (c.opaque)
            filters.opaque.push_back(Make(owners[0], &First, true));
        if (c.regular)
            filters.regular.push_back(Make(owners[1], &First));
        EXPECT_EQ(GetImageFilterSource(filters, c.needsIntermediate, c.renderedDirectly), c.fromSecond ? second : first);
    }
    // The borrowed addresses are taken out before the filters are destroyed, as they are not
    // textures.
    filters.first = filters.second = nullptr;
}
