#pragma once
// Player settings for a test's scope: a fresh PlayerSettings with its defaults in ManagerContext slot 0
// (link nerra_runtime_baseclasses_classlist).

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace NerraTest
{
    class ScopedPlayerSettings
    {
    public:
        ScopedPlayerSettings()
        {
            EnsureObjectModel();
            m_Previous = GetManagerFromContext(ManagerContext::kPlayerSettings);
            m_Settings = NewObject<PlayerSettings>(kMemManager);
            SetManagerInContext(ManagerContext::kPlayerSettings, m_Settings);
        }
        ~ScopedPlayerSettings()
        {
            DeleteObject(m_Settings);
            SetManagerInContext(ManagerContext::kPlayerSettings, m_Previous);
        }
        ScopedPlayerSettings(const ScopedPlayerSettings&) = delete;
        ScopedPlayerSettings& operator=(const ScopedPlayerSettings&) = delete;

        PlayerSettings& operator*() const { return *m_Settings; }
        PlayerSettings* operator->() const { return m_Settings; }

    private:
        GameManager* m_Previous;
        PlayerSettings* m_Settings;
    };
}
