#pragma once
// What listeners and sources share for their 3D refresh: vectors for the kit, the velocity of an object without
// a rigid body and the refresh mode, asked once and kept.

#include <cmath>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"

inline FMOD::Vector ToKitVector(const Vector3f& v)
{
    FMOD::Vector out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

// v divided by its length when that exceeds 1e-5, else zero.
inline Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0, 0, 0);
}

// (position - last) x the inverse delta time of the step being run; 1 when there is no time manager.
Vector3f AudioVelocityFromPositions(const Vector3f& position, const Vector3f& last);

// 1 refreshes in fixed steps, 2 per frame; asked of the object on first use and kept.
class VelocityUpdateMode
{
public:
    int Get(Nerra::GameObject* gameObject)
    {
        if (m_Mode == 0 && gameObject != nullptr)
            m_Mode = AudioManager::GetVelocityUpdateMode(*gameObject);
        return m_Mode;
    }
    bool RunsInFrame(Nerra::GameObject* gameObject) { return Get(gameObject) == 2; }
    bool RunsInFixedStep(Nerra::GameObject* gameObject) { return Get(gameObject) == 1; }

private:
    int m_Mode = 0;
};
