#pragma once
// Linking procedural materials into shared linked data through the kit's linker.

#include <vector>

class ProceduralMaterial;
class ProceduralTexture;
struct SubstanceInput;
struct SubstanceLinkerHandle;

// Attaches a linked-data record to every material that links; marks the others invalid.
void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
// Describes every texture's output to the linker: 0 or the kit's error code.
int ShuffleOutputs(SubstanceLinkerHandle* handle, const std::vector<ProceduralTexture*>& textures,
                   std::vector<SubstanceInput>& inputs);
// The kit output format of a texture format.
int GetSubstanceOutputFormat(int textureFormat);
