/*
 * Lets a transfer handle a PPtr as an instance id under a type name built from the class it points
 * to.
 */
#pragma once
// How a PPtr is transferred: a node "PPtr<" + class name + ">" holding "m_FileID" and "m_PathID".

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

template<class T>
const char* PPtrClassName()
{
    // Object is matched first, then a class's own GetTypeString wins; the class table serves
    // classes that have just kClassID.
    if constexpr (std::is_same_v<T, Object>)
        return "Object";
    else if constexpr (requires { T::GetTypeString(); })
        return T::GetTypeString();
    else
        return Object::ClassIDToName(T::kClassID);
}

template<class T>
struct SerializeTraits<PPtr<T>>
{
    static std::string GetTypeString() { return PPtrTypeString(PPtrClassName<T>()); }
    static constexpr bool IsBasicType() { return false; }
    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer) { transfer.TransferPPtrInstanceID(data.InstanceIDRef()); }
};
