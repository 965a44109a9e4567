#pragma once
// Meshes made from code: CreateMeshObject lives with the meshes.

#include "Runtime/Meshes/MeshCreation.h"
