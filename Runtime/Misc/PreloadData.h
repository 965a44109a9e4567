#pragma once
// The asset of a shared-assets file that lists the assets to read before its level.

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class PreloadData : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::PreloadData;

    explicit PreloadData(MemoryLabel label) : NamedObject(label) {}

    int GetClassID() const override { return kClassID; }
    bool UnusedBooleanQuery() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

    std::vector<PPtr<Object>> m_Assets;
};
