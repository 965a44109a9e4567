#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/Graphics/GraphicsCaps.h"

bool RenderTexture::IsEnabled()
{
    return Nerra::GetGraphicsCaps().hasRenderToTexture;
}
