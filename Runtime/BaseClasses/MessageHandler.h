#pragma once
// The message registry: message ids by name order, per-class handlers inherited down the class tree,
// and the class x message support matrix that answers "does class c take message m" with one bit test.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"

typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData& data);
// Answers whether the receiver would handle the message through its class's generic handler.
typedef bool (*MessageCheckFunction)(Object* receiver, int messageID, MessageData& data);

class MessageHandlerTable
{
public:
    struct ClassEntry
    {
        std::vector<MessageHandlerFunction> handlers;  // by message id; null = none
        std::vector<int32_t> parameterClasses;          // by message id; 0 = not given
        MessageHandlerFunction genericHandler = nullptr;
        MessageCheckFunction checkFunction = nullptr;
    };

    // Numbers the identifiers whose kNoNumbering bit is clear by the byte-wise order of their names and
    // writes each identifier's id back; conflicting definitions are logged, the first one wins.
    void NumberMessages(const std::vector<MessageIdentifier*>& identifiers);

    void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
        int parameterClassID);
    void RegisterGenericMessageHandler(int classID, MessageHandlerFunction handler, MessageCheckFunction check);

    // Inherits handlers down the registered class tree and fills the support matrix.
    void BuildMessageTables();

    bool HasMessageCallback(int classID, int messageID) const
    {
        if (static_cast<unsigned>(classID) >= unsigned(m_ClassCount) ||
            static_cast<unsigned>(messageID) >= unsigned(m_MessageCount))
            return false;
        const size_t bit = size_t(classID) + size_t(m_ClassCount) * size_t(messageID);
        return (m_SupportBits[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Sets or clears one class's support bit for a message (a pass that must not reach that class's
    // objects clears it for its duration); outside the built tables nothing changes.
    void SetMessageSupported(int classID, int messageID, bool supported)
    {
        if (static_cast<unsigned>(classID) >= unsigned(m_ClassCount) ||
            static_cast<unsigned>(messageID) >= unsigned(m_MessageCount))
            return;
        const size_t bit = size_t(classID) + size_t(m_ClassCount) * size_t(messageID);
        if (supported)
            m_SupportBits[bit >> 5] |= 1u << (bit & 31);
        else
            m_SupportBits[bit >> 5] &= ~(1u << (bit & 31));
    }
    // Calls the class's handler for the message, else its generic handler. The caller tested the bit.
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const;
    // True when the class handles the message for this object (the generic handler's check included).
    bool WillHandleMessage(Object* receiver, int classID, int messageID) const;

    int GetClassCount() const { return m_ClassCount; }
    int GetMessageCount() const { return m_MessageCount; }
    int MessageNameToIndex(const char* name) const;
    const char* MessageIDToName(int messageID) const;
    int MessageIDToParameter(int messageID) const;
    const MessageIdentifier& MessageIDToMessageIdentifier(int messageID) const;

private:
    ClassEntry& StartupEntry(int classID);

    std::vector<uint32_t> m_SupportBits;
    std::vector<ClassEntry> m_Classes;         // the built tables, by class id
    std::vector<ClassEntry> m_StartupEntries;  // the registrations, by class id, without inheritance
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    std::vector<MessageIdentifier> m_Messages; // by message id
    std::map<std::string, int> m_NameToID;
};

// The global registry: created (and the listed messages numbered) at engine initialisation, before the
// class-initialisation callbacks register handlers; built once after the class post-initialisation.
void InitializeMessageRegistry();
void BuildMessageTables();
void CleanupMessageRegistry();
MessageHandlerTable& GetMessageHandler();
bool HasMessageRegistry();

void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
    int parameterClassID);
void RegisterGenericMessageHandler(int classID, MessageHandlerFunction handler, MessageCheckFunction check);

// Binds a member function void T::F(MessageData&) as a handler.
template<class T, void (T::*Method)(MessageData&)>
void MemberMessageHandler(Object* receiver, int, MessageData& data)
{
    (static_cast<T*>(receiver)->*Method)(data);
}
