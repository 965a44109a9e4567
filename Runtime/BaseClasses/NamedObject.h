/*
 * Adds a serialised name to EditorExtension. The string is allocated under the owning object's
 * memory label, both when SetName changes it and when a transfer reads it.
 */
#pragma once
// The base of every asset that has a name.

#include <string>

#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/EditorExtension.h"

class NamedObject : public EditorExtension
{
public:
    static constexpr int kClassID = ClassID::NamedObject;

    explicit NamedObject(MemoryLabel label) : EditorExtension(label) {}

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    int GetClassID() const override { return kClassID; }

    const ConstantString& GetNameString() const { return m_Name; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

protected:
    ConstantString m_Name;
};

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    // The base goes first, so its fields precede m_Name in the data; reading and writing share
    // this order.
    EditorExtension::Transfer(transfer);
    // A name holds no object references, so the remap pass has nothing to visit.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsReading())
    {
        // Read into a temporary, then copied so that m_Name's memory carries this object's label.
        std::string name;
        transfer.Transfer(name, "m_Name");
        m_Name.Assign(name.c_str(), GetMemoryLabel());
    }
    else
    {
        std::string name(m_Name.c_str());
        transfer.Transfer(name, "m_Name");
    }
}
