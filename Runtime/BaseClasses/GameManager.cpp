/*
 * Takes a dying manager out of the shared context and names level and global managers by their
 * class.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"

GameManager::~GameManager()
{
    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        // The scan goes on after a match, so a manager entered in several slots leaves no dangling
        // pointer.
        if (context.managers[slot] == this)
            context.managers[slot] = nullptr;
    }
}

const char* LevelGameManager::GetName() const
{
    return Object::ClassIDToName(GetClassID());
}

const char* GlobalGameManager::GetName() const
{
    return Object::ClassIDToName(GetClassID());
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(LevelGameManager, "LevelGameManager")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(GlobalGameManager, "GlobalGameManager")
