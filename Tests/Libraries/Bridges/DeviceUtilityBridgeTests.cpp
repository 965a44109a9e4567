#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Kits/AVFoundation/AudioSession.h"
#include "Kits/Foundation/DeviceInfo.h"
#include "Kits/UIKit/UIAlertView.h"
#include "Libraries/Bridges/DeviceUtilityBridge.h"
#include "Runtime/Misc/SendMessageQueue.h"
#include "Tests/Common/TestSupport.h"

extern "C" void _deviceutility_showNativePopup(int tag, const char* title, const char* message, const char* cancel,
    const char* button1, const char* button2);
extern "C" int _deviceutility_getIOSOtherAudioPlaying();

namespace
{
    // The messages queued so far, as "object|method|argument", and the queue emptied.
    std::vector<std::string> TakeQueuedMessages()
    {
        SendMessageQueue& queue = GetSendMessageQueue();
        std::vector<std::string> lines;
        for (const QueuedMessage& m : queue.messages)
            lines.push_back(std::string(m.objectName.CStr()) + "|" + m.methodName.CStr() + "|" + m.argument.CStr());
        queue.messages.clear();
        return lines;
    }

    std::string Buttons(const Kit::UIAlertView& alert)
    {
        std::string text;
        for (int i = 0; i < alert.numberOfButtons(); ++i)
            text += (i ? "," : "") + alert.buttonTitleAtIndex(i);
        return text;
    }

    struct PopupCase
    {
        const char* cancel;
        const char* button1;
        const char* button2;
        int tap;
        const char* buttons;
    };

    // The screen holds each alert until a tap; the answer names the tag and the tapped index.
    TEST(DeviceUtilityBridge, PopupsShowTheirButtonsAndQueueTheirTagAndTheTappedIndex)
    {
        TakeQueuedMessages();
        const PopupCase cases[] = {
            { "OK", nullptr, nullptr, 0, "OK" },
            { "OK", "One", "Two", 2, "OK,One,Two" },
            { "OK", nullptr, "Two", 0, "OK" },
            { nullptr, "One", nullptr, 0, "One" },
        };
        const Kit::UIAlertViewDelegate* forwarder = nullptr;
        int tag = 40;
        for (const PopupCase& c : cases)
        {
            _deviceutility_showNativePopup(++tag, "Title", nullptr, c.cancel, c.button1, c.button2);
            const std::vector<std::shared_ptr<Kit::UIAlertView>> alerts = Kit::VisibleAlertViews();
            ASSERT_EQ(1u, alerts.size());
            const std::shared_ptr<Kit::UIAlertView> alert = alerts[0];
            EXPECT_EQ(tag, alert->tag);
            EXPECT_EQ("Title", alert->title());
            EXPECT_EQ("", alert->message());
            EXPECT_EQ(c.buttons, Buttons(*alert));
            ASSERT_NE(nullptr, alert->delegate());
            if (forwarder != nullptr)
            {
                EXPECT_EQ(forwarder, alert->delegate()) << "one forwarder for every popup";
            }
            forwarder = alert->delegate();
            alert->dismissWithClickedButtonIndex(c.tap);
            EXPECT_TRUE(Kit::VisibleAlertViews().empty());
            EXPECT_EQ(std::vector<std::string>{ "DeviceUtility Receiver|_callback_alertViewDidDismissWithButtonIndex|" +
                                                std::to_string(tag) + ";" + std::to_string(c.tap) },
                TakeQueuedMessages())
                << c.buttons;
            alert->dismissWithClickedButtonIndex(c.tap);
            EXPECT_TRUE(TakeQueuedMessages().empty()) << "a dismissed alert tells nobody again";
        }
    }

    // The screen's reference is the last one once the maker drops its own: the delegate still hears of both
    // steps, tap then dismissal, in that order.
    TEST(DeviceUtilityBridge, AnAlertOnScreenOutlivesItsMaker)
    {
        struct Record : Kit::UIAlertViewDelegate
        {
            std::vector<std::string> calls;
            void alertViewClickedButtonAtIndex(Kit::UIAlertView& alert, int index) override
            {
                calls.push_back("clicked " + std::to_string(index) + " " + (alert.isVisible() ? "shown" : "gone"));
            }
            void alertViewDidDismissWithButtonIndex(Kit::UIAlertView& alert, int index) override
            {
                calls.push_back("dismissed " + std::to_string(index) + " " + (alert.isVisible() ? "shown" : "gone"));
            }
        } record;
        std::weak_ptr<Kit::UIAlertView> watch;
        {
            std::shared_ptr<Kit::UIAlertView> alert = Kit::UIAlertView::make("T", "M", &record, "C", { "A" });
            alert->show();
            alert->show();
            watch = alert;
        }
        ASSERT_EQ(1u, Kit::VisibleAlertViews().size());
        Kit::VisibleAlertViews()[0]->dismissWithClickedButtonIndex(1);
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ((std::vector<std::string>{ "clicked 1 shown", "dismissed 1 gone" }), record.calls);
    }

