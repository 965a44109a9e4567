/*
 * Gives the render-state descriptions a strict order, so that they can be keys of ordered maps.
 * Each operator ties the fields of both sides into tuples of references and compares those
 * lexicographically, the first differing field deciding.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <tuple>

namespace Nerra
{
    namespace
    {
        auto Fields(const GfxBlendState& s)
        {
            // A field left out of this list would make two descriptions that differ only there
            // compare as equivalent, and a map would then give both the same entry.
            return std::tie(s.srcBlend, s.dstBlend, s.srcBlendAlpha, s.dstBlendAlpha, s.blendOp, s.blendOpAlpha,
                            s.renderTargetWriteMask, s.alphaTest, s.alphaToMask);
        }
        auto Fields(const GfxDepthState& s) { return std::tie(s.depthWrite, s.depthFunc); }
        auto Fields(const GfxStencilState& s)
        {
            return std::tie(s.stencilEnable, s.readMask, s.writeMask, s.stencilFuncFront, s.stencilPassOpFront,
                            s.stencilFailOpFront, s.stencilZFailOpFront, s.stencilFuncBack, s.stencilPassOpBack,
                            s.stencilFailOpBack, s.stencilZFailOpBack);
        }
        auto Fields(const GfxRasterState& s) { return std::tie(s.cullMode, s.depthBias, s.slopeScaledDepthBias); }
    }

    bool operator<(const GfxBlendState& a, const GfxBlendState& b) { return Fields(a) < Fields(b); }
    bool operator<(const GfxDepthState& a, const GfxDepthState& b) { return Fields(a) < Fields(b); }
    bool operator<(const GfxStencilState& a, const GfxStencilState& b) { return Fields(a) < Fields(b); }
    bool operator<(const GfxRasterState& a, const GfxRasterState& b) { return Fields(a) < Fields(b); }
}
