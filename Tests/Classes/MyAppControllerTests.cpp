/*
 * Tests how URLs are escaped for the log and how the application object answers notification
 * registrations. An answer is queued on the main queue and reaches the delegate only when the test
 * pumps that queue, so each check is made once before and once after pumping. The application is
 * shared by the whole process, so the tests put its delegate back and reset it.
 */
#include "Classes/MyAppController.h"
#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/UIKit/UIKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
        // The result holds at most 512 bytes. After 511 letters a newline would need the four
        // bytes of \x0A, and the two-byte character would end at 513, so both are dropped whole;
        // after 510 letters the character fits exactly and the tail is cut. A backslash is escaped
        // too, so that one in the URL cannot pass for the start of an escape. Valid UTF-8 stays as
        // it is, except for control characters.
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
        // The message shows only the first 40 bytes, because some of the URLs are hundreds long.
        for (const EscapeCase& c : cases)
            EXPECT_EQ(c.logged, Nerra::EscapeURLForLog(c.url)) << c.url.substr(0, 40);
    }

    struct SettingsListener : Kit::UIApplicationDelegate
    {
        int heard = 0;
        // -1 is a value the test never registers, so it means that nothing was heard.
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
        // Runs whatever is already queued, so that no older answer is counted by the listener.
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
        // The delegate is looked up when the answer is delivered, not when the request is made.
        // Pumping while it is null uses the answer up, so the restored delegate does not receive
        // it.
        application.delegate = nullptr;
        Kit::PumpMainDispatchQueue();
        EXPECT_EQ(1, listener.heard) << "no delegate by then: nobody hears";
        application.delegate = saved;
        application.reset();
    }

    struct RegistrationListener : Kit::UIApplicationDelegate
    {
        std::vector<std::string> heard;
        void applicationDidRegisterUserNotificationSettings(const Kit::UIUserNotificationSettings&) override {}
        void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Kit::NSObjectRef& token) override
        {
            // Records the number of bytes, so a three-byte token reads "token 3" and a null one
            // "token 0".
            heard.push_back("token " + std::to_string(token ? token->bytes.size() : 0));
        }
        void applicationDidFailToRegisterForRemoteNotificationsWithError(const Kit::NSObjectRef& error) override
        {
            heard.push_back("error " + (error ? error->text : std::string()));
        }
    };

    // A remote registration is answered on a later turn of the main queue: the refusal when one is set (it wins
    // over a token), else the token; with neither, never.
    TEST(MyAppController, ARemoteRegistrationIsAnsweredWithTheSetTokenOrRefusal)
    {
        struct Case
        {
            std::vector<uint8_t> token;
            std::string refusal;
            std::vector<std::string> heard;
        };
        const Case cases[] = {
            { {}, "", {} },
            { { 0x0a, 0x1b, 0x2c }, "", { "token 3" } },
            { {}, "no", { "error no" } },
            { { 0x0a }, "no", { "error no" } },
        };
        Kit::UIApplication& application = Kit::UIApplication::sharedApplication();
        Kit::UIApplicationDelegate* saved = application.delegate;
        Kit::PumpMainDispatchQueue();
        for (const Case& c : cases)
        {
            // A new listener for each case, so nothing heard earlier carries over.
            RegistrationListener listener;
            application.delegate = &listener;
            application.remoteNotificationToken = c.token;
            application.remoteRegistrationRefusal = c.refusal;
            application.registerForRemoteNotifications();
            EXPECT_TRUE(listener.heard.empty()) << "answered inside the call";
            Kit::PumpMainDispatchQueue();
            EXPECT_EQ(c.heard, listener.heard) << c.refusal;
            // The registration is counted even when it is refused or never answered. It is 1 in
            // every case because the reset below clears the count.
            EXPECT_EQ(1, application.remoteRegistrationCount);
            // The listener is destroyed at the end of this turn, so the application must not keep
            // pointing to it.
            application.delegate = saved;
            application.reset();
        }
        // The last case set both a token and a refusal, so finding them empty is the work of
        // reset.
        EXPECT_TRUE(application.remoteNotificationToken.empty() && application.remoteRegistrationRefusal.empty())
            << "reset forgets the answer";
    }
}
