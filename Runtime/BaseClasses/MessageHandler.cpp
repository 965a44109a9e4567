/*
 * Numbers messages, records which class handles which message, and routes a message sent to an
 * object to the matching function. Listed identifiers collect themselves in a shared list, from
 * which InitializeMessageRegistry numbers them in the one global table. Handlers are then
 * registered by message id, and BuildMessageTables spreads them to derived classes, computes the
 * support bits and installs RegistryDispatch as the object dispatch hook. The order of numbering,
 * registering and building matters, because each step uses the ids or entries left by the one
 * before.
 */
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    // A plain pointer is null before any constructor runs, so identifiers that are static objects
    // in other source files can list themselves whatever the initialisation order.
    std::vector<MessageIdentifier*>* s_Identifiers = nullptr;
    MessageHandlerTable* s_Registry = nullptr;

    // Compares the text, since equal names may sit at different addresses. Two nulls are equal; a
    // null and a name are not.
    bool SameTypeName(const char* a, const char* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b;
        return std::string(a) == b;
    }

    // The hook that BuildMessageTables hands to the object code. False means there is no registry
    // or the class doesn't take the message; true says that the class takes it, without asking the
    // generic handler's check function about this object.
    bool RegistryDispatch(Object& receiver, const MessageIdentifier& message, MessageData& data)
    {
        if (s_Registry == nullptr)
            return false;
        const int classID = receiver.GetClassID();
        if (!s_Registry->HasMessageCallback(classID, message.messageID))
            return false;
        s_Registry->HandleMessage(&receiver, classID, message.messageID, data);
        return true;
    }
}

std::vector<MessageIdentifier*>& GetMessageIdentifiers()
{
    if (s_Identifiers == nullptr)
        s_Identifiers = new std::vector<MessageIdentifier*>();
    return *s_Identifiers;
}

// Frees only the list; the identifiers belong to whoever defined them. The next
// GetMessageIdentifiers call starts an empty one.
void ClearMessageIdentifiers()
{
    delete s_Identifiers;
    s_Identifiers = nullptr;
}

// Delegation finishes the fields before the address is published in the list. The list keeps the
// bare pointer, so the identifier has to stay alive and in place while the list is used.
MessageIdentifier::MessageIdentifier(const char* name, int inOptions, int parameter, const char* typeName)
    : MessageIdentifier(Unlisted(), name, inOptions, parameter, typeName)
{
    GetMessageIdentifiers().push_back(this);
}

// An identifier made this way isn't in the list, so numbering from that list doesn't reach it and
// its id stays -1. The name pointers are stored as given, so the strings have to outlive the
// identifier.
MessageIdentifier::MessageIdentifier(Unlisted, const char* name, int inOptions, int parameter, const char* typeName)
    : messageName(name), scriptParameterTypeName(typeName), messageID(-1), parameterClassID(parameter),
      options(inOptions)
{
}

