#pragma once
// Look-ups over a mesh's blend-shape channels.

#include "Runtime/Meshes/Mesh.h"

// The channel's name for 0 <= index < channel count, else "".
const char* GetBlendShapeChannelName(const BlendShapeData& data, int index);
// The first channel whose name equals the text byte for byte, else -1.
int GetBlendShapeIndex(const BlendShapeData& data, const char* name);
// The first channel whose name hash equals the value, else -1.
int GetBlendShapeIndexByHash(const BlendShapeData& data, uint32_t nameHash);
