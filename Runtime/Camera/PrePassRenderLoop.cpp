/*
 * Finds the layers that some light leaves out and gives them stencil bits, which the two lookups
 * return for one layer or for a mask of layers. Both builders AND the non-zero culling masks, one
 * from an array and one from the light registry, and pass the result to the same helper.
 */
#include "Runtime/Camera/PrePassRenderLoop.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightRegistry.h"

LayerStencilTable::LayerStencilTable()
{
    for (int& bit : layerBits)
        bit = -1;
}

int LayerStencilTable::StencilBit(int layer) const
{
    if (layer < 0 || layer >= kLayerCount || layerBits[layer] < 0)
        return 0;
    // A layer without a bit gives 0, not the stored -1, so StencilBits can OR the results
    // together.
    return layerBits[layer];
}

int LayerStencilTable::StencilBits(uint32_t layerMask) const
{
    int bits = 0;
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        if ((layerMask >> layer) & 1u)
            bits |= StencilBit(layer);
    }
    return bits;
}

namespace
{
    // lit: the AND of the lights' non-zero culling masks.
    LayerStencilTable LayerStencilTableFromLitLayers(uint32_t lit)
    {
        LayerStencilTable table;
        // With masks 0xFFFFFFFF and 0xFFFFFFFE, lit is 0xFFFFFFFE and the excluded mask is 1, so
        // layer 0 gets the highest bit.
        table.excludedMask = ~lit;
        for (int layer = 0; layer < LayerStencilTable::kLayerCount; ++layer)
        {
            if (((table.excludedMask >> layer) & 1u) == 0)
                continue;
            if (table.layerCount < LayerStencilTable::kMaxLayerBits)
                table.layerBits[layer] = 1 << (LayerStencilTable::kMaxLayerBits - 1 - table.layerCount);
            // Counting goes on after the bits run out, so a layerCount above kMaxLayerBits shows
            // that the highest excluded layers have none.
            ++table.layerCount;
        }
        return table;
    }
}

LayerStencilTable BuildLayerStencilTable(const uint32_t* cullingMasks, int count)
{
    uint32_t lit = ~0u;
    for (int i = 0; i < count; ++i)
    {
        // A zero mask is left out, as it would turn every layer into an excluded one.
        if (cullingMasks[i] != 0)
            lit &= cullingMasks[i];
    }
    return LayerStencilTableFromLitLayers(lit);
}

LayerStencilTable BuildLayerStencilTable(const LightRegistry* lights)
{
    uint32_t lit = ~0u;
    if (lights != nullptr)
    {
        for (const ListElement* link = lights->Begin(); link != lights->End(); link = link->GetNext())
        {
            const uint32_t mask = LightRegistry::FromLink(link).GetCullingMask();
            if (mask != 0)
                lit &= mask;
        }
    }
    return LayerStencilTableFromLitLayers(lit);
}
