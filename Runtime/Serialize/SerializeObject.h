#pragma once
// One transfer routine per persistent class, reached through the four virtual transfers of Object.
//
//     class Thing : public NamedObject
//     {
//         DECLARE_OBJECT_SERIALIZE(Thing)
//         ...
//     };
//     template<class TransferFunction>
//     void Thing::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);   // the base class's fields first
//         transfer.Transfer(m_Count, "m_Count");
//     }
//     IMPLEMENT_OBJECT_SERIALIZE(Thing)   // in the class's .cpp, after the routine

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializePPtr.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#define DECLARE_OBJECT_SERIALIZE(CLASS)                                        \
public:                                                                        \
    static const char* GetTypeString() { return #CLASS; }                      \
    template<class TransferFunction>                                           \
    void Transfer(TransferFunction& transfer);                                 \
    void VirtualTransferWrite(BinaryWriteTransfer& transfer) override;         \
    void VirtualTransferRead(BinaryReadTransfer& transfer) override;           \
    void VirtualTransferRemap(PPtrRemapTransfer& transfer) override;           \
    void VirtualTransferTypeTree(TypeTreeTransfer& transfer) override;

// The tree's root is the object itself: "Base" of the class's type name.
#define IMPLEMENT_OBJECT_SERIALIZE(CLASS)                                                                        \
    void CLASS::VirtualTransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }                      \
    void CLASS::VirtualTransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }                        \
    void CLASS::VirtualTransferRemap(PPtrRemapTransfer& transfer) { Transfer(transfer); }                        \
    void CLASS::VirtualTransferTypeTree(TypeTreeTransfer& transfer) { transfer.Transfer(*this, "Base"); }
