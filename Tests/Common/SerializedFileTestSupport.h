#pragma once
// Test classes stored in serialized files, and a fixture with a persistent manager over a temporary folder
// (link nerra_runtime_baseclasses_classlist and nerra_runtime_serialize_writer).

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"

// The four transfer entry points, defined in the class (test classes live in headers).
#define NERRA_TEST_INLINE_TRANSFERS(TypeName)                                                   \
    void VirtualTransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }   \
    void VirtualTransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }     \
    void VirtualTransferRemap(PPtrRemapTransfer& transfer) override { Transfer(transfer); }     \
    void VirtualTransferTypeTree(TypeTreeTransfer& transfer) override                           \
    {                                                                                           \
        TypeTreeBeginField(transfer, "Base", TypeName, this, 0);                                \
        Transfer(transfer);                                                                     \
        TypeTreeEndField(transfer);                                                             \
    }

namespace NerraTest
{
    enum { kStoredAssetClassID = 200, kImageAssetClassID = 201 };

    // An asset with a value, a name and references; records its load hooks.
    class StoredAsset : public EditorExtension
    {
    public:
        NERRA_TEST_INLINE_TRANSFERS("StoredAsset")
        static constexpr int kClassID = kStoredAssetClassID;
        explicit StoredAsset(MemoryLabel label) : EditorExtension(label) {}
        int GetClassID() const override { return kClassID; }
        // awakeModes records the repair after a load as kChecked, before the post-load call's mode.
        static constexpr int kChecked = -1;
        void CheckConsistency() override { awakeModes.push_back(kChecked); }
        void AwakeAfterLoad(int mode) override { awakeModes.push_back(mode); }
        void PostLoadPrepare() override
        {
            preparedOnMainThread = Thread::CurrentThreadIsMainThread();
            ++prepareCount;
            if (PersistentManager* manager = GetPersistentManagerPtr())
            {
                manager->InstanceIDToSerializedObjectIdentifier(GetInstanceID(), identifierWhilePrepared);
                if (s_ReadReferenceWhilePreparing && m_Reference.GetInstanceID() != 0)
                    manager->ReadObjectThreaded(m_Reference.GetInstanceID());
            }
        }
        // Makes PostLoadPrepare read the reference on the loading thread, as a hook that loads more does.
        static inline bool s_ReadReferenceWhilePreparing = false;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            EditorExtension::Transfer(transfer);
            transfer.Transfer(m_Value, "m_Value");
            transfer.Transfer(m_Label, "m_Label");
            transfer.Transfer(m_Reference, "m_Reference");
            transfer.Transfer(m_References, "m_References");
        }

        int32_t m_Value = 0;
        std::string m_Label;
        PPtr<Object> m_Reference;
        std::vector<PPtr<Object>> m_References;

