#pragma once
// What the texture code asks of procedural materials.

// Unloads and/or reloads the textures of every live procedural material. This player registers no
// procedural material class, so there is none to walk.
void ReloadProceduralMaterials(bool unload, bool load);
