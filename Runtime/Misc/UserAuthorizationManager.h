#pragma once
// Permission to use the camera (mode bit 1) and the microphone (bit 2); both are granted from the start.

#include "Runtime/Misc/AsyncOperation.h"

class UserAuthorizationManager
{
public:
    enum { kWebCam = 1, kMicrophone = 2 };

    class UserAuthorizationManagerOperation : public AsyncOperation
    {
    public:
        explicit UserAuthorizationManagerOperation(UserAuthorizationManager& manager) : m_Manager(manager) {}
        bool IsDone() override { return m_Manager.GetUserAuthorizationRequestMode() == 0; }
        float GetProgress() override { return 0.0f; }

    private:
        UserAuthorizationManager& m_Manager;
    };

    // Answered when nothing needs asking, or on error: done at once.
    class UserAuthorizationManagerErrorOperation : public AsyncOperation
    {
    public:
        bool IsDone() override { return true; }
        float GetProgress() override { return 0.0f; }
    };

    UserAuthorizationManager();

    // The caller owns the first reference of the answer.
    AsyncOperation* RequestUserAuthorization(int mode);
    bool HasUserAuthorization(int mode) const { return (mode & m_AuthorizedModes) == mode; }
    int GetUserAuthorizationRequestMode() const { return m_RequestedModes; }
    // remember is accepted and ignored.
    void ReplyToUserAuthorizationRequest(bool granted, bool remember);

private:
    int m_AuthorizedModes;
    int m_RequestedModes;
    UserAuthorizationManagerOperation* m_PendingOperation;
};

UserAuthorizationManager& GetUserAuthorizationManager();
