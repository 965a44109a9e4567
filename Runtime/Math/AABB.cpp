#include "Runtime/Math/AABB.h"

#include <cmath>

float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float outside = std::fabs(point[i] - box.m_Center[i]) - box.m_Extent[i];
        if (outside > 0.0f)
            sum += outside * outside;
    }
    return sum;
}
