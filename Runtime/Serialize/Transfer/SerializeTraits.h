#pragma once
// How each kind of value is transferred: its type name and which transfer call it makes.
//
// A nested type declares its type name and one transfer routine, instantiated for every transfer kind
// (TypeTreeTransfer, BinaryReadTransfer, BinaryWriteTransfer, PPtrRemapTransfer, ConstantBlobWriter):
//
//     static const char* GetTypeString() { return "Vector3f"; }
//     template<class TransferFunction> void Transfer(TransferFunction& transfer)
//     {
//         transfer.Transfer(x, "x");                       // field and type names are literal strings
//         transfer.Transfer(m_Target, "m_Target", kStrongPPtrMask); // optional meta flags
//         transfer.Align();                                // after values smaller than 4 bytes
//     }
//
// Persistent classes reach their routine through the object model's transfer entry points
// (Runtime/BaseClasses/ObjectDefines.h) and call their base class's routine first. Routines test transfer.IsReading(), transfer.IsInMemoryCopy() and
// the like to leave out the same fields in every kind. Supported values: the basic types below,
// std::string, std::vector, dynamic_array, std::set, std::map, std::multimap, std::pair, PPtr and any
// type with the two members above.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/Transfer/TransferFlags.h"

// A type name as a C string; reference types build theirs ("PPtr<" + class name + ">").
inline const char* TypeNameCString(const char* name) { return name; }
inline const char* TypeNameCString(const std::string& name) { return name.c_str(); }

template<class T, class Enable = void>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

#define NERRA_BASIC_SERIALIZE_TYPE(TYPE, NAME)                                                          \
    template<>                                                                                        \
    struct SerializeTraits<TYPE>                                                                      \
    {                                                                                                 \
        static const char* GetTypeString() { return NAME; }                                           \
        static constexpr bool IsBasicType() { return true; }                                          \
        template<class TransferFunction>                                                              \
        static void Transfer(TYPE& data, TransferFunction& transfer) { transfer.TransferBasicData(data); } \
    };

NERRA_BASIC_SERIALIZE_TYPE(float, "float")
NERRA_BASIC_SERIALIZE_TYPE(int32_t, "int")
NERRA_BASIC_SERIALIZE_TYPE(uint32_t, "unsigned int")
NERRA_BASIC_SERIALIZE_TYPE(bool, "bool")
NERRA_BASIC_SERIALIZE_TYPE(uint8_t, "UInt8")
NERRA_BASIC_SERIALIZE_TYPE(char, "char")
NERRA_BASIC_SERIALIZE_TYPE(uint16_t, "UInt16")
NERRA_BASIC_SERIALIZE_TYPE(int16_t, "SInt16")
NERRA_BASIC_SERIALIZE_TYPE(double, "double")
NERRA_BASIC_SERIALIZE_TYPE(uint64_t, "UInt64")

#undef NERRA_BASIC_SERIALIZE_TYPE

// A value whose bytes can be copied as a block: a basic type other than bool (any stored byte may be read into it).
template<class T>
constexpr bool IsBlockCopyable()
{
    return SerializeTraits<T>::IsBasicType() && !std::is_same_v<T, bool>;
}

// The least number of stream bytes one element takes; bounds counts read from a stream.
template<class T>
constexpr size_t MinimumSerializedSize()
{
    if constexpr (SerializeTraits<T>::IsBasicType())
        return sizeof(T);
    else
        return 1;
}

template<>
struct SerializeTraits<std::string>
{
    static const char* GetTypeString() { return "string"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(std::string& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
};

template<class T, class A>
struct SerializeTraits<std::vector<T, A>>
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no element storage to transfer");
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(std::vector<T, A>& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

template<class T>
struct SerializeTraits<dynamic_array<T>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(dynamic_array<T>& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

template<class K, class C, class A>
struct SerializeTraits<std::set<K, C, A>>
{
    static const char* GetTypeString() { return "set"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(std::set<K, C, A>& data, TransferFunction& transfer) { transfer.TransferSTLStyleSet(data); }
};

template<class K, class V, class C, class A>
struct SerializeTraits<std::map<K, V, C, A>>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(std::map<K, V, C, A>& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
};

template<class K, class V, class C, class A>
struct SerializeTraits<std::multimap<K, V, C, A>>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(std::multimap<K, V, C, A>& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
};

template<class F, class S>
struct SerializeTraits<std::pair<F, S>>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(std::pair<F, S>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};
