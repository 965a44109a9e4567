#pragma once
// Alert views and the photo album: an alert with buttons that tells its delegate which one dismissed it,
// and the saving of a picture into the album with a completion target.

#include "Kits/UIKit/UIImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit
{
    class UIAlertView;

    class UIAlertViewDelegate
    {
    public:
        virtual ~UIAlertViewDelegate() = default;
        // After the alert went from the screen; the delegate may delete itself here.
        virtual void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, int buttonIndex) = 0;
    };

    // Buttons are numbered as the system numbers them: the cancel button 0 (when there is one), then the
    // other buttons in order.
    class UIAlertView
    {
    public:
        UIAlertView(std::string title, std::string message, UIAlertViewDelegate* delegate, std::string cancelButtonTitle,
            std::vector<std::string> otherButtonTitles);

        void show();
        bool isVisible() const { return m_Visible; }
        int numberOfButtons() const;
        // As a tap on the button: the alert goes, then the delegate hears of it once (an alert that does not
        // show tells nobody). The delegate is forgotten before it is called.
        void dismissWithClickedButtonIndex(int buttonIndex);

        const std::string& title() const { return m_Title; }
        const std::string& message() const { return m_Message; }
        UIAlertViewDelegate* delegate() const { return m_Delegate; }   // not owned

    private:
        std::string m_Title;
        std::string m_Message;
        UIAlertViewDelegate* m_Delegate;
        std::string m_CancelButtonTitle;
        std::vector<std::string> m_OtherButtonTitles;
        bool m_Visible = false;
    };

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
