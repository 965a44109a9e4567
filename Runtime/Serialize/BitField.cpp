/*
 * Describes a bit field to a type tree as version 2 with one four-byte unsigned child.
 */
#include "Runtime/Serialize/BitField.h"

#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

void TypeTreeTransferBitField(TypeTreeTransfer& transfer)
{
    transfer.SetVersion(2);
    uint32_t bits = 0;
    transfer.BeginField("m_Bits", "unsigned int", &bits, 0x400001);
    transfer.GetCurrent()->byteSize = 4;
    transfer.EndField();
}
