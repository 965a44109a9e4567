/*
 * Passes the outcome of alerts and picture saves on to script objects as queued text messages.
 */
#include "Libraries/Bridges/AlertBridges.h"

#include <string>

#include "Runtime/Misc/SendMessageQueue.h"

namespace Bridges
{
    namespace
    {
        CameraRoll g_CameraRoll;
    }

    AlertViewDelegate::AlertViewDelegate(std::string callbackGameObjectName, std::string callbackDidCloseName)
        : m_GameObjectName(std::move(callbackGameObjectName)), m_DidCloseName(std::move(callbackDidCloseName))
    {
    }

    void AlertViewDelegate::alertViewDidDismissWithButtonIndex(Kit::UIAlertView&, int buttonIndex)
    {
        // Queued before the deletion because both names are members of this object; nothing may
        // touch it afterwards. A tap on button 2 sends "2".
        QueueSendMessage(m_GameObjectName.c_str(), m_DidCloseName.c_str(), std::to_string(buttonIndex).c_str());
        delete this;
    }

    void CameraRoll::imageDidFinishSavingWithError(const Kit::UIImage&, const char* error, void*)
    {
        QueueSendMessage("IOSCameraRoll", "SavePictureCallback", error == nullptr ? "1" : "0");
    }

    CameraRoll& GetCameraRoll()
    {
        return g_CameraRoll;
    }
}
