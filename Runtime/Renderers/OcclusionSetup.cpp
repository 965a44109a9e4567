/*
 * Finds the level's occlusion set-up by cross-casting the manager in the scene-settings slot.
 */
#include "Runtime/Renderers/OcclusionSetup.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

const OcclusionSetup* GetLevelOcclusionSetup()
{
    return dynamic_cast<const OcclusionSetup*>(GetManagerFromContext(ManagerContext::kSceneSettings));
}
