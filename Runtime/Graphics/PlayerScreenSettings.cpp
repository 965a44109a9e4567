/*
 * Keeps one replaceable function pointer that answers autorotation queries; while none is
 * installed, the answer is yes.
 */
#include "Runtime/Graphics/PlayerScreenSettings.h"

namespace Nerra
{
    namespace
    {
        bool (*g_Allows)(int) = nullptr;
    }

    bool PlayerSettingsAllowAutorotation(int orientation)
    {
        return g_Allows == nullptr || g_Allows(orientation);
    }

    void SetPlayerSettingsAutorotationCall(bool (*allows)(int orientation))
    {
        g_Allows = allows;
    }
}
