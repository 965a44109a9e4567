#pragma once
// The game's application controller: incoming URLs and activations go to the social network client's
// app-call handler, and registered user-notification settings lead to the remote-notification registration.

#include <string>

#include "Classes/NerraAppController.h"

namespace Nerra
{
    class MyAppController : public NerraAppController
    {
    public:
        // The handler's answer; a URL it does not claim is only written to the system log. The base's URL
        // handling does not run.
        bool applicationOpenURL(const char* url, const char* sourceApplication, const char* annotation) override;
        // The handler first, then the base.
        void applicationDidBecomeActive() override;
        // Registers for remote notifications; the token comes back through the base's callbacks.
        void applicationDidRegisterUserNotificationSettings(const Kit::UIUserNotificationSettings& settings) override;
    };

    // The system-log form of a URL from outside: control characters and the backslash as "\xHH" escapes,
    // cut to at most 512 characters without splitting an escape or a UTF-8 sequence.
    std::string EscapeURLForLog(const std::string& url);
}
