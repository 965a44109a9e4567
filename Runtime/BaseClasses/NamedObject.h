#pragma once
// The base of every asset that has a name.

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

protected:
    ConstantString m_Name;
};
