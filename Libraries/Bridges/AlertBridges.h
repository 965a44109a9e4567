#pragma once
// Native answers to scripts from system dialogs: the delegate of one alert, which tells a script object
// which button dismissed it, and the completion target of photo-album saves.

#include <string>

#include "Kits/UIKit/UIAlertView.h"

namespace Bridges
{
    // Made with new for one alert; on dismissal queues the method on the object with the button index in
    // decimal, then deletes itself, so it lives exactly as long as its alert.
    class AlertViewDelegate : public Kit::UIAlertViewDelegate
    {
    public:
        AlertViewDelegate(std::string callbackGameObjectName, std::string callbackDidCloseName);
        void alertViewDidDismissWithButtonIndex(Kit::UIAlertView& alertView, int buttonIndex) override;

        const std::string& callbackGameObjectName() const { return m_GameObjectName; }
        const std::string& callbackDidCloseName() const { return m_DidCloseName; }

    private:
        ~AlertViewDelegate() override = default;
        std::string m_GameObjectName;
        std::string m_DidCloseName;
    };

    // Sends "SavePictureCallback" to "IOSCameraRoll" with "1" after a save without error, else "0".
    class CameraRoll : public Kit::UIImageSaveTarget
    {
    public:
        void imageDidFinishSavingWithError(const Kit::UIImage& image, const char* error, void* contextInfo) override;
    };

    // The one instance, made during static initialisation and kept for the process.
    CameraRoll& GetCameraRoll();
}