// Identifiers with the same name share one id. For "OnB", "OnA", "OnB" the result is OnA = 0 and
// OnB = 1, and both OnB identifiers receive 1. Handlers are stored by id, so numbering has to be
// settled before they are registered.
void MessageHandlerTable::NumberMessages(const std::vector<MessageIdentifier*>& identifiers)
{
    struct StringLess
    {
        // Without this comparison the map would order the names by address, which would make ids
        // vary and treat equal names as different messages.
        bool operator()(const char* a, const char* b) const { return std::string(a) < std::string(b); }
    };
    std::map<const char*, MessageIdentifier*, StringLess> sorted;
    for (MessageIdentifier* identifier : identifiers)
    {
        if (identifier->options & MessageIdentifier::kNoNumbering)
            continue;
        auto found = sorted.find(identifier->messageName);
        if (found == sorted.end())
        {
            sorted.emplace(identifier->messageName, identifier);
            continue;
        }
        const MessageIdentifier& first = *found->second;
        const std::string parameterError = std::string("There are conflicting definitions of the message: ") +
            identifier->messageName +
            ". The parameter of one message has to be the same across all definitions of that message.";
        // Conflicts are only logged. The definition met first stays in the table, and the later
        // one still gets the shared id.
        if (first.parameterClassID != identifier->parameterClassID)
            ErrorString(parameterError);
        if (!SameTypeName(first.scriptParameterTypeName, identifier->scriptParameterTypeName))
            ErrorString(parameterError);
        if (first.options != identifier->options)
            ErrorString(std::string("There are conflicting options of the message: ") + identifier->messageName);
    }

    m_NameToID.clear();
    m_Messages.clear();
    m_Messages.reserve(sorted.size());
    int index = 0;
    for (auto& entry : sorted)
    {
        m_NameToID[entry.first] = index;
        // The table holds its own copy, so lookups by id don't touch the original identifiers; the
        // loop below writes the ids back to those.
        m_Messages.push_back(*entry.second);
        m_Messages.back().messageID = index;
        ++index;
    }
    m_MessageCount = int(m_Messages.size());

    for (MessageIdentifier* identifier : identifiers)
    {
        auto found = m_NameToID.find(identifier->messageName);
        // The second test keeps an unnumbered identifier from picking up the id of a numbered one
        // with the same name.
        if (found != m_NameToID.end() && !(identifier->options & MessageIdentifier::kNoNumbering))
            identifier->messageID = found->second;
    }
}

// Returns the registration entry of a class, growing the vector when needed. The reference is
// valid only until a later call grows it again, so callers use it at once.
MessageHandlerTable::ClassEntry& MessageHandlerTable::StartupEntry(int classID)
{
    // Room for every component class, so that inheritance can fill derived entries later.
    std::vector<int> components;
    Object::FindAllDerivedClasses(ClassID::Component, components, false);
    // The size is the highest id plus one: for class 4 and component ids up to 114 it becomes 115.
    int needed = classID + 1;
    for (int id : components)
        needed = std::max(needed, id + 1);
    if (m_StartupEntries.size() < size_t(needed))
        m_StartupEntries.resize(size_t(needed));
    return m_StartupEntries[size_t(classID)];
}

void MessageHandlerTable::RegisterMessageHandler(int classID, const MessageIdentifier& message,
    MessageHandlerFunction handler, int parameterClassID)
{
    if (message.messageID < 0)
        return;  // never numbered: cannot be registered
    ClassEntry& entry = StartupEntry(classID);
    const size_t slot = size_t(message.messageID);
    // Both vectors grow together so that one index serves both. Message 5 on a fresh entry makes
    // six slots, with 0 to 4 empty.
    if (entry.handlers.size() < slot + 1)
    {
        entry.handlers.resize(slot + 1, nullptr);
        entry.parameterClasses.resize(slot + 1, 0);
    }
    // A second registration for the same class and message replaces the first.
    entry.handlers[slot] = handler;
    entry.parameterClasses[slot] = parameterClassID;
}

// A class has one generic handler, and a later registration replaces it. With a null check
// function, WillHandleMessage answers false for messages that only the generic handler would take.
void MessageHandlerTable::RegisterGenericMessageHandler(int classID, MessageHandlerFunction handler,
    MessageCheckFunction check)
{
    ClassEntry& entry = StartupEntry(classID);
    entry.genericHandler = handler;
    entry.checkFunction = check;
}

