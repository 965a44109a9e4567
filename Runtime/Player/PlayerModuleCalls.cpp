#include "Runtime/Player/PlayerModuleCalls.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/OnScreenKeyboard.h"
#include "Runtime/Misc/EngineModuleCalls.h"
#include "Runtime/ParticleSystem/LegacyParticleEmitters.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
    void ReleaseRenderStateAfterLoad()
    {
        // No free temporary render texture outlives a level load.
        UpdateTempRenderTextures(0);
        if (Nerra::IsGfxDevice())
            Nerra::GetGfxDevice().InvalidateState();
    }

    void UpdateRenderersAfterLoad()
    {
        // One particle frame for what the level brought.
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        UpdateLegacyParticleEmitters();
        PrepareRenderersForRender();
    }

    void AppendLoadedLightmaps(const AwakeQueue& queue)
    {
        // Tests may stand other objects in for the class: only the real manager takes lightmaps.
        LightmapSettings* current =
            dynamic_cast<LightmapSettings*>(GetManagerFromContext(ManagerContext::kLightmapSettings));
        if (current == nullptr)
            return;
        const dynamic_array<AwakeQueue::Item>& items =
            queue.GetQueue(AwakeQueue::QueueOfClass(ClassID::LightmapSettings));
        for (const AwakeQueue::Item& item : items)
        {
            LightmapSettings* loaded = dynamic_cast<LightmapSettings*>(InstanceIDToObject(item.instanceID));
            if (loaded == nullptr || loaded == current)
                continue;
            current->AppendLightmaps(loaded->GetLightmaps());
            // Its lightmaps now belong to the level's own settings; nothing else refers to the copy.
            DestroyObjectChecked(loaded);
        }
    }
}

void InstallEngineModuleCalls()
{
    EngineModuleCalls calls;
    calls.hideOnScreenKeyboard = [] { OnScreenKeyboard::Hide(); };
    calls.deviceExists = [] { return Nerra::IsGfxDevice(); };
    calls.releaseRenderStateAfterLoad = &ReleaseRenderStateAfterLoad;
    calls.updateRenderersAfterLoad = &UpdateRenderersAfterLoad;
    calls.flushTextMeshes = [] { TextMeshGenerator::Flush(); };
    calls.appendLoadedLightmaps = &AppendLoadedLightmaps;
    SetEngineModuleCalls(calls);
}
