#include "Classes/MyAppController.h"
#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/UIKit/UIKit.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    struct EscapeCase
    {
        std::string url;
        std::string logged;
    };

    TEST(MyAppController, URLsAreLoggedWithControlsEscapedAndCutWhole)
    {
        const std::string a511(511, 'a'), a510(510, 'a');
        const EscapeCase cases[] = {
            { "", "" },
            { "nerra://open?x=1", "nerra://open?x=1" },
            { "a\tb\r\n\x7F", "a\\x09b\\x0D\\x0A\\x7F" },
            { "back\\slash", "back\\x5Cslash" },
            { "caf\xC3\xA9", "caf\xC3\xA9" },
            { "\xC2\x85next", "\\xC2\\x85next" },          // a C1 control
            { "\xFF\xC3", "\\xFF\\xC3" },                   // no whole sequence
            { "\xE2\x82z", "\\xE2\\x82z" },
            { a511 + "\n", a511 },                         // an escape is not split
            { a511 + "\xC3\xA9", a511 },                   // nor a character
            { a510 + "\xC3\xA9" + "tail", a510 + "\xC3\xA9" },
            { std::string(600, 'b'), std::string(512, 'b') },
        };
        for (const EscapeCase& c : cases)
            EXPECT_EQ(c.logged, Nerra::EscapeURLForLog(c.url)) << c.url.substr(0, 40);
    }

    struct SettingsListener : Kit::UIApplicationDelegate
    {
        int heard = 0;
        int types = -1;
        void applicationDidRegisterUserNotificationSettings(const Kit::UIUserNotificationSettings& settings) override
        {
            ++heard;
            types = settings.types;
        }
    };

    // The answer comes on a later turn of the main queue, to the delegate of that time.
    TEST(MyAppController, RegisteredSettingsReachTheDelegateOnTheMainQueue)
    {
        Kit::UIApplication& application = Kit::UIApplication::sharedApplication();
        Kit::UIApplicationDelegate* saved = application.delegate;
        Kit::PumpMainDispatchQueue();
        SettingsListener listener;
        application.delegate = &listener;
        Kit::UIUserNotificationSettings settings;
        settings.types = 7;
        application.registerUserNotificationSettings(settings);
        EXPECT_EQ(0, listener.heard);
        Kit::PumpMainDispatchQueue();
        EXPECT_EQ(1, listener.heard);
        EXPECT_EQ(7, listener.types);

        application.registerUserNotificationSettings(settings);
        application.delegate = nullptr;
        Kit::PumpMainDispatchQueue();
        EXPECT_EQ(1, listener.heard) << "no delegate by then: nobody hears";
        application.delegate = saved;
        application.reset();
    }
}
