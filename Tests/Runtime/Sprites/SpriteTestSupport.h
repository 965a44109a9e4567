#pragma once
// A sprite for renderer tests.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstdint>

namespace NerraTest
{
    // A quad over texels 2..13 of a 16-texel picture at 8 pixels a unit, pivot in the middle: positions
    // +-0.75, UVs derived by uvTransform (8, 8, 8, 8).
    inline void MakeQuadSprite(Sprite& sprite, Texture2D* texture, int indexCount)
    {
        SpriteRenderData& data = sprite.GetRenderData();
        data.vertices.clear();
        for (int corner = 0; corner < 4; ++corner)
        {
            SpriteVertex vertex;
            vertex.pos = Vector3f(corner & 1 ? 0.75f : -0.75f, corner & 2 ? 0.75f : -0.75f, 0.0f);
            data.vertices.push_back(vertex);
        }
        data.indices.clear();
        for (int i : {0, 1, 3, 0, 3, 2})
            data.indices.push_back(uint16_t(i));
        // Degenerate triangles up to the count asked for.
        while (int(data.indices.size()) < indexCount)
            data.indices.push_back(0);
        data.settingsRaw = SpriteRenderData::kDeriveUVs;
        data.uvTransform = Vector4f(8, 8, 8, 8);
        data.texture = PPtr<Texture2D>(texture);
        sprite.SetRect(Rectf(0, 0, 16, 16));
        sprite.SetPixelsToUnits(8.0f);
        sprite.AwakeAfterLoad(0);
    }
}
