#pragma once
// Alert views and the photo album: an alert with buttons that tells its delegate which one was tapped and
// dismissed it, and the saving of a picture into the album with a completion target.

#include "Kits/UIKit/UIImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kit
{
    class UIAlertView;

    class UIAlertViewDelegate
    {
    public:
        virtual ~UIAlertViewDelegate() = default;
        // A button was tapped; the alert is still on screen.
        virtual void alertViewClickedButtonAtIndex(UIAlertView&, int) {}
        // After the alert went from the screen; the delegate may delete itself here.
        virtual void alertViewDidDismissWithButtonIndex(UIAlertView&, int) {}
    };

    // Buttons are numbered as the system numbers them: the cancel button 0 (when there is one), then the
    // other buttons in order. An empty cancel title means no cancel button.
    // Alerts are shared objects: while one shows, the screen holds a reference, so its maker may drop its own.
    class UIAlertView : public std::enable_shared_from_this<UIAlertView>
    {
    public:
        static std::shared_ptr<UIAlertView> make(std::string title, std::string message, UIAlertViewDelegate* delegate,
            std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);

        // Puts the alert on screen (after the ones already showing); a second call does nothing.
        void show();
        bool isVisible() const { return m_Visible; }
        int numberOfButtons() const;
        // -1 without a cancel button.
        int cancelButtonIndex() const { return m_CancelButtonTitle.empty() ? -1 : 0; }
        // Empty outside 0 .. numberOfButtons() - 1.
        std::string buttonTitleAtIndex(int buttonIndex) const;
        // As a tap on the button: the delegate hears of the tap, the alert goes, then the delegate hears of
        // the dismissal (an alert that does not show tells nobody). The delegate is forgotten before the
        // dismissal is told.
        void dismissWithClickedButtonIndex(int buttonIndex);

        const std::string& title() const { return m_Title; }
        const std::string& message() const { return m_Message; }
        UIAlertViewDelegate* delegate() const { return m_Delegate; }   // not owned
        int tag = 0;

    private:
        UIAlertView(std::string title, std::string message, UIAlertViewDelegate* delegate, std::string cancelButtonTitle,
            std::vector<std::string> otherButtonTitles);

        std::string m_Title;
        std::string m_Message;
        UIAlertViewDelegate* m_Delegate;
        std::string m_CancelButtonTitle;
        std::vector<std::string> m_OtherButtonTitles;
        bool m_Visible = false;
    };

    // The alerts on screen, the first shown first. Main thread only, as the alerts themselves.
    std::vector<std::shared_ptr<UIAlertView>> VisibleAlertViews();

    class UIImageSaveTarget
    {
    public:
        virtual ~UIImageSaveTarget() = default;
        // error is null after a successful save, else the reason.
        virtual void imageDidFinishSavingWithError(const UIImage& image, const char* error, void* contextInfo) = 0;
    };

    // The folder of the photo album: "Pictures" in the home folder unless set (empty: back to that).
    void SetPhotoAlbumFolder(const std::string& folder);
    std::string PhotoAlbumFolder();
    // Writes the picture as a new numbered file of the album ("IMG_0001.png" and on); the target (not
    // retained, may be null) hears of the outcome on a later turn of the main dispatch queue. A picture that
    // is no PNG data, or a folder that cannot be written, is an error and writes nothing.
    void UIImageWriteToSavedPhotosAlbum(const UIImage& image, UIImageSaveTarget* target, void* contextInfo);
}
