#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

void ReloadProceduralMaterials(bool, bool) {}
