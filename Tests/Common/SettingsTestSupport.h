#pragma once
// Settings managers for a test's scope: a fresh manager with its defaults in its ManagerContext slot, the
// previous one put back afterwards. They are not entered in the object map, so tests that do not set up
// the object model can use them.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"

namespace NerraTest
{
    template<class Manager, int Slot>
    class ScopedSettingsManager
    {
    public:
        ScopedSettingsManager()
        {
            m_Previous = GetManagerFromContext(Slot);
            m_Settings = static_cast<Manager*>(ProduceObjectOfClass<Manager>(kMemManager, kCreateObjectDefault));
            SetManagerInContext(Slot, m_Settings);
        }
        ~ScopedSettingsManager()
        {
            DeleteObject(m_Settings);
            SetManagerInContext(Slot, m_Previous);
        }
        ScopedSettingsManager(const ScopedSettingsManager&) = delete;
        ScopedSettingsManager& operator=(const ScopedSettingsManager&) = delete;

        // A level load points the slot at the loaded level's manager: this puts the scoped one back.
        void Install() const { SetManagerInContext(Slot, m_Settings); }

        Manager& operator*() const { return *m_Settings; }
        Manager* operator->() const { return m_Settings; }

    private:
        GameManager* m_Previous;
        Manager* m_Settings;
    };

    using ScopedPlayerSettings = ScopedSettingsManager<PlayerSettings, ManagerContext::kPlayerSettings>;
    // The six default levels, "Good" current.
    using ScopedQualitySettings = ScopedSettingsManager<QualitySettings, ManagerContext::kQualitySettings>;
}
