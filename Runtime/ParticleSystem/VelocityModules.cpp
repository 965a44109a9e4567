// The modules that move particles by values over their lives: added velocity, force, and the velocity
// limit; with the closed forms of the first two for the procedural simulation and its bounds.

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/ParticleSystem/CurveIntegrals.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"

namespace
{
    // Each module adds its own offset to a particle's seed, so its velocity, force and limit
    // numbers differ from one another yet stay the same from frame to frame. The stepped and the
    // procedural path share the offset; with two different ones they would move the same particle
    // differently.
    const uint32_t kVelocityRandomOffset = 0xE0FBD834u;
    const uint32_t kForceRandomOffset = 0x12460F3Bu;
    const uint32_t kClampVelocityRandomOffset = 0x13371337u;
    const float kMinSpeed = 0.00001f;

    // The joint answer goes to all three CurveIntegrals, so a single unfitted curve changes how
    // the integrals of every axis are set up.
    bool AllFitted(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
    {
        return x.isOptimized && y.isOptimized && z.isOptimized;
    }

    bool ModuleToSimulation(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
        bool inWorldSpace, Matrix4x4f& matrix)
    {
        return GetModuleToSimulationMatrix(!settings.moveWithTransform, inWorldSpace, state.localToWorld, matrix);
    }

    Vector3f Evaluate3(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, float t, const Vector3f& r)
    {
        return Vector3f(x.Evaluate(t, r.x), y.Evaluate(t, r.y), z.Evaluate(t, r.z));
    }

    // A box of module space as a box of the space matrix maps to world: through matrix's inverse.
    void BoxIntoMatrixSpace(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& matrix)
    {
        // The half extents go through the absolute values of the inverse's 3x3 part, which gives
        // the smallest axis-aligned box around the turned one: after a quarter turn about Z,
        // extents (1, 2, 3) become (2, 1, 3). A matrix that cannot be inverted leaves the box as
        // it came.
        Matrix4x4f inverse;
        if (!matrix.InvertAffine(inverse))
            return;
        const Vector3f centre = inverse.MultiplyPoint3((boxMin + boxMax) * 0.5f);
        const Vector3f extents = (boxMax - boxMin) * 0.5f;
        Vector3f turned;
        for (int row = 0; row < 3; ++row)
        {
            turned[row] = std::fabs(inverse.Get(row, 0)) * extents.x + std::fabs(inverse.Get(row, 1)) * extents.y +
                          std::fabs(inverse.Get(row, 2)) * extents.z;
        }
        boxMin = centre - turned;
        boxMax = centre + turned;
    }

    // The box of three ranges (one per axis) times scale, in matrix's space when asked.
    void RangeBox(const std::pair<float, float> (&ranges)[3], float scale, bool intoMatrixSpace,
        const Matrix4x4f& matrix, Vector3f& outMin, Vector3f& outMax)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            outMin[axis] = ranges[axis].first * scale;
            outMax[axis] = ranges[axis].second * scale;
        }
        if (intoMatrixSpace)
            BoxIntoMatrixSpace(outMin, outMax, matrix);
    }
}

// Adds to animatedVelocity and leaves velocity alone, so the curve's value does not build up in
// velocity. A second call over the same range would add it twice.
void VelocityModule::Update(const ParticleUpdateContext& context) const
{
    ParticleBuffer& buffer = context.buffer;
    Matrix4x4f matrix;
    const bool convert = ModuleToSimulation(context.settings, context.state, inWorldSpace, matrix);
    for (size_t i = context.from; i < context.to; ++i)
    {
        const float t = buffer.GetNormalizedAge(i);
        Vector3f v = Evaluate3(x, y, z, t, Random01PerAxis(buffer.randomSeed[i] + kVelocityRandomOffset));
        if (convert)
            v = matrix.MultiplyVector3(v);
        buffer.animatedVelocity[i] += v;
    }
}

// Works from birth in one go instead of stepping: the curve's integral over normalised age, times
// the lifetime, is the distance covered. A constant 2 with lifetime 4 at t = 0.5 integrates to 1
// and moves the particle 4 units, as 2 units a second for 2 seconds would. The offset is added, so
// the buffer must hold the start positions.
void VelocityModule::UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
    ParticleBuffer& buffer) const
{
    Matrix4x4f matrix;
    const bool convert = ModuleToSimulation(settings, state, inWorldSpace, matrix);
    const bool fitted = AllFitted(x, y, z);
    const CurveIntegrals ix(x, fitted), iy(y, fitted), iz(z, fitted);
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float t = buffer.GetNormalizedAge(i);
        const float life = buffer.startLifetime[i];
        const Vector3f r = Random01PerAxis(buffer.randomSeed[i] + kVelocityRandomOffset);
        Vector3f v = Evaluate3(x, y, z, t, r);
        Vector3f s(life * ix.First(t, r.x), life * iy.First(t, r.y), life * iz.First(t, r.z));
        if (convert)
        {
            v = matrix.MultiplyVector3(v);
            s = matrix.MultiplyVector3(s);
        }
        buffer.position[i] += s;
        buffer.animatedVelocity[i] += v;
    }
}

void VelocityModule::CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& matrix,
    float duration) const
{
    const std::pair<float, float> ranges[3] = { x.GetIntegralRange(), y.GetIntegralRange(), z.GetIntegralRange() };
    // A world-space module's box goes through the inverse, so that applying matrix to it later
    // brings it back to world axes.
    RangeBox(ranges, duration, inWorldSpace, matrix, outMin, outMax);
}

