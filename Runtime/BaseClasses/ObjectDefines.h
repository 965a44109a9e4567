#pragma once
// Transfer entry points of persistent classes.
//
// A persistent class has one template routine that first transfers its base class:
//
//     template<class TransferFunction> void Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);
//         transfer.Transfer(m_Value, "m_Value");
//     }
//
// NERRA_DECLARE_OBJECT_TRANSFERS in the class and NERRA_IMPLEMENT_OBJECT_TRANSFERS(Class, "TypeName") in
// its .cpp give it the four non-virtual routines (TransferTypeTree, TransferRead, TransferWrite,
// TransferRemap) and the four virtual entry points; the type tree entry point opens the root node
// "Base" with the type name.

#define NERRA_DECLARE_OBJECT_TRANSFERS                                  \
public:                                                                 \
    void TransferTypeTree(TypeTreeTransfer& transfer);                  \
    void TransferRead(BinaryReadTransfer& transfer);                    \
    void TransferWrite(BinaryWriteTransfer& transfer);                  \
    void TransferRemap(PPtrRemapTransfer& transfer);                    \
    void VirtualTransferWrite(BinaryWriteTransfer& transfer) override;  \
    void VirtualTransferRead(BinaryReadTransfer& transfer) override;    \
    void VirtualTransferRemap(PPtrRemapTransfer& transfer) override;    \
    void VirtualTransferTypeTree(TypeTreeTransfer& transfer) override;

// In the .cpp, after including "Runtime/BaseClasses/ObjectTransfers.h".
#define NERRA_IMPLEMENT_OBJECT_TRANSFERS(Class, TypeName)                                   \
    void Class::TransferTypeTree(TypeTreeTransfer& transfer) { Transfer(transfer); }        \
    void Class::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }          \
    void Class::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }        \
    void Class::TransferRemap(PPtrRemapTransfer& transfer) { Transfer(transfer); }          \
    void Class::VirtualTransferWrite(BinaryWriteTransfer& transfer) { TransferWrite(transfer); } \
    void Class::VirtualTransferRead(BinaryReadTransfer& transfer) { TransferRead(transfer); }    \
    void Class::VirtualTransferRemap(PPtrRemapTransfer& transfer) { TransferRemap(transfer); }   \
    void Class::VirtualTransferTypeTree(TypeTreeTransfer& transfer)                         \
    {                                                                                       \
        TypeTreeBeginField(transfer, "Base", TypeName, this, 0);                            \
        TransferTypeTree(transfer);                                                         \
        TypeTreeEndField(transfer);                                                         \
    }
