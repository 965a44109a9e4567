/*
 * Holds the 2D physics configuration and pushes it to the running module. Gravity goes straight to
 * the world in AwakeAfterLoad; the solver limits go as a copy made by PublishTunables, which Reset
 * and AwakeAfterLoad call. A field changed in any other way, by CheckConsistency for instance,
 * does not alter that copy until the next publish. The iteration counts, the trigger switch and
 * the layer matrix are not part of the copy.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "box2d/b2_body.h"
#include "box2d/b2_world.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Physics2DSettings, "Physics2DSettings")

namespace
{
    constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

    // Brings a value into the range 0.0001 to 1e6, so a 0 becomes 0.0001.
    void ClampTunable(float& value)
    {
        if (value < Physics2DSettings::kMinTunable)
            value = Physics2DSettings::kMinTunable;
        else if (value > Physics2DSettings::kMaxTunable)
            value = Physics2DSettings::kMaxTunable;
    }
}

// The cast also gives null when the slot holds an object of another class, so one null test covers
// both cases.
Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return dynamic_cast<Physics2DSettings*>(GetManagerFromContext(ManagerContext::kPhysics2DSettings));
}

Physics2DSettings& GetPhysics2DSettings() { return *GetPhysics2DSettingsPtr(); }

// These defaults repeat those of Reset, so a change to one belongs in both. Unlike Reset, the
// constructor publishes nothing.
Physics2DSettings::Physics2DSettings(MemoryLabel label)
    : GlobalGameManager(label), m_Gravity(0, -9.81f), m_VelocityIterations(8), m_PositionIterations(3),
      m_VelocityThreshold(1), m_MaxLinearCorrection(0.2f), m_MaxAngularCorrection(8), m_MaxTranslationSpeed(100),
      m_MaxRotationSpeed(360), m_BaumgarteScale(0.2f), m_BaumgarteTimeOfImpactScale(0.75f), m_TimeToSleep(0.5f),
      m_LinearSleepTolerance(0.01f), m_AngularSleepTolerance(2), m_RaycastsHitTriggers(true),
      m_DeleteStopsCallbacks(true), m_LayerCollisionMatrix(kLayerCount, kAllLayers)
{
}

// Reset publishes as well, so producing a settings object puts the default tunables in force until
// the next publish.
Object* Physics2DSettings::Produce(MemoryLabel label, int mode)
{
    Object* object = ProduceObjectOfClass<Physics2DSettings>(label, mode);
    if (object != nullptr)
        static_cast<Physics2DSettings*>(object)->Reset();
    return object;
}

void Physics2DSettings::InitializeClass() { InitializePhysics2D(); }
void Physics2DSettings::CleanupClass() { CleanupPhysics2D(); }

void Physics2DSettings::Reset()
{
    GlobalGameManager::Reset();
    m_Gravity = Vector2f(0, -9.81f);
    m_DefaultMaterial = nullptr;
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8;
    m_MaxTranslationSpeed = 100;
    m_MaxRotationSpeed = 360;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2;
    m_RaycastsHitTriggers = true;
    m_DeleteStopsCallbacks = true;
    m_LayerCollisionMatrix.assign(kLayerCount, kAllLayers);
    PublishTunables();
}

void Physics2DSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    if (m_VelocityIterations < 1)
        m_VelocityIterations = 1;
    if (m_PositionIterations < 1)
        m_PositionIterations = 1;
    // The values are clamped as stored, so the angular ones are still in degrees here;
    // PublishTunables converts them.
    for (float* value : { &m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection,
             &m_MaxTranslationSpeed, &m_MaxRotationSpeed, &m_BaumgarteScale, &m_BaumgarteTimeOfImpactScale,
             &m_TimeToSleep, &m_LinearSleepTolerance, &m_AngularSleepTolerance })
        ClampTunable(*value);
}

void Physics2DSettings::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    if (b2World* world = GetPhysics2DWorld())
    {
        world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
        // Resting bodies answer a new gravity.
        if (m_Gravity.x != 0 || m_Gravity.y != 0)
        {
            // SetGravity only stores the vector, and Box2D does not move sleeping bodies, so
            // without this they would hang where they rest. Bodies of another type or with gravity
            // scale 0 do not feel gravity and are left asleep.
            for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
                if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0)
                    body->SetAwake(true);
        }
    }
    PublishTunables();
}

// Angles go from degrees to radians and the square is taken after that: 360 degrees give about
// 6.283 and 39.48. Every tunable is assigned here; a newly added one would keep its struct default
// until it gets a line too.
void Physics2DSettings::PublishTunables() const
{
    Physics2DTunables tunables;
    tunables.velocityThreshold = m_VelocityThreshold;
    tunables.maxLinearCorrection = m_MaxLinearCorrection;
    tunables.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    tunables.maxTranslation = m_MaxTranslationSpeed;
    tunables.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tunables.maxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    tunables.maxRotationSquared = tunables.maxRotation * tunables.maxRotation;
    tunables.baumgarte = m_BaumgarteScale;
    tunables.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tunables.timeToSleep = m_TimeToSleep;
    tunables.linearSleepTolerance = m_LinearSleepTolerance;
    tunables.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
    SetPhysics2DTunables(tunables);
}

// Reads the word of layerA alone, so (a, b) and (b, a) can differ unless the matrix is symmetric.
// With word 8 at 0xFFFFFDFF, bit 9 is clear and the pair (8, 9) is ignored.
bool Physics2DSettings::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorString(FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
            kLayerCount - 1));
        return false;
    }
    // A file may hold fewer words than layers: a missing word collides with everything.
    const uint32_t word =
        size_t(layerA) < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[size_t(layerA)] : kAllLayers;
    return ((word >> layerB) & 1u) == 0;
}
