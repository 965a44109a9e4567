#include "Runtime/Misc/PlayerSettings.h"

namespace Nerra
{
    PlayerSettings& GetPlayerSettings()
    {
        static PlayerSettings settings;
        return settings;
    }
}
