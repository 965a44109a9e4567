#pragma once
// Visits every object reference of a class routine and passes its instance id through a functor.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"

class GenerateIDFunctor
{
public:
    // Answers the instance id the reference should take.
    virtual int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class PPtrRemapTransfer : public TransferBase
{
public:
    PPtrRemapTransfer(uint32_t flags, bool writeBack)
        : TransferBase(flags), m_MetaFlagStack(kMemTempAlloc), m_WriteBack(writeBack)
    {
        m_MetaFlagStack.reserve(4);
        m_MetaFlagStack.push_back(0);
    }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }

    static constexpr bool IsRemapPPtrTransfer() { return true; }

    void PushMetaFlag(uint32_t flags)
    {
        m_MetaFlagStack.push_back(flags | m_MetaFlagStack.back());
        m_CurrentMetaFlags = m_MetaFlagStack.back();
    }
    // Pairs with PushMetaFlag; the bottom entry is never popped.
    void PopMetaFlag()
    {
        if (m_MetaFlagStack.size() > 1)
            m_MetaFlagStack.pop_back();
        m_CurrentMetaFlags = m_MetaFlagStack.back();
    }
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }
    bool IsWriteBack() const { return m_WriteBack; }

    template<class T>
    void Transfer(T& data, const char*, uint32_t metaFlags = 0)
    {
        if constexpr (!SerializeTraits<T>::IsBasicType())
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }

    template<class T>
    void TransferBasicData(T&) {}

    template<class C>
    void TransferSTLStyleArray(C& data, uint32_t = 0)
    {
        if constexpr (!SerializeTraits<typename C::value_type>::IsBasicType())
            for (auto& element : data)
                Transfer(element, "data");
    }

    template<class C>
    void TransferSTLStyleSet(C& data, uint32_t = 0)
    {
        typedef typename C::value_type T;
        if constexpr (!SerializeTraits<T>::IsBasicType())
            RemapKeyedElements<T>(data);
    }

    template<class C>
    void TransferSTLStyleMap(C& data, uint32_t = 0)
    {
        typedef std::pair<typename C::key_type, typename C::mapped_type> Pair;
        if constexpr (!SerializeTraits<typename C::key_type>::IsBasicType() ||
                      !SerializeTraits<typename C::mapped_type>::IsBasicType())
            RemapKeyedElements<Pair>(data);
    }

    void TransferPPtrInstanceID(int32_t& instanceID)
    {
        const int32_t mapped = m_Functor->MapInstanceID(instanceID, m_CurrentMetaFlags);
        if (m_WriteBack)
            instanceID = mapped;
    }

    void Align() {}
    void TransferTypelessDataSize(int32_t&) {}
    void TransferTypelessData(uint32_t, const void*, uint32_t = 0) {}

private:
    // Elements are keys: visit copies and rebuild the container when answers are stored back.
    template<class Element, class C>
    void RemapKeyedElements(C& data)
    {
        C remapped;
        for (const auto& element : data)
        {
            Element copy = element;
            Transfer(copy, "data");
            remapped.insert(std::move(copy));
        }
        if (m_WriteBack)
            data.swap(remapped);
    }

    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags = 0;
    bool m_WriteBack;
};
