#pragma once
// The lens flare asset that lights and lens flares refer to. Only its class identity exists so far: no
// flare object is made from a file, so references to one never resolve.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class Flare : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::Flare;
    explicit Flare(MemoryLabel label) : NamedObject(label) {}
    int GetClassID() const override { return kClassID; }
};
