#pragma once
// What the avatar and controller tests share: byte patterns in written objects, an object that uses
// an asset, and a message recorder that still lets the engine's handlers run.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace AssetTest
{
    inline std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& buffer)
    {
        return std::vector<uint8_t>(buffer.begin(), buffer.end());
    }

    inline dynamic_array<uint8_t> Buffer(const std::vector<uint8_t>& bytes)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        buffer.assign(bytes.begin(), bytes.end());
        return buffer;
    }

    template<class T>
    std::vector<uint8_t> Written(T& object)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteObjectToBuffer(object, buffer);
        return Bytes(buffer);
    }

    // The offset of the only run of these 32-bit words; -1 when there is none or more than one.
    inline long FindWords(const std::vector<uint8_t>& bytes, const std::vector<uint32_t>& words)
    {
        const size_t size = words.size() * 4;
        long found = -1;
        for (size_t at = 0; at + size <= bytes.size(); ++at)
        {
            if (std::memcmp(&bytes[at], words.data(), size) != 0)
                continue;
            if (found != -1)
                return -1;
            found = long(at);
        }
        return found;
    }

    inline uint32_t Word(float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        return word;
    }

    inline void Poke(std::vector<uint8_t>& bytes, long offset, uint32_t value)
    {
        std::memcpy(&bytes[size_t(offset)], &value, 4);
    }

    // One way of damaging a stored asset: a word overwritten, or the data cut at `cutTo` when that is not 0.
    struct DamageCase
    {
        const char* name;
        long offset;
        uint32_t value;
        size_t cutTo;
    };

    inline std::vector<uint8_t> Damaged(const std::vector<uint8_t>& bytes, const DamageCase& c)
    {
        std::vector<uint8_t> damaged = bytes;
        if (c.cutTo != 0)
            damaged.resize(c.cutTo);
        else
            Poke(damaged, c.offset, c.value);
        return damaged;
    }

    // Type and field names below a node, two spaces per level.
    inline void DescribeNames(const TypeTree& node, int depth, std::string& out)
    {
        for (const TypeTree& child : node.children)
        {
            out += std::string(size_t(depth) * 2, ' ') + child.typeName.c_str() + " " + child.fieldName.c_str() + "\n";
            DescribeNames(child, depth + 1, out);
        }
    }

    inline const TypeTree* FindChild(const TypeTree& node, const char* name)
    {
        for (const TypeTree& child : node.children)
        {
            if (std::string(child.fieldName.c_str()) == name)
                return &child;
        }
        return nullptr;
    }

    // An object using an asset through its node.
    struct User
    {
        User() : object(NerraTest::NewObject<EditorExtension>()), node(object) {}
        ~User()
        {
            node.Clear();
            DeleteObject(object);
        }
        Object* object;
        UserListNode node;
    };

    // Records (receiver, message name) of every message, then hands it to the engine's message
    // registry, as its own dispatch would (other tests may have left another dispatch or none).
    class MessageRecorder
    {
    public:
        MessageRecorder() : m_Previous(GetObjectMessageDispatch())
        {
            s_Current = this;
            SetObjectMessageDispatch(&Dispatch);
        }
        ~MessageRecorder()
        {
            SetObjectMessageDispatch(m_Previous);
            s_Current = nullptr;
        }

        size_t Count(Object* receiver, const char* message) const
        {
            size_t count = 0;
            for (const auto& [who, name] : received)
                count += who == receiver && name == message ? 1 : 0;
            return count;
        }

        std::vector<std::pair<Object*, std::string>> received;

    private:
        static bool Dispatch(Object& receiver, const MessageIdentifier& message, MessageData& data)
        {
            s_Current->received.push_back({&receiver, message.messageName});
            if (!HasMessageRegistry())
                return false;
            const MessageHandlerTable& table = GetMessageHandler();
            const int classID = receiver.GetClassID();
            if (!table.HasMessageCallback(classID, message.messageID))
                return false;
            table.HandleMessage(&receiver, classID, message.messageID, data);
            return true;
        }

        inline static MessageRecorder* s_Current = nullptr;
        ObjectMessageDispatch m_Previous;
    };
}
