/*
 * Chooses the matrices between a module's space and the simulation space: identity when both are
 * the same, otherwise localToWorld one way and its affine inverse the other.
 */
#include "Runtime/ParticleSystem/ParticleRandom.h"

bool GetModuleToSimulationMatrix(bool systemInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld, Matrix4x4f& out)
{
    if (systemInWorld == moduleInWorld)
    {
        // Written even though the answer is false, so a caller can apply the matrix without
        // checking.
        out.SetIdentity();
        return false;
    }
    if (systemInWorld)
        out = localToWorld;
    else
        localToWorld.InvertAffine(out);
    return true;
}

bool GetModuleSimulationMatrices(bool systemInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld,
    Matrix4x4f& toSimulation, Matrix4x4f& toModule)
{
    if (systemInWorld == moduleInWorld)
    {
        toSimulation.SetIdentity();
        toModule.SetIdentity();
        return false;
    }
    if (systemInWorld)
    {
        toSimulation = localToWorld;
        localToWorld.InvertAffine(toModule);
    }
    else
    {
        localToWorld.InvertAffine(toSimulation);
        toModule = localToWorld;
    }
    return true;
}
