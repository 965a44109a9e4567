#pragma once
// Shared pieces of the procedural textures and materials: references to their classes (which are not
// registered with the class registry, so the registry cannot check them) and the memory they share.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/Object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Procedural
{
    // A reference to an object of T saved as "PPtr<name>"; resolved only to an object of exactly T's
    // class id (or, on the loading thread, without loading).
    template<class T>
    struct Reference
    {
        int32_t instanceID = 0;

        static const char* GetTypeString()
        {
            static const std::string name = std::string("PPtr<") + T::kClassName + ">";
            return name.c_str();
        }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferPPtrInstanceID(instanceID); }

        T* Find(bool threadSafe) const
        {
            if (instanceID == 0)
                return nullptr;
            Object* object = threadSafe ? InstanceIDToObjectThreadSafe(instanceID) : InstanceIDToObject(instanceID);
            return object != nullptr && object->GetClassID() == T::kClassID ? static_cast<T*>(object) : nullptr;
        }
        friend bool operator==(const Reference& a, const Reference& b) { return a.instanceID == b.instanceID; }
    };

    // A 16-byte hash saved as "Hash128".
    struct Hash128
    {
        uint8_t bytes[16] = {};

        static const char* GetTypeString() { return "Hash128"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]",
                "bytes[5]", "bytes[6]", "bytes[7]", "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]",
                "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
            for (int i = 0; i < 16; ++i)
                transfer.Transfer(bytes[i], kNames[i]);
        }
    };

    // Memory of procedural data (linked data, records, images): 32-byte aligned.
    inline void* AllocateData(size_t size) { return AllocateMemory(size, kMemSubstance, 32); }
    // A copy of size bytes in that memory, or null when it cannot be allocated.
    inline void* CopyData(const void* data, size_t size)
    {
        void* copy = AllocateData(size);
        if (copy != nullptr)
            std::memcpy(copy, data, size);
        return copy;
    }
    inline void FreeData(void* data)
    {
        if (data != nullptr)
            FreeMemory(data, kMemSubstance);
    }
}
