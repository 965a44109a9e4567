/*
 * Collects messages for script objects and delivers them later in one pass. QueueSendMessage
 * copies the three strings into a queue entry; the delivery finds the object by path, turns the
 * text into a script string and calls the method through a replaceable pair of functions. The
 * queue's lock covers both adding and the whole delivery pass. CountedString owns the copied text,
 * and an empty one has no buffer.
 */
#include "Runtime/Misc/SendMessageQueue.h"

#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

CountedString::CountedString(const char* text) : m_Length(0), m_Buffer(nullptr)
{
    if (text != nullptr)
        Assign(text, uint32_t(strlen(text)));
}

CountedString::CountedString(const CountedString& other) : m_Length(0), m_Buffer(nullptr)
{
    Assign(other.m_Buffer, other.m_Length);
}

// Taking the buffer leaves the source empty, so its destructor frees nothing. Being noexcept lets
// standard containers move entries instead of copying them when they grow.
CountedString::CountedString(CountedString&& other) noexcept : m_Length(other.m_Length), m_Buffer(other.m_Buffer)
{
    other.m_Length = 0;
    other.m_Buffer = nullptr;
}

CountedString& CountedString::operator=(const CountedString& other)
{
    // Without this test, self-assignment would free the text before copying it.
    if (this != &other)
    {
        delete[] m_Buffer;
        // Cleared first because Assign leaves both members untouched when the source is empty.
        m_Buffer = nullptr;
        m_Length = 0;
        Assign(other.m_Buffer, other.m_Length);
    }
    return *this;
}

CountedString& CountedString::operator=(CountedString&& other) noexcept
{
    if (this != &other)
    {
        delete[] m_Buffer;
        m_Length = other.m_Length;
        m_Buffer = other.m_Buffer;
        other.m_Length = 0;
        other.m_Buffer = nullptr;
    }
    return *this;
}

CountedString::~CountedString()
{
    delete[] m_Buffer;
}

// Does not free an earlier buffer, so callers must have released it. For "abc" it allocates 4
// bytes, puts the terminator at index 3 and stores length 3.
void CountedString::Assign(const char* text, uint32_t length)
{
    if (text == nullptr || length == 0)
        return;
    m_Buffer = new char[length + 1];
    memcpy(m_Buffer, text, length);
    m_Buffer[length] = '\0';
    m_Length = length;
}

namespace
{
    Object* FindReceiver(const char* path)
    {
        Transform* transform = FindGameObjectByPath(path);
        return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    }

    bool SendToScripts(Object& gameObject, const char* methodName, MonoObject* argument)
    {
        const ScriptingHost* host = GetScriptingHost();
        // Without a script host this reports false, which the delivery logs as a missing receiver.
        return host != nullptr && host->sendMessage(gameObject, methodName, argument);
    }

    ScriptMessageTargets s_Targets = { &FindReceiver, &SendToScripts };

    MonoObject* MakeArgument(const CountedString& argument)
    {
        const ScriptingHost* host = GetScriptingHost();
        return host != nullptr ? reinterpret_cast<MonoObject*>(host->newString(argument.CStr(), argument.Length()))
                               : nullptr;
    }
}

ScriptMessageTargets GetEngineScriptMessageTargets()
{
    // Gives the built-in pair even after a replacement, so a caller can restore it.
    return { &FindReceiver, &SendToScripts };
}

void SetScriptMessageTargets(const ScriptMessageTargets& targets)
{
    s_Targets = targets;
}

SendMessageQueue& GetSendMessageQueue()
{
    // Never destroyed: producers may run until the process ends.
    static SendMessageQueue* queue = new SendMessageQueue();
    return *queue;
}

void QueueSendMessage(const char* objectName, const char* methodName, const char* message)
{
    QueuedMessage queued;
    // The copies are made before the lock is taken, which keeps the locked part short and lets the
    // caller's strings go away after the call.
    queued.objectName = CountedString(objectName);
    queued.methodName = CountedString(methodName);
    queued.argument = CountedString(message);
    SendMessageQueue& queue = GetSendMessageQueue();
    MutexAutoLock lock(queue.lock);
    queue.messages.push_back(std::move(queued));
}

void DequeueAndDeliverSendMessages(SendMessageQueue& queue)
{
    MutexAutoLock lock(queue.lock);
    if (queue.messages.empty())
        return;
    // The count is read again after every message: handlers may queue more.
    for (size_t i = 0; i < queue.messages.size(); ++i)
    {
        // The entry is indexed anew at each use, since a handler that queues a message may make
        // the array reallocate and invalidate a held reference.
        Object* gameObject = s_Targets.findGameObjectByPath
            ? s_Targets.findGameObjectByPath(queue.messages[i].objectName.CStr())
            : nullptr;
        if (gameObject == nullptr)
        {
            PrintConsole("SendMessage: object %s not found!\n", queue.messages[i].objectName.CStr());
            continue;
        }
        MonoObject* argument = MakeArgument(queue.messages[i].argument);
        // The buffers stay put when the array grows, so the name stays valid during the call.
        const bool received = s_Targets.sendMessageToScripts &&
            s_Targets.sendMessageToScripts(*gameObject, queue.messages[i].methodName.CStr(), argument);
        if (!received)
        {
            PrintConsole("SendMessage: object %s does not have receiver for function %s!\n",
                queue.messages[i].objectName.CStr(), queue.messages[i].methodName.CStr());
        }
    }
    // Cleared only after the loop, so the indexes stay valid. If the first of two handlers queues
    // a third message, the loop reaches it at index 2 in this same pass.
    queue.messages.clear();
}
