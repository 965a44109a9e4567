#pragma once
// Messages from native code to scripts: recorded from any thread, delivered once per frame on the
// main thread to the script methods of a game object found by its path.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Threads/Mutex.h"

class Object;
typedef struct _MonoObject MonoObject;

// An owned, zero-terminated copy of a text; moving keeps the buffer where it is.
class CountedString
{
public:
    CountedString() : m_Length(0), m_Buffer(nullptr) {}
    explicit CountedString(const char* text);
    CountedString(const CountedString& other);
    CountedString(CountedString&& other) noexcept;
    CountedString& operator=(const CountedString& other);
    CountedString& operator=(CountedString&& other) noexcept;
    ~CountedString();

    uint32_t Length() const { return m_Length; }
    // Never null: the empty text when there is no buffer.
    const char* CStr() const { return m_Buffer ? m_Buffer : ""; }

private:
    void Assign(const char* text, uint32_t length);

    uint32_t m_Length;
    char* m_Buffer;
};

struct QueuedMessage
{
    CountedString objectName;
    CountedString methodName;
    CountedString argument;
};

struct SendMessageQueue
{
    Mutex lock;
    std::vector<QueuedMessage> messages;
};

// How delivery reaches game objects and scripts.
struct ScriptMessageTargets
{
    // The active game object at a path of object names separated by "/", or null.
    Object* (*findGameObjectByPath)(const char* path);
    // Calls every script method of that name on the game object's script components; true when one ran.
    bool (*sendMessageToScripts)(Object& gameObject, const char* methodName, MonoObject* argument);
};
// The engine's own: the game objects of the scene and their script components. Delivery uses these
// unless others are set.
ScriptMessageTargets GetEngineScriptMessageTargets();
void SetScriptMessageTargets(const ScriptMessageTargets& targets);

// From any thread; message must not be null (null names count as empty).
void QueueSendMessage(const char* objectName, const char* methodName, const char* message);
SendMessageQueue& GetSendMessageQueue();
// Once per frame on the main thread; holds the queue's lock for the whole pass.
void DequeueAndDeliverSendMessages(SendMessageQueue& queue);
