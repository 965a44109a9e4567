#include "Runtime/Graphics/GraphicsCaps.h"

namespace Nerra
{
    GraphicsCaps& GetGraphicsCaps()
    {
        static GraphicsCaps caps;
        return caps;
    }
}
