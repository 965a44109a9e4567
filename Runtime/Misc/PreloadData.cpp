#include "Runtime/Misc/PreloadData.h"

#include "Runtime/BaseClasses/ObjectTransfers.h"

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(PreloadData, "PreloadData")
