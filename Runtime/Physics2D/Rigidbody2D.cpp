#include "Runtime/Physics2D/Rigidbody2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "box2d/b2_body.h"

Vector3f Rigidbody2D::GetPosition() const
{
    Vector3f position = GetGameObject().GetTransformPtr()->GetPosition();
    if (m_Body != nullptr)
    {
        position.x = m_Body->GetPosition().x;
        position.y = m_Body->GetPosition().y;
    }
    return position;
}

Quaternionf Rigidbody2D::GetRotation() const
{
    if (m_Body != nullptr)
        return AxisAngleToQuaternion(Vector3f(0, 0, 1), m_Body->GetAngle());
    return GetGameObject().GetTransformPtr()->GetRotation();
}
