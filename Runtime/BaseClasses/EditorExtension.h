#pragma once
// The base of every scene object and asset.

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"

class EditorExtension : public Object
{
public:
    static constexpr int kClassID = ClassID::EditorExtension;

    explicit EditorExtension(MemoryLabel label) : Object(label) {}

    int GetClassID() const override { return kClassID; }
};
