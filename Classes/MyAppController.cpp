/*
 * Routes application events to the social network handler, the base controller and the
 * notification registration, and turns unclaimed URLs into log text. An incoming URL goes to the
 * shared handler together with a callback; when that callback runs, the URL passes through
 * EscapeURLForLog before it reaches the system log. The escaping walks the bytes once, one UTF-8
 * sequence or one single byte per step.
 */
#include "Classes/MyAppController.h"

#include <cstdio>

#include "Kits/Foundation/Foundation.h"
#include "Kits/SocialNetwork/AppCall.h"

namespace Nerra
{
    namespace
    {
        constexpr size_t kLoggedURLLength = 512;

        // The byte length of the UTF-8 sequence a byte starts (1 for a byte that starts none).
        size_t SequenceLength(unsigned char lead)
        {
            if (lead >= 0xF0 && lead <= 0xF4)
                return 4;
            // 0xF5 to 0xFF fail the test above and get 1 here, as no UTF-8 sequence starts with
            // them.
            if (lead >= 0xE0)
                return lead <= 0xEF ? 3 : 1;
            if (lead >= 0xC2)
                return 2;
            return 1;
        }
    }

    std::string EscapeURLForLog(const std::string& url)
    {
        std::string text;
        for (size_t i = 0; i < url.size();)
        {
            const unsigned char c = static_cast<unsigned char>(url[i]);
            size_t used = c < 0x80 ? 1 : SequenceLength(c);
            // A sequence cut off by the end of the string is not whole: E2 82 at the end claims
            // three bytes, so both come out singly as \xE2\x82.
            bool whole = used > 1 && i + used <= url.size();
            for (size_t k = 1; whole && k < used; ++k)
                whole = (static_cast<unsigned char>(url[i + k]) & 0xC0) == 0x80;
            // C0 and C1 controls, DEL, the backslash and bytes of no whole sequence are escaped byte by byte.
            const bool c1 = whole && c == 0xC2 && static_cast<unsigned char>(url[i + 1]) < 0xA0;
            const bool escaped = c < 0x20 || c == 0x7F || c == '\\' || (c >= 0x80 && !whole) || c1;
            if (c >= 0x80 && !whole)
                used = 1;
            std::string piece;
            if (escaped)
            {
                for (size_t k = 0; k < used; ++k)
                {
                    char escape[5];
                    std::snprintf(escape, sizeof(escape), "\\x%02X", static_cast<unsigned char>(url[i + k]));
                    piece += escape;
                }
            }
            else
                piece = url.substr(i, used);
            // A piece goes in complete or the text ends here: with 510 bytes written, a four-byte
            // escape would make 514, so 510 is the final length.
            if (text.size() + piece.size() > kLoggedURLLength)
                break;
            text += piece;
            i += used;
        }
        return text;
    }

    bool MyAppController::applicationOpenURL(const char* url, const char* sourceApplication, const char*)
    {
        return Kit::SocialAppCallHandler::shared().handleOpenURL(url ? url : "", sourceApplication ? sourceApplication : "",
            [](const std::string& unhandled) {
                Kit::NSLog("Unhandled deep link: %s", EscapeURLForLog(unhandled).c_str());
            });
    }

    void MyAppController::applicationDidBecomeActive()
    {
        Kit::SocialAppCallHandler::shared().handleDidBecomeActive();
        NerraAppController::applicationDidBecomeActive();
    }

    void MyAppController::applicationDidRegisterUserNotificationSettings(const Kit::UIUserNotificationSettings&)
    {
        Kit::UIApplication::sharedApplication().registerForRemoteNotifications();
    }
}
