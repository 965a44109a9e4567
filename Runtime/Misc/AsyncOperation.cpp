/*
 * Hands a stored callback and its cleanup over at most once, by invoking or by cancelling; without
 * a callback both do nothing.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/Object.h"

void AsyncOperation::SetCoroutineCallback(CompletionCallback callback, int object, void* userData,
    CleanupCallback cleanup)
{
    m_Callback = callback;
    m_CallbackObject = object;
    m_UserData = userData;
    m_Cleanup = cleanup;
}

void AsyncOperation::InvokeCoroutineCallback()
{
    if (m_Callback == nullptr)
        return;
    // Copied and cleared before the call, so a callback may set a new one here, and nothing
    // afterwards reads the members.
    CompletionCallback callback = m_Callback;
    CleanupCallback cleanup = m_Cleanup;
    void* userData = m_UserData;
    m_Callback = nullptr;
    m_Cleanup = nullptr;
    if (Object* object = InstanceIDToObject(m_CallbackObject))
        callback(object, userData);
    if (cleanup)
        cleanup(userData);
}

void AsyncOperation::CancelCoroutineCallback()
{
    if (m_Callback == nullptr)
        return;
    CleanupCallback cleanup = m_Cleanup;
    m_Callback = nullptr;
    m_Cleanup = nullptr;
    if (cleanup)
        cleanup(m_UserData);
}