// Changes velocity itself, so the effect lasts after the call. No mass enters: the value acts as
// an acceleration, and 3 over a dt of 0.02 adds 0.06.
void ForceModule::Update(const ParticleUpdateContext& context)
{
    ParticleBuffer& buffer = context.buffer;
    Matrix4x4f matrix;
    const bool convert = ModuleToSimulation(context.settings, context.state, inWorldSpace, matrix);
    for (size_t i = context.from; i < context.to; ++i)
    {
        const float t = buffer.GetNormalizedAge(i);
        Vector3f r;
        if (randomizePerFrame)
        {
            // Fresh numbers for each particle on each call make the force jitter and advance the
            // module's generator, which is why this method is not const.
            r.x = random.DrawFloat();
            r.y = random.DrawFloat();
            r.z = random.DrawFloat();
        }
        else
        {
            r = Random01PerAxis(buffer.randomSeed[i] + kForceRandomOffset);
        }
        Vector3f f = Evaluate3(x, y, z, t, r);
        if (convert)
            f = matrix.MultiplyVector3(f);
        buffer.velocity[i] += f * context.dt;
    }
}

// Adds the speed gained since birth to velocity, and the distance that speed led to, the double
// integral times the squared lifetime, to position. A constant 2 with lifetime 4 at t = 0.5 gives
// a speed of 4 * 1 = 4 and a distance of 16 * 0.25 = 4.
void ForceModule::UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
    ParticleBuffer& buffer) const
{
    Matrix4x4f matrix;
    const bool convert = ModuleToSimulation(settings, state, inWorldSpace, matrix);
    const bool fitted = AllFitted(x, y, z);
    const CurveIntegrals ix(x, fitted), iy(y, fitted), iz(z, fitted);
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float t = buffer.GetNormalizedAge(i);
        const float life = buffer.startLifetime[i];
        const Vector3f r = Random01PerAxis(buffer.randomSeed[i] + kForceRandomOffset);
        Vector3f w(life * ix.First(t, r.x), life * iy.First(t, r.y), life * iz.First(t, r.z));
        const float life2 = life * life;
        Vector3f s(life2 * ix.Second(t, r.x), life2 * iy.Second(t, r.y), life2 * iz.Second(t, r.z));
        if (convert)
        {
            w = matrix.MultiplyVector3(w);
            s = matrix.MultiplyVector3(s);
        }
        buffer.position[i] += s;
        buffer.velocity[i] += w;
    }
}

void ForceModule::CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& matrix,
    float duration) const
{
    const std::pair<float, float> ranges[3] = { x.GetDoubleIntegralRange(), y.GetDoubleIntegralRange(),
        z.GetDoubleIntegralRange() };
    // Distance under a force grows with the square of time, where the velocity module's grows with
    // time itself.
    RangeBox(ranges, duration * duration, inWorldSpace, matrix, outMin, outMax);
}

void ClampVelocityModule::Update(const ParticleUpdateContext& context) const
{
    ParticleBuffer& buffer = context.buffer;
    if (!separateAxis)
    {
        for (size_t i = context.from; i < context.to; ++i)
        {
            const Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
            const float speed = Magnitude(v);
            const float limit =
                magnitude.Evaluate(buffer.GetNormalizedAge(i), Random01(buffer.randomSeed[i] + kClampVelocityRandomOffset));
            // A particle almost at rest has no usable direction; zero avoids a division by nearly
            // nothing.
            const Vector3f direction = speed > kMinSpeed ? v / speed : Vector3f(0.0f, 0.0f, 0.0f);
            // Dampen is the share of the excess removed per call: speed 10, limit 4 and dampen 0.5
            // give 7, while dampen 1 drops to 4 at once.
            const float newSpeed = speed <= limit ? speed : (1.0f - dampen) * speed + dampen * limit;
            // The limit holds for the sum of both velocities but only this part is written, so the
            // animated part is taken off again.
            buffer.velocity[i] = direction * newSpeed - buffer.animatedVelocity[i];
        }
        return;
    }
    Matrix4x4f toSimulation, toModule;
    // Module to simulation (B) and back (A), rotation only.
    const bool convert = GetModuleSimulationMatrices(!context.settings.moveWithTransform, inWorldSpace,
        context.state.localToWorld, toSimulation, toModule);
    const MinMaxCurve* curves[3] = { &x, &y, &z };
    for (size_t i = context.from; i < context.to; ++i)
    {
        Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
        if (convert)
            v = toModule.MultiplyVector3(v);
        const float t = buffer.GetNormalizedAge(i);
        const Vector3f r = Random01PerAxis(buffer.randomSeed[i] + kClampVelocityRandomOffset);
        for (int axis = 0; axis < 3; ++axis)
        {
            const float limit = curves[axis]->Evaluate(t, r[axis]);
            const float size = std::fabs(v[axis]);
            // Sizes are compared without the sign, which is put back afterwards: -10 with limit 4
            // and dampen 0.5 becomes -7.
            if (size > limit)
                v[axis] = std::copysign(dampen * limit + (1.0f - dampen) * size, v[axis]);
        }
        // The animated velocity as stored, whatever the module's space.
        Vector3f w = v - buffer.animatedVelocity[i];
        if (convert)
            w = toSimulation.MultiplyVector3(w);
        buffer.velocity[i] = w;
    }
}
