#pragma once
// A layer mask's stored form: one unsigned 32-bit word under the type "BitField".

#include <cstdint>

class TypeTreeTransfer;
// The "m_Bits" node of a bit field (version 2).
void TypeTreeTransferBitField(TypeTreeTransfer& transfer);

struct BitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsTypeTreeTransfer())
            TypeTreeTransferBitField(transfer);
        else
            transfer.Transfer(m_Bits, "m_Bits");
    }
};
