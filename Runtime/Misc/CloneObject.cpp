#include "Runtime/Misc/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/FileCache.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    struct RemapPair
    {
        int source;
        int clone;
        bool operator<(const RemapPair& other) const { return source < other.source; }
    };
    typedef dynamic_array<RemapPair> RemapTable;

    void AddToRemap(RemapTable& remap, int source, int clone)
    {
        RemapPair pair{ source, clone };
        RemapPair* position = std::lower_bound(remap.begin(), remap.end(), pair);
        if (position != remap.end() && position->source == source)
            return;
        remap.insert(position, pair);
    }

    class RemapFunctorTempRemapTable : public GenerateIDFunctor
    {
    public:
        explicit RemapFunctorTempRemapTable(const RemapTable& remap) : m_Remap(&remap) {}
        int32_t MapInstanceID(int32_t instanceID, uint32_t) override
        {
            RemapPair key{ instanceID, 0 };
            const RemapPair* position = std::lower_bound(m_Remap->begin(), m_Remap->end(), key);
            return position != m_Remap->end() && position->source == instanceID ? position->clone : instanceID;
        }

    private:
        const RemapTable* m_Remap;
    };

    Object* ProduceClone(Object& source)
    {
        Object* clone = Object::Produce(source.GetClassID(), 0, source.GetMemoryLabel(), kCreateObjectDefault);
        if (clone != nullptr && IsDerivedFrom(source.GetClassID(), ClassID::MonoBehaviour))
        {
            if (GetScriptBehaviourHooks().bindClone != nullptr)
                GetScriptBehaviourHooks().bindClone(*clone, source);
        }
        return clone;
    }

    Transform* CollectAndProduceGameObjectHierarchy(Nerra::GameObject& source, Transform* sourceTransform,
        RemapTable& remap, bool& failed)
    {
        Nerra::GameObject* clone = static_cast<Nerra::GameObject*>(ProduceClone(source));
        if (clone == nullptr)
        {
            failed = true;
            return nullptr;
        }
        AddToRemap(remap, source.GetInstanceID(), clone->GetInstanceID());
        for (int i = 0; i < source.GetComponentCount(); ++i)
        {
            Nerra::Component* component = source.GetComponentPtrAtIndex(i);
            if (component == nullptr)
                continue;
            Object* cloneComponent = ProduceClone(*component);
            if (cloneComponent == nullptr)
            {
                failed = true;
                continue;
            }
            clone->AttachComponentSilently(*static_cast<Nerra::Component*>(cloneComponent));
            AddToRemap(remap, component->GetInstanceID(), cloneComponent->GetInstanceID());
        }
        if (sourceTransform == nullptr)
            return nullptr;
        Transform* cloneTransform = clone->GetTransformPtr();
        if (cloneTransform == nullptr)
            return nullptr;
        const int childCount = sourceTransform->GetChildrenCount();
        auto& children = cloneTransform->GetChildrenInternal();
        children.reserve(size_t(childCount));
        for (int i = 0; i < childCount; ++i)
        {
            Transform* child = sourceTransform->GetChild(i);
            Nerra::GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr;
            if (childObject == nullptr)
                continue;
            Transform* childClone = CollectAndProduceGameObjectHierarchy(*childObject, child, remap, failed);
            if (childClone == nullptr)
                continue;
            childClone->GetParentPtrInternal() = cloneTransform;
            children.push_back(LazyPPtr<Transform>(childClone));
        }
        return cloneTransform;
    }

    bool CollectAndProduceClonedIsland(Object& object, RemapTable& remap)
    {
        Nerra::GameObject* gameObject = nullptr;
        if (object.GetClassID() == ClassID::GameObject)
            gameObject = static_cast<Nerra::GameObject*>(&object);
        else if (IsDerivedFrom(object.GetClassID(), ClassID::Component))
            gameObject = static_cast<Nerra::Component&>(object).GetGameObjectPtr();
        bool failed = false;
        if (gameObject != nullptr)
        {
            CollectAndProduceGameObjectHierarchy(*gameObject,
                static_cast<Transform*>(gameObject->GetComponentExact(ClassID::Transform)), remap, failed);
        }
        else if (Object* clone = ProduceClone(object))
            AddToRemap(remap, object.GetInstanceID(), clone->GetInstanceID());
        else
            failed = true;
        std::sort(remap.begin(), remap.end());
        return !failed;
    }

    Object* CloneObjectImpl(Object& object, RemapTable& remap)
    {
        const bool produced = CollectAndProduceClonedIsland(object, remap);
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        writer.ReserveBlocks(256);
        RemapFunctorTempRemapTable functor(remap);
        PPtrRemapTransfer remapTransfer(kInMemoryCopy, true);
        remapTransfer.SetGenerateIDFunctor(&functor);

        for (const RemapPair& pair : remap)
        {
            Object* source = Object::FindLoadedObject(pair.source);
            Object* clone = Object::FindLoadedObject(pair.clone);
            if (source == nullptr || clone == nullptr)
                continue;
            {
                BinaryWriteTransfer write(kInMemoryCopy);
                write.GetCachedWriter().InitWrite(writer);
                source->VirtualTransferWrite(write);
                write.GetCachedWriter().CompleteWriting();
            }
            {
                MemoryCacherReadBlocks blocks(writer.GetBlocks(), writer.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
                BinaryReadTransfer read(kInMemoryCopy);
                read.GetCachedReader().InitRead(blocks, 0, writer.GetFileLength());
                clone->VirtualTransferRead(read);
                read.GetCachedReader().End();
            }
            clone->VirtualTransferRemap(remapTransfer);
        }
        if (!produced)
            return nullptr;
        RemapFunctorTempRemapTable lookup(remap);
        const int cloneID = lookup.MapInstanceID(object.GetInstanceID(), 0);
        return cloneID != object.GetInstanceID() ? Object::FindLoadedObject(cloneID) : nullptr;
    }

    void AwakeAndActivateClonedObjects(const RemapTable& remap)
    {
        AwakeQueue queue(kMemTempAlloc);
        queue.Reserve(remap.size());
        for (const RemapPair& pair : remap)
        {
            if (Object* clone = Object::FindLoadedObject(pair.clone))
            {
                clone->SetHideFlags(0);
                queue.Add(*clone);
            }
        }
        queue.AwakeAllByExecutionOrder(4);
    }

    void AppendCloneSuffix(Object& clone)
    {
        const std::string name = std::string(clone.GetName()) + "(Clone)";
        clone.SetName(name.c_str());
    }

    Transform* TransformToPlace(Object& clone)
    {
        if (clone.GetClassID() == ClassID::GameObject)
            return static_cast<Transform*>(static_cast<Nerra::GameObject&>(clone).GetComponentExact(ClassID::Transform));
        if (IsDerivedFrom(clone.GetClassID(), ClassID::Component))
        {
            if (Nerra::GameObject* gameObject = static_cast<Nerra::Component&>(clone).GetGameObjectPtr())
                return static_cast<Transform*>(gameObject->GetComponentExact(ClassID::Transform));
        }
        return nullptr;
    }
}

Object* CloneObject(Object& object)
{
    RemapTable remap(kMemTempAlloc);
    remap.reserve(64);
    Object* clone = CloneObjectImpl(object, remap);
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    AwakeAndActivateClonedObjects(remap);
    return clone;
}

Object* Instantiate(Object& object, const Vector3f& position, const Quaternionf& rotation)
{
    RemapTable remap(kMemTempAlloc);
    remap.reserve(64);
    Object* clone = CloneObjectImpl(object, remap);
    if (clone != nullptr)
    {
        AppendCloneSuffix(*clone);
        if (Transform* transform = TransformToPlace(*clone))
        {
            transform->SetPosition(position);
            transform->SetRotation(rotation);
        }
    }
    AwakeAndActivateClonedObjects(remap);
    return clone;
}
