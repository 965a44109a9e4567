#pragma once
// One registered engine class.

#include <string>

#include "Runtime/Allocator/MemoryLabels.h"

class Object;

// Creates an object of a class with a memory label and a creation mode; null for abstract classes.
typedef Object* (*ObjectFactoryFunction)(MemoryLabel label, int mode);

struct ClassRecord
{
    const ClassRecord* base = nullptr;   // null for Object and for a class whose base is unregistered
    ObjectFactoryFunction factory = nullptr;
    int classID = 0;
    std::string name;
    int size = 0;
    bool isAbstract = false;
};
