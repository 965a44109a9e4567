// The player settings' answers to the screen manager.

#include "Runtime/Graphics/PlayerScreenSettings.h"

#include "Runtime/Misc/PlayerSettings.h"

namespace Nerra
{
    bool PlayerSettingsAllowAutorotation(int orientation)
    {
        const ::PlayerSettings* settings = ::GetPlayerSettings();
        return settings == nullptr || settings->IsAutorotationAllowed(orientation);
    }
}
