/*
 * Creates the shared hook table on first use, entries null.
 */
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"

PlayerLoopHooks& GetPlayerLoopHooks()
{
    static PlayerLoopHooks hooks;
    return hooks;
}