void MessageHandlerTable::BuildMessageTables()
{
    int classCount = 0;
    // The count is the highest registered id plus one, so gaps between ids get empty entries and a
    // class id can be used as an index.
    for (int id = 0; id < kLargestClassIDCount; ++id)
    {
        if (Object::FindClassRecord(id) != nullptr)
            classCount = id + 1;
    }
    if (classCount == 0)
        classCount = 1;
    // The registrations stay as they were made, so a later build (after more registrations) starts from all
    // of them; inheritance fills a copy.
    std::vector<ClassEntry> entries = m_StartupEntries;
    if (entries.size() < size_t(classCount))
        entries.resize(size_t(classCount));

    // Inheritance: the nearest base with a handler wins.
    for (int i = 0; i < classCount; ++i)
    {
        const ClassRecord* record = Object::FindClassRecord(i);
        if (record == nullptr)
            continue;
        ClassEntry& entry = entries[size_t(i)];
        // Walks from the nearest base upwards and stops before class id 0. If A and its child B
        // both handle message 2, a class derived from B takes B's handler first, and A then finds
        // the slot occupied.
        for (const ClassRecord* base = record->base; base != nullptr && base->classID != 0; base = base->base)
        {
            if (size_t(base->classID) >= m_StartupEntries.size())
                continue;
            // Bases are read from the untouched registrations, not from the copy being filled, so
            // the result doesn't depend on whether a base has a lower or higher id than its
            // derived class.
            const ClassEntry& baseEntry = m_StartupEntries[size_t(base->classID)];
            if (entry.handlers.size() < baseEntry.handlers.size())
            {
                entry.handlers.resize(baseEntry.handlers.size(), nullptr);
                entry.parameterClasses.resize(baseEntry.handlers.size(), 0);
            }
            for (size_t m = 0; m < baseEntry.handlers.size(); ++m)
            {
                if (entry.handlers[m] == nullptr && baseEntry.handlers[m] != nullptr)
                {
                    entry.handlers[m] = baseEntry.handlers[m];
                    entry.parameterClasses[m] = baseEntry.parameterClasses[m];
                }
            }
            // Handler and check are taken as a pair, so that a check isn't combined with another
            // class's handler. A specific handler from a distant base still precedes a nearer
            // generic one, because HandleMessage tries the specific slot first.
            if (entry.genericHandler == nullptr && baseEntry.genericHandler != nullptr)
            {
                entry.genericHandler = baseEntry.genericHandler;
                entry.checkFunction = baseEntry.checkFunction;
            }
        }
    }

    m_Classes.assign(entries.begin(), entries.begin() + classCount);
    m_ClassCount = classCount;
    m_MessageCount = int(m_NameToID.size());

    const size_t bitCount = size_t(m_ClassCount) * size_t(m_MessageCount);
    // Rounds up to whole 32-bit words: 3 classes and 12 messages need 36 bits, hence two words.
    // Bits changed earlier through SetMessageSupported are lost in a rebuild.
    m_SupportBits.assign((bitCount + 31) / 32, 0u);
    for (int i = 0; i < m_ClassCount; ++i)
    {
        const ClassEntry& entry = m_Classes[size_t(i)];
        for (int j = 0; j < m_MessageCount; ++j)
        {
            const MessageIdentifier& message = m_Messages[size_t(j)];
            const bool hasHandler = size_t(j) < entry.handlers.size() && entry.handlers[size_t(j)] != nullptr;
            // A generic handler counts only for messages marked kSendToScripts.
            const bool generic = entry.genericHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts);
            if (!hasHandler && !generic)
                continue;
            const int parameter = size_t(j) < entry.parameterClasses.size() ? entry.parameterClasses[size_t(j)] : 0;
            // Zero means no type was given and fits any message. On a mismatch the bit stays
            // clear, so the handler isn't reached through dispatch. An inherited handler is tested
            // again for each derived class and can log repeatedly.
            if (parameter != 0 && parameter != message.parameterClassID)
            {
                ErrorString(FormatString("The message: %s in the class with classID: %d uses a parameter type that "
                                         "is different from the message's parameter type: %d != %d.",
                    message.messageName, i, parameter, message.parameterClassID));
                continue;
            }
            // Same layout as in HasMessageCallback: of 3 classes, class 2 with message 11 has bit
            // 2 + 3 * 11 = 35, which is bit 3 of word 1.
            const size_t bit = size_t(i) + size_t(m_ClassCount) * size_t(j);
            m_SupportBits[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

void MessageHandlerTable::HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
{
    const ClassEntry& entry = m_Classes[size_t(classID)];
    if (size_t(messageID) < entry.handlers.size() && entry.handlers[size_t(messageID)] != nullptr)
        entry.handlers[size_t(messageID)](receiver, messageID, data);
    else if (entry.genericHandler != nullptr)
        entry.genericHandler(receiver, messageID, data);
}

// The support bit speaks for the whole class, but a generic handler may differ from object to
// object, so its check function has the last word. A specific handler is enough by itself.
bool MessageHandlerTable::WillHandleMessage(Object* receiver, int classID, int messageID) const
{
    if (!HasMessageCallback(classID, messageID))
        return false;
    const ClassEntry& entry = m_Classes[size_t(classID)];
    if (size_t(messageID) < entry.handlers.size() && entry.handlers[size_t(messageID)] != nullptr)
        return true;
    if (entry.genericHandler == nullptr || !(m_Messages[size_t(messageID)].options & MessageIdentifier::kSendToScripts))
        return false;
    // Nothing is being sent, so the check gets a default-constructed value in place of real data.
    MessageData empty;
    return entry.checkFunction != nullptr && entry.checkFunction(receiver, messageID, empty);
}

// Gives -1 for a name that was not numbered. That value must not go into the three lookups below,
// which index without a range check.
int MessageHandlerTable::MessageNameToIndex(const char* name) const
{
    auto found = m_NameToID.find(name);
    return found == m_NameToID.end() ? -1 : found->second;
}

const char* MessageHandlerTable::MessageIDToName(int messageID) const
{
    return m_Messages[size_t(messageID)].messageName;
}

int MessageHandlerTable::MessageIDToParameter(int messageID) const
{
    return m_Messages[size_t(messageID)].parameterClassID;
}

const MessageIdentifier& MessageHandlerTable::MessageIDToMessageIdentifier(int messageID) const
{
    return m_Messages[size_t(messageID)];
}

void InitializeMessageRegistry()
{
    // Links the engine's message definitions in.
    (void)&Messages::kOnTransformChanged;
    // A repeated call keeps the existing table with its registrations and only numbers the
    // messages again.
    if (s_Registry == nullptr)
        s_Registry = new (AllocateMemory(sizeof(MessageHandlerTable), kMemNewDelete, 16, "", __LINE__))
            MessageHandlerTable();
    s_Registry->NumberMessages(GetMessageIdentifiers());
}

void BuildMessageTables()
{
    GetMessageHandler().BuildMessageTables();
    // Installed after the tables are built, so that objects don't dispatch through empty ones.
    SetObjectMessageDispatch(&RegistryDispatch);
}

void CleanupMessageRegistry()
{
    if (s_Registry == nullptr)
        return;
    // Removes the hook only if it is still this one, leaving a replacement installed by other code
    // in place.
    if (GetObjectMessageDispatch() == &RegistryDispatch)
        SetObjectMessageDispatch(nullptr);
    // The table was built by placement new, so the destructor is called by hand and the memory
    // goes back under the label it was allocated with.
    s_Registry->~MessageHandlerTable();
    FreeMemory(s_Registry, kMemNewDelete);
    s_Registry = nullptr;
}

// Valid only between InitializeMessageRegistry and CleanupMessageRegistry; HasMessageRegistry
// tells whether that holds.
MessageHandlerTable& GetMessageHandler()
{
    return *s_Registry;
}

bool HasMessageRegistry()
{
    return s_Registry != nullptr;
}

// Needs an existing registry and a numbered message, as an id below zero is ignored without
// notice. A handler added after the build takes effect only with the next BuildMessageTables.
void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
    int parameterClassID)
{
    GetMessageHandler().RegisterMessageHandler(classID, message, handler, parameterClassID);
}

void RegisterGenericMessageHandler(int classID, MessageHandlerFunction handler, MessageCheckFunction check)
{
    GetMessageHandler().RegisterGenericMessageHandler(classID, handler, check);
}