        std::vector<int> awakeModes;
        int prepareCount = 0;
        bool preparedOnMainThread = true;
        SerializedObjectIdentifier identifierWhilePrepared;
    };

    // An asset whose pixels lie in the "res" image and whose stream lies in the "resS" image: the object
    // data holds size then offset of each.
    class ImageAsset : public EditorExtension
    {
    public:
        NERRA_TEST_INLINE_TRANSFERS("ImageAsset")
        static constexpr int kClassID = kImageAssetClassID;
        explicit ImageAsset(MemoryLabel label) : EditorExtension(label) {}
        int GetClassID() const override { return kClassID; }

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            EditorExtension::Transfer(transfer);
            if constexpr (TransferFunction::IsReading())
            {
                transfer.GetCachedReader().SetActiveResourceImage(kResourceImage);
                transfer.Transfer(m_Pixels, "m_Pixels");
                transfer.GetCachedReader().SetActiveResourceImage(kStreamingResourceImage);
                dynamic_array<uint8_t> streamed(kMemTempAlloc);
                transfer.Transfer(streamed, "m_Stream");
                m_Stream = transfer.GetStreamedResource();
            }
            else if constexpr (TransferFunction::IsWriting())
            {
                transfer.Transfer(m_PixelSize, "size");
                transfer.Transfer(m_PixelOffset, "offset");
                transfer.Transfer(m_Stream.size, "size");
                transfer.Transfer(m_Stream.offset, "offset");
            }
        }

        dynamic_array<uint8_t> m_Pixels{ kMemTempAlloc };
        uint32_t m_PixelSize = 0;
        uint32_t m_PixelOffset = 0;
        StreamedResource m_Stream;
    };

    // The object model with the test classes registered.
    inline void EnsureStoredClasses()
    {
        EnsureObjectModel();
        if (Object::FindClassRecord(kStoredAssetClassID) != nullptr)
            return;
        Object::RegisterClass(kStoredAssetClassID, ClassID::EditorExtension, "StoredAsset", int(sizeof(StoredAsset)),
            &ProduceObjectOfClass<StoredAsset>, false);
        Object::RegisterClass(kImageAssetClassID, ClassID::EditorExtension, "ImageAsset", int(sizeof(ImageAsset)),
            &ProduceObjectOfClass<ImageAsset>, false);
        // Rebuilds the derivation matrix with them.
        CallRegisterClassCallbacks();
    }

    // A fresh PathNamePersistentManager and a temporary folder; objects loaded or made are deleted at the end.
    class PersistentManagerFixture
    {
    public:
        PersistentManagerFixture()
        {
            EnsureStoredClasses();
            manager = new PathNamePersistentManager(2);
        }
        ~PersistentManagerFixture()
        {
            // Objects are deleted without the manager, so their files stay untouched.
            CleanupPersistentManager();
            for (int id : tracked)
                if (Object* object = Object::FindLoadedObject(id))
                    DeleteObject(object);
        }

        // An object in memory with the id of (path, local), to be written into path.
        template<class T>
        T* MakeStored(const std::string& path, int local)
        {
            T* object = static_cast<T*>(ProduceObjectOfClass<T>(kMemBaseObject, kCreateObjectDefault));
            object->SetInstanceID(manager->GetInstanceIDFromPathAndFileID(path, local));
            object->SetCachedClassID(T::kClassID);
            object->InsertIntoIDMapLocked();
            tracked.push_back(object->GetInstanceID());
            return object;
        }
        void Track(Object* object)
        {
            if (object)
                tracked.push_back(object->GetInstanceID());
        }
        void Track(int instanceID) { tracked.push_back(instanceID); }

        // Writes the given objects of path (with their local ids) and removes them from memory.
        void WriteFile(const std::string& path, const std::vector<std::pair<int, Object*>>& objects,
            const SerializedFileWriter::Settings& settings = SerializedFileWriter::Settings())
        {
            SerializedFileWriter writer(settings);
            writer.BeginReferences(*manager, path);
            for (const auto& [local, object] : objects)
                writer.AddObject(local, *object);
            writer.EndReferences();
            writer.WriteToFile(path);
        }
        // Reads locals 1..count of path with preallocated ids and awakens them as a level load does; the ids
        // by local (index local - 1) are answered and tracked. With a loading-thread hook the file is read on
        // a thread of its own, which runs the hook around the read (to attach itself to the script runtime,
        // as the engine's loading thread does).
        std::vector<int> LoadFileAndAwake(const std::string& path, int count,
            const std::function<void(const std::function<void()>&)>& loadingThread = nullptr)
        {
            std::vector<int32_t> locals;
            for (int i = 1; i <= count; ++i)
                locals.push_back(i);
            std::vector<int> ids(locals.size(), 0);
            auto read = [&] {
                manager->LoadFileCompletelyThreaded(path, locals.data(), ids.data(), int(locals.size()), true, nullptr);
            };
            if (loadingThread)
                std::thread([&] { loadingThread(read); }).join();
            else
                read();
            AwakeQueue queue(kMemTempAlloc);
            manager->ExtractAwakeQueue(queue);
            queue.RegisterInIDMap();
            queue.AwakeAll(3);
            for (int id : ids)
                Track(id);
            return ids;
        }
        // Deletes in-memory objects (not persistent: their files are not touched).
        static void Forget(const std::vector<Object*>& objects)
        {
            for (Object* object : objects)
                DeleteObject(object);
        }

        TemporaryFolder folder;
        PersistentManager* manager;
        std::vector<int> tracked;
    };
}
