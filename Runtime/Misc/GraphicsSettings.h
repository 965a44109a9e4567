#pragma once
// The global manager that lists the shaders every build keeps, so that code finds them by name.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"

class GraphicsSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::GraphicsSettings;
    explicit GraphicsSettings(MemoryLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return kClassID; }
    void Reset() override {}

    // The shaders; the shader class is referenced by id until it exists.
    std::vector<PPtr<Object>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        GlobalGameManager::Transfer(transfer);
        transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    std::vector<PPtr<Object>> m_AlwaysIncludedShaders;
};
