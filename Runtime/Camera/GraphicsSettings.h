#pragma once
// The global manager that lists the shaders every build keeps, so that code finds them by name. Its class
// callbacks own the camera registry.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"

class Shader;

class GraphicsSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::GraphicsSettings;
    explicit GraphicsSettings(MemoryLabel label) : GlobalGameManager(label) {}
    int GetClassID() const override { return kClassID; }
    void Reset() override {}

    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }

    // Class callbacks: create and destroy the camera registry.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        GlobalGameManager::Transfer(transfer);
        transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
};
