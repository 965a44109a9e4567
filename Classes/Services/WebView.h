#pragma once
// A web page over the game with a close button, and URL opening.

#include "Kits/UIKit/UIKit.h"

#include <string>

namespace Nerra
{
    class WebViewController : public Kit::UIWebViewDelegate
    {
    public:
        WebViewController();
        ~WebViewController() override;
        WebViewController(const WebViewController&) = delete;
        WebViewController& operator=(const WebViewController&) = delete;

        void load(const std::string& url);
        void action();   // the close button
        void webViewDidFailLoad(const std::string& localizedDescription) override;

        Kit::UIWebView m_webView;
        Kit::UIButton m_closeButton;
    };

    // The error page for a failed load; the description is shown as text, never as markup.
    std::string WebViewErrorPage(const std::string& localizedDescription);

    // Hands the URL to the system.
    void OpenURL(const char* url);
}