    TEST(DeviceUtilityBridge, OtherAudioPlaysWhenTheSessionSaysSo)
    {
        struct AudioCase
        {
            uint32_t value;
            bool answers;
            int playing;
        };
        const AudioCase cases[] = { { 0, true, 0 }, { 1, true, 1 }, { 0x100, true, 1 }, { 0x80000000u, true, 1 },
            { 1, false, 0 } };
        for (const AudioCase& c : cases)
        {
            Kit::SetAudioSessionOtherAudioIsPlaying(c.value);
            Kit::SetAudioSessionAnswers(c.answers);
            EXPECT_EQ(c.playing, _deviceutility_getIOSOtherAudioPlaying()) << c.value << " " << c.answers;
        }
        Kit::SetAudioSessionOtherAudioIsPlaying(0);
        Kit::SetAudioSessionAnswers(true);
        uint32_t value = 7, size = 2;
        EXPECT_EQ(Kit::kAudioSessionBadPropertySizeError,
            Kit::AudioSessionGetProperty(Kit::kAudioSessionProperty_OtherAudioIsPlaying, &size, &value));
        EXPECT_EQ(7u, value);
        size = 4;
        EXPECT_EQ(Kit::kAudioSessionUnsupportedPropertyError, Kit::AudioSessionGetProperty(0x3F3F3F3F, &size, &value));
    }

    struct LocaleCase
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };

    // The first variable set (not empty) wins; its encoding and modifier are dropped.
    TEST(DeviceUtilityBridge, TheLocaleFollowsTheEnvironment)
    {
        const LocaleCase cases[] = {
            { "", "", "en_US.UTF-8", "en-US" },
            { "", "", "C", "" },
            { "", "", "POSIX", "" },
            { "", "", "C.UTF-8", "" },
            { "", "de_AT", "en_US", "de-AT" },
            { "fr_CA.UTF-8@euro", "de_AT", "en_US", "fr-CA" },
            { "", "", "pt", "pt" },
            { "", "", "EN_us", "en-US" },
            { "", "", "eng_US", "" },
            { "", "", "en_USA", "en" },
            { "", "", "", "" },
        };
        for (const LocaleCase& c : cases)
        {
            NerraTest::ScopedEnvironment all("LC_ALL", c.lcAll);
            NerraTest::ScopedEnvironment messages("LC_MESSAGES", c.lcMessages);
            NerraTest::ScopedEnvironment lang("LANG", c.lang);
            std::string language, country;
            Kit::CurrentLocale(language, country);
            EXPECT_EQ(c.expected, Bridges::DeviceLocaleText(language, country)) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
        }
    }

    TEST(DeviceUtilityBridge, TheVendorIdentifierIsMadeOnceAndKept)
    {
        NerraTest::TemporaryFolder folder;
        const std::string first = Kit::IdentifierForVendor(folder.Path());
        ASSERT_EQ(36u, first.size());
        EXPECT_EQ('4', first[14]);
        EXPECT_EQ(first, Kit::IdentifierForVendor(folder.Path()));
        // A damaged file is replaced by a new identifier.
        {
            std::ofstream out(folder.Join("vendor-identifier"), std::ios::binary | std::ios::trunc);
            out << "not an identifier\n";
        }
        const std::string second = Kit::IdentifierForVendor(folder.Path());
        EXPECT_EQ(36u, second.size());
        EXPECT_NE(first, second);
        EXPECT_EQ("", Kit::IdentifierForVendor(""));
        EXPECT_EQ("", Kit::IdentifierForVendor(folder.Join("missing/below")));
    }

    TEST(DeviceUtilityBridge, TheBundleVersionComesFromTheInformationFile)
    {
        NerraTest::TemporaryFolder bundle;
        EXPECT_EQ("", Kit::MainBundleInfoValue(bundle.Path(), Kit::kBundleVersionKey));
        {
            std::ofstream out(bundle.Join(Kit::kBundleInfoFile), std::ios::binary);
            out << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
                   "<key>CFBundleShortVersionString</key><string>9</string>\n"
                   "<key>CFBundleVersion</key>\n  <string>1.2&amp;3</string>\n"
                   "<key>Empty</key><integer>4</integer>\n</dict></plist>\n";
        }
        EXPECT_EQ("1.2&3", Kit::MainBundleInfoValue(bundle.Path(), Kit::kBundleVersionKey));
        EXPECT_EQ("9", Kit::MainBundleInfoValue(bundle.Path(), "CFBundleShortVersionString"));
        EXPECT_EQ("", Kit::MainBundleInfoValue(bundle.Path(), "Empty"));
        EXPECT_EQ("", Kit::MainBundleInfoValue(bundle.Path(), "Absent"));
    }
}
