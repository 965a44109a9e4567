#pragma once
// The text benchmarks' dynamic font: DejaVu Sans embedded, size 16, over a texture of its own; made once.

#include <fstream>
#include <iterator>
#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"

namespace NerraBench
{
    inline Font& SharedDynamicFont()
    {
        static Font* font = [] {
            EnsureBenchGameObjectModel();
            Font::InitializeClass();
            Texture2D* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTexture, 0));
            texture->AssignNewInstanceID();
            texture->Reset();
            Font* made = static_cast<Font*>(ProduceObjectOfClass<Font>(kMemFont, 0));
            made->AssignNewInstanceID();
            made->Reset();
            made->SetConvertCase(Font::kDynamicFont);
            made->SetFontSize(16);
            // DejaVu Sans's line spacing and ascent at 16 pixels, as the sample data's built-in font has them.
            made->SetLineSpacing(19.0f);
            made->SetAscent(15.0f);
            made->SetTexture(texture);
            made->GetFontNames().push_back("DejaVu Sans");
            std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            made->GetFontData().assign(bytes.begin(), bytes.end());
            made->AwakeAfterLoad(3);
            return made;
        }();
        return *font;
    }
}
