/*
 * Puts a web page and a close bar over the key window and takes them away when the bar is pressed.
 * The constructor configures both views once, load attaches them and starts the request, and
 * action detaches them, hides the status bar and calls SetPlayerPause(0). A failed load replaces
 * the page with an error text in the same web view.
 */
#include "Classes/Services/WebView.h"

#include "Classes/Nerra/ShellGlue.h"

namespace Nerra
{
    WebViewController::WebViewController()
    {
        // In points the page spans y 16 to 448 and the button below it 448 to 480, both 320 wide.
        m_webView.center = {160, 16 + 216};
        m_webView.size = {320, 432};
        m_webView.whiteBackground = true;
        m_webView.scalesPageToFit = true;
        m_webView.delegate = this;
        m_closeButton.buttonType = 1;
        m_closeButton.center = {160, 448 + 16};
        m_closeButton.size = {320, 32};
        m_closeButton.normalTitle = "Close";
        m_closeButton.clearBackground = true;
        // The lambda keeps this, so the controller must stay at one address.
        m_closeButton.touchUpInside = [this] { action(); };
    }

    // The window was given the addresses of these members, so they leave it before they are
    // destroyed.
    WebViewController::~WebViewController()
    {
        m_webView.removeFromSuperview();
        m_closeButton.removeFromSuperview();
    }

    void WebViewController::load(const std::string& url)
    {
        Kit::UIApplication& app = Kit::UIApplication::sharedApplication();
        app.keyWindow().addSubview(&m_webView);
        app.keyWindow().addSubview(&m_closeButton);
        app.statusBarHidden = false;
        m_webView.loadRequest(url);
    }

    void WebViewController::action()
    {
        m_webView.removeFromSuperview();
        m_closeButton.removeFromSuperview();
        Kit::UIApplication::sharedApplication().statusBarHidden = true;
        SetPlayerPause(0);
    }

    std::string WebViewErrorPage(const std::string& description)
    {
        std::string escaped;
        // One pass over the input, so the ampersands written here are not escaped again.
        for (char c : description)
        {
            switch (c)
            {
                case '<': escaped += "&lt;"; break;
                case '>': escaped += "&gt;"; break;
                case '&': escaped += "&amp;"; break;
                case '"': escaped += "&quot;"; break;
                case '\'': escaped += "&#39;"; break;
                default: escaped += c;
            }
        }
        return "<html><center><font size=+5 color='red'>An error occurred:<br>" + escaped +
            "</font></center></html>";
    }

    void WebViewController::webViewDidFailLoad(const std::string& description)
    {
        m_webView.loadHTMLString(WebViewErrorPage(description));
    }

    // Null becomes an empty string.
    void OpenURL(const char* url) { Kit::UIApplication::sharedApplication().openURL(url ? url : ""); }
}
