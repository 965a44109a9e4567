/*
 * Hands out one pending request at a time as an operation whose IsDone watches m_RequestedModes.
 * The reply, granted or not, clears the modes and finishes the operation; modes already granted
 * are answered at once.
 */
#include "Runtime/Misc/UserAuthorizationManager.h"

#include "Runtime/Utilities/Log.h"

UserAuthorizationManager::UserAuthorizationManager()
    : m_AuthorizedModes(kWebCam | kMicrophone), m_RequestedModes(0), m_PendingOperation(nullptr)
{
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int mode)
{
    if (m_PendingOperation != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return new UserAuthorizationManagerErrorOperation();
    }
    if (HasUserAuthorization(mode))
        return new UserAuthorizationManagerErrorOperation();
    m_RequestedModes = mode;
    m_PendingOperation = new UserAuthorizationManagerOperation(*this);
    // The manager's own reference, given back by the reply; the caller has the first.
    m_PendingOperation->Retain();
    return m_PendingOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool)
{
    if (granted)
        m_AuthorizedModes |= m_RequestedModes;
    m_RequestedModes = 0;
    if (m_PendingOperation != nullptr)
    {
        UserAuthorizationManagerOperation* operation = m_PendingOperation;
        // Cleared before the callback, so code it resumes can make a new request.
        m_PendingOperation = nullptr;
        operation->InvokeCoroutineCallback();
        operation->Release();
    }
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager* manager = new UserAuthorizationManager();
    return *manager;
}
