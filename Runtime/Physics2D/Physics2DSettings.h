#pragma once
// The 2D world's configuration: gravity, solver iterations, the world's tunables, the layer collision
// matrix, the default material and the query and message switches. Its class initialisation starts the 2D
// physics module.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

class PhysicsMaterial2D;

class Physics2DSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::Physics2DSettings;
    static constexpr int kLayerCount = 32;
    static constexpr float kMinTunable = 0.0001f;
    static constexpr float kMaxTunable = 1e6f;
    static constexpr float kDegreesToRadians = 0.017453292f;

    explicit Physics2DSettings(MemoryLabel label);

    // The factory: a settings object with the defaults applied.
    static Object* Produce(MemoryLabel label, int mode);
    // Start and stop the 2D physics module.
    static void InitializeClass();
    static void CleanupClass();

    int GetClassID() const override { return kClassID; }
    // The defaults, the matrix of 32 words with every bit set, then the tunables published.
    void Reset() override;
    void CheckConsistency() override;
    // The world's gravity (waking the dynamic bodies that feel it) and the tunables.
    void AwakeAfterLoad(int awakeMode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Copies the solver fields into the world's run-time tunables.
    void PublishTunables() const;
    // True when the layers do not collide (bit b of word a clear). Layers outside 0..31 log an error and
    // answer false.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int m_VelocityIterations;
    int m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_RaycastsHitTriggers;
    bool m_DeleteStopsCallbacks;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

// The settings in their ManagerContext slot; null when the slot holds none.
Physics2DSettings* GetPhysics2DSettingsPtr();
Physics2DSettings& GetPhysics2DSettings();

template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    constexpr uint32_t kVectorNodeFlag = 0x200000;
    transfer.Transfer(m_Gravity, "m_Gravity", kVectorNodeFlag);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_DeleteStopsCallbacks, "m_DeleteStopsCallbacks");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
}
