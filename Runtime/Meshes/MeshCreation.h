#pragma once
// Meshes made from code.

#include "Runtime/Allocator/MemoryLabels.h"

class Mesh;

// A new mesh as a script's constructor makes one, without a managed object: allocated, given an instance id,
// reset and woken with the load mode.
Mesh* CreateMeshObject(MemoryLabel label, int awakeMode);
