// Wind on particles: a per-frame record of every wind source, then in every step a push from each:
// directional sources push every particle alike, spherical ones pull particles towards their centre,
// fading to nothing at their reach.

#include <algorithm>
#include <cmath>

#include "Runtime/Misc/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/Transform/WindSources.h"

namespace
{
    // The values of WindZoneRecord::mode that Update acts on; a record with another mode pushes
    // nothing.
    const int32_t kDirectional = 0;
    const int32_t kSpherical = 1;
    const float kPi = 3.1415927f;
    const float kPulseWeight = 0.333f;
    const float kMinDistance = 0.00001f;

    // Squared distance from point to the box; 0 inside.
    float SquaredDistanceToBox(const Vector3f& point, const Vector3f& boxMin, const Vector3f& boxMax)
    {
        // An axis adds only what lies outside the box: for a box from 0 to 1 on each axis, the
        // point (3, 0.5, -1) gives 4 + 0 + 1 = 5.
        float sum = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float nearest = std::clamp(point[axis], boxMin[axis], boxMax[axis]);
            const float d = point[axis] - nearest;
            sum += d * d;
        }
        return sum;
    }
}

// Copies what Update needs into the state, so a source that moves or changes afterwards has no
// effect until the next call.
void ExternalForcesModule::PrepareWindZones(ParticleSystemRuntimeState& state)
{
    // Frees the previous record first; with no sources the early return then leaves an empty
    // state, not stale wind.
    ReleaseWindZones(state);
    const WindSourceList& list = GetWindSourceList();
    int32_t count = 0;
    // The first walk sizes the array and the second fills it, so the list must not change in
    // between.
    for (const WindSourceNode* node = list.Begin(); node != list.End(); node = node->next)
        ++count;
    if (count == 0)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float sinceLoad = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    WindZoneRecord* records = new WindZoneRecord[size_t(count)];
    int32_t i = 0;
    for (const WindSourceNode* node = list.Begin(); node != list.End(); node = node->next, ++i)
    {
        const WindSource& source = *node->source;
        const WindSourceValues& values = source.GetValues();
        WindZoneRecord& record = records[i];
        record.position = source.GetWorldPosition();
        record.direction = source.GetWorldForward();
        record.mode = values.m_SourceKind;
        record.radius = values.m_Reach;
        const float a = sinceLoad * kPi * values.m_PulseRate;
        // The pulse swings around the base strength. At a = 0 all three cosines are 1, so an
        // amplitude of 0.5 gives a factor of 1 + 0.5 * 0.333 * 3, about 1.5.
        record.strength = values.m_Strength *
                          (1.0f + values.m_PulseAmplitude * kPulseWeight * (std::cos(a) + std::cos(3.0f * a) + std::cos(0.05f * a)));
    }
    state.windZones = records;
    state.windZoneCount = count;
}

// The state owns the array. Clearing the pointer and the count makes a repeated call harmless and
// leaves Update with nothing to loop over.
void ExternalForcesModule::ReleaseWindZones(ParticleSystemRuntimeState& state)
{
    delete[] state.windZones;
    state.windZones = nullptr;
    state.windZoneCount = 0;
}

void ExternalForcesModule::Update(const ParticleUpdateContext& context) const
{
    const ParticleSystemRuntimeState& state = context.state;
    ParticleBuffer& buffer = context.buffer;
    const bool local = context.settings.moveWithTransform;
    for (int32_t z = 0; z < state.windZoneCount; ++z)
    {
        const WindZoneRecord& record = state.windZones[z];
        const float k = record.strength * multiplier;
        if (record.mode == kDirectional)
        {
            // Particles simulated in local space have local velocities, so the wind is brought
            // into that space, as a vector without translation.
            const Vector3f d = local ? state.worldToLocal.MultiplyVector3(record.direction) : record.direction;
            const Vector3f push = d * (k * context.dt);
            for (size_t i = context.from; i < context.to; ++i)
                buffer.velocity[i] += push;
        }
        else if (record.mode == kSpherical)
        {
            // The centre is a point and takes the translation too. It is compared directly with
            // the bounds and the positions, so all three have to be in the same space.
            const Vector3f c = local ? state.worldToLocal.MultiplyPoint3(record.position) : record.position;
            // A sphere that reaches none of the particles' box is skipped whole.
            if (!(SquaredDistanceToBox(c, state.boundsMin, state.boundsMax) < record.radius * record.radius))
                continue;
            for (size_t i = context.from; i < context.to; ++i)
            {
                const Vector3f e = c - buffer.position[i];
                const float distance = Magnitude(e);
                // A particle at the centre has no direction to be pulled in; the zero vector
                // avoids dividing by a tiny distance.
                const Vector3f u = distance > kMinDistance ? e / distance : Vector3f(0.0f, 0.0f, 0.0f);
                const float quotient = distance / record.radius;
                const float f = quotient > 0.0f ? std::min(quotient, 1.0f) : 0.0f;
                // The pull fades with the square of the distance: at half the reach f = 0.5 leaves
                // 0.75 of it, and from the full reach on f = 1 leaves none.
                buffer.velocity[i] += u * (k * (1.0f - f * f) * context.dt);
            }
        }
    }
}
