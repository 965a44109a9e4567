#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
    RenderTexture* s_Active = nullptr;
}

bool RenderTexture::IsEnabled()
{
    return Nerra::GetGraphicsCaps().hasRenderToTexture;
}

RenderTexture* RenderTexture::GetActive()
{
    return s_Active;
}
