#pragma once
// The social network client's handler of application calls: the URLs the system opens the application
// with (the client claims those of its own scheme, the answers of its log-in dialogs) and the
// application's activations.

#include <functional>
#include <string>
#include <vector>

namespace Kit
{
    class SocialAppCallHandler
    {
    public:
        static SocialAppCallHandler& shared();

        // The scheme of the client's answers (without ":"); empty: the client claims no URL.
        void setURLScheme(const std::string& scheme) { m_Scheme = scheme; }
        const std::string& urlScheme() const { return m_Scheme; }

        // Claims a URL of the client's scheme (compared ignoring case) and answers true; for any other URL
        // the fallback (may be empty) gets it and the answer is false.
        bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
            const std::function<void(const std::string& url)>& fallback);
        const std::vector<std::string>& claimedURLs() const { return m_Claimed; }

        // Counted; the listener (may be empty) hears of each.
        void handleDidBecomeActive();
        int activationCount() const { return m_Activations; }
        void setActivationListener(std::function<void()> listener) { m_ActivationListener = std::move(listener); }

        void reset();

    private:
        SocialAppCallHandler() = default;
        std::string m_Scheme;
        std::vector<std::string> m_Claimed;
        int m_Activations = 0;
        std::function<void()> m_ActivationListener;
    };
}
