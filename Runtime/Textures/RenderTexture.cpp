#include "Runtime/Textures/RenderTexture.h"

namespace
{
    RenderTexture* s_Active = nullptr;
}

RenderTexture* RenderTexture::GetActive()
{
    return s_Active;
}
