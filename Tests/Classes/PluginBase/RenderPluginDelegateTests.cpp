/*
 * Tests how render plugin delegates receive notifications and how an array delegate passes calls
 * on to its elements. A recording delegate writes each call that reaches it to a log, and the
 * tests compare the logs. A delegate declares up front which selectors and notification handlers
 * it implements, and that declaration, not the mere presence of an override, decides what it is
 * sent. The last test covers packing three surface flags into one integer.
 */
#include "Classes/Nerra/ShellAssert.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Nerra;

namespace
{
    // Records what reaches it.
    class Recorder : public RenderPluginDelegate
    {
    public:
        // The two lists go straight to the base class. The overrides below exist for every
        // Recorder, so a test picks what one answers to through these lists alone.
        Recorder(std::initializer_list<RenderDelegateSelector> implemented,
                 std::initializer_list<AppNotificationHandler> handlers = {})
            : RenderPluginDelegate(implemented, handlers)
        {
        }
        void onFrameResolved() override { log.push_back("resolved"); }
        void onOrientationChange(int o) override { log.push_back("orientation " + std::to_string(o)); }
        void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* p) override
        {
            log.push_back("before " + std::to_string(p->renderW));
        }
        void mainDisplayInited(NerraRenderingSurface* surface) override
        {
            // The base class stores the surface in mainDisplaySurface, which the tests read back,
            // so this call has to stay.
            RenderPluginDelegate::mainDisplayInited(surface);
            log.push_back("inited");
        }
        void didBecomeActive(const Notification&) override { log.push_back("didBecomeActive"); }
        void willTerminate(const Notification&) override { log.push_back("willTerminate"); }
        std::vector<std::string> log;
    };

    // Being a ShellObject lets it into delegateArray, while not being a RenderPluginDelegate makes
    // it unfit for forwarding.
    class NotADelegate : public ShellObject
    {
    };
}

TEST(RenderPluginDelegate, SubscribesOnlyToTheHandlersItImplements)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The centre is shared by the whole process, so the checks compare with this starting count
    // instead of with zero.
    const int before = center.observerCount(UIApplicationDidBecomeActiveNotification);
    NerraRenderingSurface surface;
    {
        Recorder delegate({}, {kHandlerDidBecomeActive});
        delegate.mainDisplayInited(&surface);
        EXPECT_EQ(delegate.mainDisplaySurface, &surface);
        EXPECT_EQ(center.observerCount(UIApplicationDidBecomeActiveNotification), before + 1);
        EXPECT_EQ(center.observerCount(UIApplicationWillTerminateNotification), 0);
        center.post(UIApplicationDidBecomeActiveNotification, nullptr);
        center.post(UIApplicationWillTerminateNotification, nullptr);
        center.post(UIApplicationWillResignActiveNotification, nullptr);
        // willTerminate was posted as well and Recorder overrides it, but it wasn't in the handler
        // list and so left no entry.
        EXPECT_EQ(delegate.log, (std::vector<std::string>{"inited", "didBecomeActive"}));
    }
    // The delegate went out of scope above, and its observer went with it.
    EXPECT_EQ(center.observerCount(UIApplicationDidBecomeActiveNotification), before);
}

TEST(RenderPluginArrayDelegate, ForwardsToTheElementsThatAnswer)
{
    Recorder both({kSelOnFrameResolved, kSelOnOrientationChange, kSelOnBeforeMainDisplaySurfaceRecreate});
    Recorder orientationOnly({kSelOnOrientationChange});
    RenderPluginArrayDelegate array;
    array.delegateArray = {&both, &orientationOnly};

    // One element that answers is enough for the array to answer.
    EXPECT_TRUE(array.respondsToSelector(kSelOnFrameResolved));
    EXPECT_FALSE(orientationOnly.respondsToSelector(kSelOnFrameResolved));
    array.performSelector(kSelOnFrameResolved, nullptr);
    // The orientation travels in the pointer itself and is not an address to read from, unlike the
    // params passed further down.
    array.performSelector(kSelOnOrientationChange, reinterpret_cast<const void*>(intptr_t{3}));
    RenderingSurfaceParams params;
    params.renderW = 320;
    array.performSelector(kSelOnBeforeMainDisplaySurfaceRecreate, &params);
    NerraRenderingSurface surface;
    array.mainDisplayInited(&surface);

    // "inited" reaches both elements although neither listed a selector for it.
    EXPECT_EQ(both.log, (std::vector<std::string>{"resolved", "orientation 3", "before 320", "inited"}));
    EXPECT_EQ(orientationOnly.log, (std::vector<std::string>{"orientation 3", "inited"}));
    EXPECT_EQ(array.mainDisplaySurface, &surface);
    EXPECT_EQ(both.mainDisplaySurface, &surface);
}

TEST(RenderPluginArrayDelegate, AnElementThatIsNotARenderDelegateFails)
{
    Recorder first({kSelOnFrameResolved});
    NotADelegate stranger;
    RenderPluginArrayDelegate array;
    array.delegateArray = {&first, &stranger};
    try
    {
        array.onFrameResolved();
        FAIL() << "no assertion";
    }
    catch (const ShellAssertionFailure& failure)
    {
        EXPECT_STREQ(failure.what(), "only render delegates can be added to RenderPluginArrayDelegate");
    }
    // Elements are visited in order, so the first one had its call before the second raised the
    // assertion.
    EXPECT_EQ(first.log, (std::vector<std::string>{"resolved"}));
}

TEST(PackedSurfaceFlags, ThreeBoolsTravelAsBitsZeroEightAndSixteen)
{
    RenderingSurfaceParams params;
    params.use32bitColor = true;
    params.useCVTextureCache = true;
    // Colour is bit 0 (0x1) and the texture cache bit 16 (0x10000), which makes 0x10001. Bit 8,
    // the depth flag, is tested below with 0x100.
    EXPECT_EQ(PackSurfaceFlags(params), 0x10001u);
    RenderingSurfaceParams back;
    UnpackSurfaceFlags(0x100u, back);
    EXPECT_FALSE(back.use32bitColor);
    EXPECT_TRUE(back.use24bitDepth);
    EXPECT_FALSE(back.useCVTextureCache);
}
