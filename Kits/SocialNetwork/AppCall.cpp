/*
 * Sorts the URLs the application is opened with: one that carries the configured scheme is
 * recorded, and another goes to the caller's fallback. Activations are counted and passed to a
 * listener, and all of this state sits in one shared handler until reset() clears it.
 */
#include "Kits/SocialNetwork/AppCall.h"

#include <cctype>

namespace Kit
{
    namespace
    {
        bool HasScheme(const std::string& url, const std::string& scheme)
        {
            // The length test comes before the index, so a URL that is just the scheme, or
            // shorter, is refused without reading past its end.
            if (scheme.empty() || url.size() <= scheme.size() || url[scheme.size()] != ':')
                return false;
            for (size_t i = 0; i < scheme.size(); ++i)
            {
                if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme[i])))
                    return false;
            }
            return true;
        }
    }

    SocialAppCallHandler& SocialAppCallHandler::shared()
    {
        static SocialAppCallHandler handler;
        return handler;
    }

    bool SocialAppCallHandler::handleOpenURL(const std::string& url, const std::string&,
        const std::function<void(const std::string& url)>& fallback)
    {
        if (HasScheme(url, m_Scheme))
        {
            m_Claimed.push_back(url);
            return true;
        }
        if (fallback)
            fallback(url);
        return false;
    }

    void SocialAppCallHandler::handleDidBecomeActive()
    {
        ++m_Activations;
        if (m_ActivationListener)
            m_ActivationListener();
    }

    void SocialAppCallHandler::reset()
    {
        m_Scheme.clear();
        m_Claimed.clear();
        m_Activations = 0;
        m_ActivationListener = nullptr;
    }
}
