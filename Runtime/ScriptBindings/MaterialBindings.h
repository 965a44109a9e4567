#pragma once
// The current material pass: what the last successful Material.SetPass applied, for the meshes that
// scripts draw at once (Graphics.DrawMeshNow). One record for the program, main thread only.

namespace Nerra
{
    class ChannelBindings;
}

struct CurrentMaterialPass
{
    // The instance id of the shader whose pass was applied; 0 before any.
    int shaderInstanceID = 0;
    // The vertex channel assignment that pass returned.
    const Nerra::ChannelBindings* channels = nullptr;
};

CurrentMaterialPass& GetCurrentMaterialPass();
// The channels of the current pass while its shader still exists; null when no pass is current.
const Nerra::ChannelBindings* GetCurrentMaterialPassChannels();
