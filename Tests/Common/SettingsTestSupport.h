#pragma once
// Player settings for a test's scope: a fresh PlayerSettings with its defaults in ManagerContext slot 0.
// It is not entered in the object map, so tests that do not set up the object model can use it.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace NerraTest
{
    class ScopedPlayerSettings
    {
    public:
        ScopedPlayerSettings()
        {
            m_Previous = GetManagerFromContext(ManagerContext::kPlayerSettings);
            m_Settings = static_cast<PlayerSettings*>(ProduceObjectOfClass<PlayerSettings>(kMemManager, kCreateObjectDefault));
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
