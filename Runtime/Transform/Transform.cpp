/*
 * Keeps local position, rotation and scale for each transform and derives world values by walking
 * the father links upwards. The notifying setters store a value and call SendTransformChanged,
 * which drops the cached world matrix, informs the game object and repeats this for the children;
 * GetLocalToWorldMatrixAndType later refills the caches from the nearest ancestor whose cache
 * still holds. A link has two ends, the father pointer and the father's child list, and code that
 * moves or repairs a transform must keep them in step. Path lookup and the callbacks given to the
 * object model use the same links.
 */
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/BaseClasses/TransformHierarchy.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Utilities/Log.h"

using Nerra::GameObject;

namespace
{
    constexpr float kScaleEpsilon = 1e-4f;
    constexpr float kInverseScaleEpsilon = 1e-5f;
    constexpr int kMaxCachedStack = 31;
    constexpr float kDegToRad = 0.017453294f;
    constexpr float kRadToDeg = 57.295776f;

    RectTransformReparentHooks s_RectHooks;

    // Turns ORed scale bits into the type of the whole chain. An OR cannot tell one mirrored level
    // from two, so when the negative bit is present the chain is walked again and the bit taken by
    // parity: two negative levels cancel, three leave it set. Without the bit no walk is needed.
    uint32_t ResolveType(uint32_t accumulated, const Transform& transform)
    {
        if (accumulated & NegativeScale)
        {
            accumulated &= ~uint32_t(NegativeScale);
            uint32_t negative = 0;
            for (const Transform* t = &transform; t != nullptr; t = t->GetParent())
            {
                const uint32_t type = t->GetTransformType();
                negative ^= type & NegativeScale;
                accumulated |= type & ~uint32_t(NegativeScale);
            }
            accumulated |= negative;
        }
        if (accumulated & NonUniformScale)
            accumulated &= ~uint32_t(UniformScale);
        return accumulated;
    }

    // Combines a type into a chain type: scale bits ORed, the negative bit by parity.
    uint32_t CombineType(uint32_t chain, uint32_t type)
    {
        return ((chain | type) & ~uint32_t(NegativeScale)) | ((chain ^ type) & NegativeScale);
    }

    // Applied once after the last CombineType: a single non-uniform level makes the whole chain
    // non-uniform, whatever uniform levels it also holds.
    uint32_t FinishCombinedType(uint32_t type)
    {
        if (type & NonUniformScale)
            type &= ~uint32_t(UniformScale);
        return type;
    }

    Matrix3x3f RotationMatrix(const Quaternionf& q)
    {
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        return m;
    }

    // An axis scaled to almost nothing cannot be undone, so it answers 0 instead of a huge or
    // infinite factor, and inverse transforms flatten that axis. 0.5 gives 2, 0.000001 gives 0.
    float SafeInverse(float s)
    {
        return std::fabs(s) > kInverseScaleEpsilon ? 1.0f / s : 0.0f;
    }

    // Infinity and NaN are the floats whose exponent bits are all ones. 1.0f has the pattern
    // 0x3F800000 and passes; infinity has 0x7F800000 and fails.
    bool IsFinite(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return (bits & 0x7F800000u) != 0x7F800000u;
    }

    // Depth of the Find calls in progress, shared by all transforms. FindNestingScope lowers it
    // again on every return path, and Find gives up once it exceeds 2000.
    int s_FindNesting = 0;

    struct FindNestingScope
    {
        FindNestingScope() { ++s_FindNesting; }
        ~FindNestingScope() { --s_FindNesting; }
    };

    // The transform a father link names, without loading anything.
    Transform* LoadedFather(Transform& transform)
    {
        LazyPPtr<Transform>& father = transform.GetParentPtrInternal();
        if (father.IsResolved())
            return father.Get();
        // An unresolved link is looked up by instance id among the loaded objects, and the class
        // id is checked before the cast. An id that names nothing loaded counts as no father.
        Object* object = Object::FindLoadedObject(father.GetInstanceID());
        return object != nullptr && object->GetClassID() == ClassID::Transform ? static_cast<Transform*>(object)
                                                                               : nullptr;
    }
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Transform, "Transform")

void SetRectTransformReparentHooks(const RectTransformReparentHooks& hooks)
{
    s_RectHooks = hooks;
}

Transform::Transform(MemoryLabel label)
    : Nerra::Component(label), m_LocalRotation(Quaternionf::identity()), m_LocalPosition(0.0f, 0.0f, 0.0f),
      m_LocalScale(0.0f, 0.0f, 0.0f), m_CachedTransformType(0), m_CachedMatrixValid(false), m_HasChanged(false),
      m_TransformType(0), m_HasChangeListeners(0), m_Children(kMemDynamicArray)
{
    m_CachedLocalToWorld.SetIdentity();
    // The object model walks the hierarchy through these once there is a transform (on any thread).
    static std::once_flag s_HierarchyCallsInstalled;
    std::call_once(s_HierarchyCallsInstalled, &Transform::InstallHierarchyCalls);
}

Transform::~Transform() = default;

void Transform::RegisterClass()
{
    // Transform names Component as its base, so that record is made first, unless it is there
    // already.
    if (Object::FindClassRecord(ClassID::Component) == nullptr)
        Object::RegisterClass(ClassID::Component, ClassID::EditorExtension, "Component", int(sizeof(Nerra::Component)),
            &ProduceObjectOfClass<Nerra::Component>, false);
    Object::RegisterClass(ClassID::Transform, ClassID::Component, "Transform", int(sizeof(Transform)),
        &ProduceObjectOfClass<Transform>, false);
}

void Transform::Reset()
{
    Nerra::Component::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecalculateTransformType();
    // Without a game object SendTransformChanged is not called below, so this transform's own
    // cache and change flag are updated here.
    m_CachedMatrixValid = false;
    m_HasChanged = true;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale |
                             kTransformChangeHierarchy);
}

// Classifies the local scale, and must run after the scale changes: GetLocalMatrix and the inverse
// transforms skip the scale altogether when the type says NoScale. (1, 1, 1) is NoScale, (2, 2, 2)
// UniformScale and (1, 2, 1) NonUniformScale. A uniform negative scale is filed as non-uniform
// plus negative, so UniformScale alone never stands for a mirrored transform.
void Transform::RecalculateTransformType()
{
    const float x = m_LocalScale.x, y = m_LocalScale.y, z = m_LocalScale.z;
    // For unequal axes the sign of the product decides, because two mirrored axes amount to a half
    // turn: (-1, 2, 1) is negative, (-1, -2, 1) is not.
    if (std::fabs(x - y) < kScaleEpsilon && std::fabs(y - z) < kScaleEpsilon)
    {
        if (std::fabs(x - 1.0f) < kScaleEpsilon)
            m_TransformType = NoScale;
        else
            m_TransformType = x >= 0.0f ? UniformScale : (NonUniformScale | NegativeScale);
    }
    else
        m_TransformType = (x * y) * z < 0.0f ? (NonUniformScale | NegativeScale) : NonUniformScale;
}

uint32_t Transform::GetSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->AnyComponentHandles(Messages::kOnTransformChanged)
        ? Nerra::kTransformChangedListener
        : 0;
}

// Keeps the listener bit in the transform, so that SendTransformChanged, which visits whole
// subtrees, tests one field instead of asking each game object.
void Transform::SupportedMessagesChanged(uint32_t mask)
{
    m_HasChangeListeners = uint8_t(mask & Nerra::kTransformChangedListener);
}

// Hierarchy.

bool Transform::SetParent(Transform* newParent, int options)
{
    // The refusals all come before the first change, so a false answer leaves the father link and
    // both child lists as they were. Only the refusal during activation reports an error.
    GameObject* own = GetGameObjectPtr();
    GameObject* newParentObject = newParent ? newParent->GetGameObjectPtr() : nullptr;
    if ((own && own->IsDestroying()) || (newParentObject && newParentObject->IsDestroying()))
        return false;

    Transform* oldParent = GetParent();
    GameObject* oldParentObject = oldParent ? oldParent->GetGameObjectPtr() : nullptr;
    if ((oldParentObject && oldParentObject->IsActivating()) || (newParentObject && newParentObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.",
            GetInstanceID());
        return false;
    }

    // Climbing from the new parent meets this transform when the new parent is this one or lies
    // below it. Linking then would close a loop that upward walks such as GetPosition never leave.
    // A null newParent, which makes this a root, skips the check.
    for (Transform* t = newParent; t != nullptr; t = t->GetParent())
    {
        if (t == this)
            return false;
    }

    // The world pose is read while the old links still stand; after the relink the same calls
    // would answer for the new parent's chain.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    Nerra::Component* rectTransform = own ? own->GetComponentExact(ClassID::RectTransform) : nullptr;
    Vector3f rectPosition(0.0f, 0.0f, 0.0f);
    float rectState[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    // The hooks bracket the move: what is recorded here under the old parent goes back through
    // restoreState once the world pose is set. Either hook may be absent.
    if (rectTransform != nullptr && s_RectHooks.recordState != nullptr)
        s_RectHooks.recordState(*rectTransform, rectPosition, rectState);

    // RemoveFromParentList finds the old list through m_Father, so it has to run before that link
    // is overwritten.
    RemoveFromParentList();
    if (newParent != nullptr)
        newParent->m_Children.push_back(LazyPPtr<Transform>(this));
    m_Father = newParent;

    if (!(options & kSkipNotification))
    {
        if (options & kKeepWorldPose)
        {
            // The scale comes last because SetWorldRotationAndScale solves it against the local
            // rotation, which must already be the new one.
            SetRotation(worldRotation);
            SetPosition(worldPosition);
            SetWorldRotationAndScale(worldRotationAndScale);
            if (rectTransform != nullptr && s_RectHooks.restoreState != nullptr)
                s_RectHooks.restoreState(*rectTransform, rectPosition, rectState);
            // The three setters above have announced their own changes, so only the hierarchy bit
            // is left to send.
            SendTransformChanged(kTransformChangeHierarchy);
        }
        else
            SendTransformChanged(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale |
                                 kTransformChangeHierarchy);
    }
    // With kSkipNotification nothing has yet dropped the caches of this subtree, whose matrices
    // were built on the old parent.
    MarkHierarchyChanged();
    return true;
}

Transform* Transform::GetRoot()
{
    Transform* t = this;
    while (Transform* parent = t->GetParent())
        t = parent;
    return t;
}

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
    {
        if (t == &other)
            return true;
    }
    return false;
}

int Transform::GetParentDepth() const
{
    int depth = 0;
    for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent())
        ++depth;
    return depth;
}

// Edits the parent's list only. m_Father still names the parent afterwards, so the caller has to
// replace it, as SetParent and the detachFromParent callback do.
void Transform::RemoveFromParentList()
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    TransformComList& list = parent->m_Children;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].Get() == this)
        {
            list.erase(list.begin() + i);
            return;
        }
    }
}

// A root answers 0. If the parent does not list this transform, the answer is the list's size, an
// index no child has; the sibling setters test for it before they erase.
int Transform::GetSiblingIndex() const
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return 0;
    const TransformComList& list = parent->m_Children;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].Get() == this)
            return int(i);
    }
    return int(list.size());
}

void Transform::SetAsLastSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr || parent->m_Children.size() < 2)
        return;
    const int index = GetSiblingIndex();
    TransformComList& list = parent->m_Children;
    if (index >= int(list.size()) - 1)
        return;
    list.erase(list.begin() + index);
    list.push_back(LazyPPtr<Transform>(this));
    SendTransformChanged(kTransformChangeHierarchy);
}

void Transform::SetAsFirstSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr || parent->m_Children.size() < 2)
        return;
    const int index = GetSiblingIndex();
    TransformComList& list = parent->m_Children;
    if (index == 0 || index >= int(list.size()))
        return;
    list.erase(list.begin() + index);
    list.insert(list.begin(), LazyPPtr<Transform>(this));
    SendTransformChanged(kTransformChangeHierarchy);
}

void Transform::SetSiblingIndex(int index)
{
    // Out-of-range indices are clamped: 0 and below mean first, the last index and beyond mean
    // last.
    if (index <= 0)
    {
        SetAsFirstSibling();
        return;
    }
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    TransformComList& list = parent->m_Children;
    if (index >= int(list.size()) - 1)
    {
        SetAsLastSibling();
        return;
    }
    const int current = GetSiblingIndex();
    if (current >= int(list.size()))
        return;
    // Erasing first shortens the list, so index is also the final position. With A, B, C, D,
    // moving A to 2 leaves B, C, D and inserts A before D, giving B, C, A, D.
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, LazyPPtr<Transform>(this));
    SendTransformChanged(kTransformChangeHierarchy);
}

// Delivers to this object first and then depth first through the children. The list size is read
// again at each step, so the loop stays within bounds if a receiver removes children.
void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessage(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (Transform* child = m_Children[i].Get())
            child->SendMessageToHierarchy(message, data);
    }
}

// Local values.

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kTransformChangePosition);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    // Normalised on entry, since GetRotation and the other walks multiply rotations up the chain
    // without normalising the product.
    m_LocalRotation = NormalizeSafe(rotation);
    SendTransformChanged(kTransformChangeRotation);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(EulerToQuaternion(degrees * kDegToRad));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * kRadToDeg;
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    // The type has to match the new scale before the notification, because a listener may ask for
    // the matrix at once.
    RecalculateTransformType();
    SendTransformChanged(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
}

// World values.

Vector3f Transform::GetPosition() const
{
    // Carries the point outward one ancestor at a time: scale, rotate, then add that ancestor's
    // position. Under an unrotated parent at (10, 0, 0) with scale 2, a local (1, 0, 0) becomes
    // (2, 0, 0) and then (12, 0, 0).
    Vector3f p = m_LocalPosition;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
    return p;
}

// Ancestors multiply on the left, so the root's rotation is applied last. Scale plays no part, and
// a mirrored ancestor does not change the result.
Quaternionf Transform::GetRotation() const
{
    Quaternionf r = m_LocalRotation;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
        r = a->m_LocalRotation * r;
    return r;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf r = m_LocalRotation;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
        r = a->m_LocalRotation * r;
    }
    position = p;
    rotation = r;
}

// Gathers all three in one climb. CombineType tracks the negative bit by parity on the way, so the
// second walk of ResolveType is not needed.
TransformType Transform::GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f p = m_LocalPosition;
    Quaternionf r = m_LocalRotation;
    uint32_t type = m_TransformType;
    for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    {
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
        r = a->m_LocalRotation * r;
        type = CombineType(type, a->m_TransformType);
    }
    position = p;
    rotation = r;
    return TransformType(FinishCombinedType(type));
}

// Multiplies rotation times scale for each level, with the root leftmost. The result may hold
// skew, which arises when a rotated child sits under a non-uniformly scaled parent.
Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    Matrix3x3f m = RotationMatrix(m_LocalRotation) * scale;
    if (const Transform* parent = GetParent())
        m = parent->GetWorldRotationAndScale() * m;
    return m;
}

// Takes the world rotation back out of the rotation and scale matrix. Without skew a diagonal
// matrix remains; with skew there are off-diagonal terms as well, which GetLossyScale drops.
Matrix3x3f Transform::GetWorldScale() const
{
    return RotationMatrix(Conjugate(GetRotation())) * GetWorldRotationAndScale();
}

Vector3f Transform::GetLossyScale() const
{
    const Matrix3x3f m = GetWorldScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

// The argument is a world position, brought into the parent's space here. Cached matrices and the
// change flag stay untouched; SetPosition deals with them through SendTransformChanged.
void Transform::SetLocalPositionWithoutNotification(const Vector3f& position)
{
    const Transform* parent = GetParent();
    m_LocalPosition = parent ? parent->InverseTransformPoint(position) : position;
}

// Takes the parent's world rotation off the left side. The conjugate serves as the inverse, which
// holds only for unit quaternions.
void Transform::SetLocalRotationFromWorld(const Quaternionf& rotation, bool normalize)
{
    const Transform* parent = GetParent();
    const Quaternionf local = parent ? Conjugate(parent->GetRotation()) * rotation : rotation;
    m_LocalRotation = normalize ? NormalizeSafe(local) : local;
}

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPositionWithoutNotification(position);
    SendTransformChanged(kTransformChangePosition);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    SetLocalRotationFromWorld(rotation, true);
    SendTransformChanged(kTransformChangeRotation);
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    SetLocalRotationFromWorld(rotation, false);
    SendTransformChanged(kTransformChangeRotation);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetLocalPositionWithoutNotification(position);
    SetLocalRotationFromWorld(rotation, true);
    // Sent once after both values are stored, so listeners see the finished pose and the subtree
    // is walked a single time.
    SendTransformChanged(kTransformChangePosition | kTransformChangeRotation);
}

// Like the other silent setters, it leaves the cached matrices valid: GetLocalToWorldMatrixAndType
// keeps answering from a filled cache until SendTransformChanged or MarkHierarchyChanged drops it.
void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    SetLocalPositionWithoutNotification(position);
    SetLocalRotationFromWorld(rotation, true);
}

void Transform::SetPositionSilently(const Vector3f& position)
{
    SetLocalPositionWithoutNotification(position);
}

void Transform::SetRotationSilently(const Quaternionf& rotation)
{
    SetLocalRotationFromWorld(rotation, false);
}

// Solves for the local scale and leaves the rotation alone. With the local scale at 1, the world
// matrix holds everything except that scale, so its inverse times m yields the scale on the
// diagonal. Under a parent scaled by 2, a wanted world scale of 6 gives 3. Skew in m ends up off
// the diagonal and is lost.
void Transform::SetWorldRotationAndScale(const Matrix3x3f& m)
{
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverse = GetWorldRotationAndScale();
    // An ancestor with a zero scale axis leaves no inverse; the zero matrix then makes the local
    // scale 0.
    if (!inverse.Invert())
        inverse.SetZero();
    const Matrix3x3f t = inverse * m;
    m_LocalScale = Vector3f(t.Get(0, 0), t.Get(1, 1), t.Get(2, 2));
    RecalculateTransformType();
    SendTransformChanged(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
}

// Starts at the transform itself, so its own scale and rotation apply to the point. A null
// transform returns the point unchanged.
Vector3f Transform::TransformPoint(const Transform* transform, const Vector3f& point)
{
    Vector3f p = point;
    for (const Transform* a = transform; a != nullptr; a = a->GetParent())
        p = RotateVectorByQuat(a->m_LocalRotation, Scale(a->m_LocalScale, p)) + a->m_LocalPosition;
    return p;
}

// The recursion reaches the root first, so a world point is brought down level by level, each one
// undoing position, rotation and scale in the reverse order of TransformPoint. With a parent at
// (10, 0, 0) and scale 2, (12, 0, 0) becomes (2, 0, 0) and then (1, 0, 0). An axis with a scale
// near zero gives 0.
Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    if (const Transform* parent = GetParent())
        p = parent->InverseTransformPoint(p);
    Vector3f v = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_TransformType != NoScale)
        v = Vector3f(v.x * SafeInverse(m_LocalScale.x), v.y * SafeInverse(m_LocalScale.y),
            v.z * SafeInverse(m_LocalScale.z));
    return v;
}

// Position and scale are left out, so with unit rotations the direction keeps its length.
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

// Shifts the world position by the gap between the target and the place where localPoint lies now.
// With the point at (3, 0, 0), the target at (5, 0, 0) and the position at (1, 0, 0), the answer
// is (3, 0, 0).
Vector3f Transform::GetPositionForPointOnto(const Vector3f& target, const Vector3f& localPoint) const
{
    return target - TransformPoint(this, localPoint) + GetPosition();
}

void Transform::MovePointOnto(const Vector3f& target, const Vector3f& localPoint)
{
    SetPosition(GetPositionForPointOnto(target, localPoint));
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle)
{
    // An axis this short has no dependable direction to normalise. The limit is on the squared
    // length, so axes up to about 0.003 long are ignored.
    if (SqrMagnitude(localAxis) <= 1e-5f)
        return;
    const Quaternionf q = AxisAngleToQuaternion(Normalize(localAxis), angle);
    // Multiplying on the left applies the turn after the existing local rotation, so the axis is
    // read in the parent's frame. The division by the magnitude keeps rounding errors from
    // building up over repeated turns.
    const Quaternionf r = q * m_LocalRotation;
    m_LocalRotation = r / Magnitude(r);
    SendTransformChanged(kTransformChangeRotation);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    const Vector3f d = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(d) <= 1e-5f)
        return;
    const Quaternionf q = AxisAngleToQuaternion(Normalize(d), angle);
    // Multiplying on the right reads the axis in this transform's own frame, which is why the
    // world axis was first taken through InverseTransformDirection.
    const Quaternionf r = m_LocalRotation * q;
    m_LocalRotation = r / Magnitude(r);
    SendTransformChanged(kTransformChangeRotation);
}

// Change notification.

void Transform::SendTransformChanged(uint32_t mask)
{
    // Dropped before the message goes out, so a listener that asks this transform for its matrix
    // gets one built from the new values.
    m_CachedMatrixValid = false;
    m_HasChanged = true;
    if (m_HasChangeListeners || (mask & kTransformChangeHierarchy))
    {
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            if (m_HasChangeListeners)
            {
                MessageData data(MessageIdentifier::kIntParameter, intptr_t(mask));
                gameObject->SendMessage(Messages::kOnTransformChanged, data);
            }
            if (mask & kTransformChangeHierarchy)
                gameObject->RefreshActivationAfterReparent();
        }
    }
    // The whole subtree is visited, since each world matrix below builds on this one. The position
    // bit is added because turning or scaling a parent moves its children in world space while
    // their local values stay the same.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (Transform* child = m_Children[i].Get())
            child->SendTransformChanged(mask | kTransformChangePosition);
    }
}

// The quiet counterpart of SendTransformChanged: it drops the caches of the whole subtree but
// sends no message and leaves activation alone.
void Transform::MarkHierarchyChanged()
{
    m_CachedMatrixValid = false;
    m_HasChanged = true;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (Transform* child = m_Children[i].Get())
            child->MarkHierarchyChanged();
    }
}

// Matrices.

TransformType Transform::GetLocalMatrix(Matrix4x4f& out) const
{
    if (m_TransformType != NoScale)
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        out.SetTR(m_LocalPosition, m_LocalRotation);
    return TransformType(m_TransformType);
}

// Fills this one cache without a stack, multiplying local matrices on the left until it meets an
// ancestor with a valid cache or passes the root. The ancestors passed on the way are not cached.
// It returns the raw ORed bits, so that the caller can go on accumulating; only the cached type is
// resolved.
uint32_t Transform::ComputeAndCacheByWalk() const
{
    Matrix4x4f m;
    GetLocalMatrix(m);
    uint32_t type = m_TransformType;
    for (const Transform* p = GetParent(); p != nullptr; p = p->GetParent())
    {
        if (p->m_CachedMatrixValid)
        {
            // m is both the right operand and the destination, so Matrix4x4Multiply has to allow
            // that overlap.
            Matrix4x4Multiply(p->m_CachedLocalToWorld.m_Data, m.m_Data, m.m_Data);
            type |= p->m_CachedTransformType;
            break;
        }
        Matrix4x4f local;
        p->GetLocalMatrix(local);
        Matrix4x4Multiply(local.m_Data, m.m_Data, m.m_Data);
        type |= p->m_TransformType;
    }
    m_CachedLocalToWorld = m;
    m_CachedTransformType = uint8_t(ResolveType(type, *this));
    m_CachedMatrixValid = true;
    return type;
}

TransformType Transform::GetLocalToWorldMatrixAndType(Matrix4x4f& out) const
{
    // Works in two passes. The climb stacks stale transforms up to the nearest valid cache; the
    // way back down multiplies each parent's finished matrix by the child's local one and caches
    // every level. Though const, the call writes the caches of this transform and its stale
    // ancestors, so it is not a mere read where threads share a hierarchy.
    if (!m_CachedMatrixValid)
    {
        const Transform* stack[kMaxCachedStack];
        int count = 0;
        const Transform* base = nullptr;
        uint32_t accumulated = 0;
        for (const Transform* t = this; t != nullptr; t = t->GetParent())
        {
            if (t->m_CachedMatrixValid)
            {
                base = t;
                break;
            }
            // Once 31 stale levels are stacked, the next one up is computed by its own walk and
            // becomes the base. In a chain of 40 stale transforms, 31 are stacked and the walk
            // covers the remaining 9.
            if (count == kMaxCachedStack)
            {
                accumulated = t->ComputeAndCacheByWalk();
                base = t;
                break;
            }
            stack[count++] = t;
        }
        while (count > 0)
        {
            const Transform* n = stack[--count];
            Matrix4x4f local;
            n->GetLocalMatrix(local);
            // Only a root popped first, with no valid cache above it, has no base: its local
            // matrix is already its world matrix.
            if (base == nullptr)
            {
                n->m_CachedLocalToWorld = local;
                accumulated |= n->m_TransformType;
            }
            else
            {
                Matrix4x4Multiply(base->m_CachedLocalToWorld.m_Data, local.m_Data, n->m_CachedLocalToWorld.m_Data);
                accumulated |= n->m_TransformType | base->m_CachedTransformType;
            }
            // Resolved anew for each level, because a mirrored child of a mirrored parent is no
            // longer mirrored, while accumulated keeps the raw negative bit.
            n->m_CachedTransformType = uint8_t(ResolveType(accumulated, *n));
            n->m_CachedMatrixValid = true;
            base = n;
        }
    }
    CopyMatrix(m_CachedLocalToWorld.m_Data, out.m_Data);
    return TransformType(m_CachedTransformType);
}

void Transform::GetWorldToLocalMatrix(Matrix4x4f& out) const
{
    // Composed from the inverse of each part instead of inverting the world matrix, so a flattened
    // axis yields zeros through SafeInverse. The parent's matrix stands on the right because a
    // world point must pass through it first.
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_TransformType != NoScale)
    {
        Matrix4x4f s;
        s.SetScale(Vector3f(SafeInverse(m_LocalScale.x), SafeInverse(m_LocalScale.y), SafeInverse(m_LocalScale.z)));
        m = s * m;
    }
    if (const Transform* parent = GetParent())
    {
        Matrix4x4f parentMatrix;
        parent->GetWorldToLocalMatrix(parentMatrix);
        m = m * parentMatrix;
    }
    out = m;
}

// Only the axes lose their scale; the position still includes the ancestors' scales, which
// GetPositionAndRotation applies.
void Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTR(position, rotation);
}

void Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTRInverse(position, rotation);
}

TransformType Transform::GetLocalToWorldMatrixNoNonUniformScale(Matrix4x4f& matrix, Matrix4x4f& scale,
    float& uniformScale) const
{
    // Without non-uniform levels, matrix keeps the full transform, scale is the identity and
    // uniformScale is the product of the x scales, so levels of 2 and 3 give 6. Otherwise matrix
    // is reduced to rotation and position, scale takes the rest so that matrix * scale restores
    // the full transform, and uniformScale is 1.
    uniformScale = m_LocalScale.x;
    GetLocalMatrix(matrix);
    uint32_t type = m_TransformType;
    for (const Transform* p = GetParent(); p != nullptr; p = p->GetParent())
    {
        Matrix4x4f local;
        p->GetLocalMatrix(local);
        Matrix4x4Multiply(local.m_Data, matrix.m_Data, matrix.m_Data);
        uniformScale *= p->m_LocalScale.x;
        type = CombineType(type, p->m_TransformType);
    }
    type = FinishCombinedType(type);
    if (type & NonUniformScale)
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        scale = inverse * matrix;
        // Both matrices place the origin at the same point, so these translation elements hold
        // nothing but rounding error.
        scale[12] = scale[13] = scale[14] = 0.0f;
        matrix.SetTR(position, rotation);
        uniformScale = 1.0f;
    }
    else
        scale.SetIdentity();
    return TransformType(type);
}

TransformType Transform::GetWorldScaleMatrix(Matrix4x4f& out) const
{
    Matrix4x4f world;
    const TransformType type = GetLocalToWorldMatrixAndType(world);
    // A mirrored scale also carries NonUniformScale, so these two bits cover it. A chain with
    // neither bit gets an exact identity.
    if (type & (UniformScale | NonUniformScale))
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        out = inverse * world;
        out[12] = out[13] = out[14] = 0.0f;
    }
    else
        out.SetIdentity();
    return type;
}

// Loading.

void Transform::AwakeAfterLoad(int awakeMode)
{
    Nerra::Component::AwakeAfterLoad(awakeMode);
    // Done in every mode, since the local values may have been replaced without a setter having
    // dropped the caches.
    MarkHierarchyChanged();
    // When bit 0 of awakeMode is set, the scale type is not recomputed here and no change message
    // is sent.
    if ((awakeMode & 1) == 0)
    {
        RecalculateTransformType();
        SendTransformChanged(kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
    }
}

bool Transform::BreakParentCycle()
{
    // Walk up through loaded transforms only; Floyd's two pointers bound the walk even when the loop
    // does not pass through this transform.
    Transform* slow = this;
    Transform* fast = this;
    while (true)
    {
        // fast is compared after each single step, so it cannot jump over this transform. If this
        // one's father is A, A's is B and B's is A again, slow and fast meet at B in the second
        // round, and the loop is left to A and B.
        fast = LoadedFather(*fast);
        if (fast == nullptr)
            return false;
        if (fast == this)
            break;
        fast = LoadedFather(*fast);
        if (fast == nullptr)
            return false;
        if (fast == this)
            break;
        slow = LoadedFather(*slow);
        if (slow == fast)
        {
            // A loop above this transform: its own members break it.
            return false;
        }
    }
    ErrorStringObject("CheckConsistency: Transform parent chain loops back to this transform; made it a root",
        GetInstanceID());
    // Compares instance ids, so the other children need not be resolved, and scans to the end so
    // that duplicate entries go too. It has to happen before m_Father is cleared, which is the way
    // to this list.
    if (Transform* father = LoadedFather(*this))
    {
        TransformComList& list = father->m_Children;
        for (size_t i = 0; i < list.size();)
        {
            if (list[i].GetInstanceID() == GetInstanceID())
                list.erase(list.begin() + i);
            else
                ++i;
        }
    }
    m_Father = nullptr;
    return true;
}

// Where the two ends of a link disagree, the father pointer wins: this transform adds itself to a
// father that does not list it, and drops listed children that name another father.
void Transform::CheckConsistency()
{
    // Before the component check, whose reattachment walks up the parents.
    BreakParentCycle();
    Nerra::Component::CheckConsistency();

    float* values[10] = { &m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
        &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x, &m_LocalScale.y,
        &m_LocalScale.z };
    // Bad values are zeroed before the rotation is normalised, since a single NaN would spread
    // through the magnitude to all four components.
    for (float* value : values)
    {
        if (!IsFinite(*value))
            *value = 0.0f;
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);

    if (Transform* father = m_Father.Get())
    {
        bool listed = false;
        for (size_t i = 0; i < father->m_Children.size() && !listed; ++i)
            listed = father->m_Children[i].Get() == this;
        if (!listed)
            father->m_Children.push_back(LazyPPtr<Transform>(this));
    }

    // i moves on only past a child that is kept; after an erase the next child has slid into the
    // same slot.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father.Get() != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removed = false;
        // Searches only behind the first occurrence, so that one keeps its place: A, B, A becomes
        // A, B.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j].Get() == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
            else
                ++j;
        }
        if (removed)
            ErrorStringObject(
                "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                child->GetInstanceID());
        ++i;
    }
}

// Path lookup.

Transform* Transform::Find(const char* path)
{
    // Handles one path segment and hands the rest to the matching child, so the recursion is as
    // deep as the path is long.
    FindNestingScope scope;
    if (s_FindNesting > 2000)
        return nullptr;
    // The end of a path with a trailing slash also arrives here: "Arm/" finds Arm itself.
    if (path[0] == '\0')
        return this;

    const char* slash = std::strchr(path, '/');
    const size_t segmentLength = slash ? size_t(slash - path) : std::strlen(path);

    // Two dots step up only as a whole segment; a name such as "..x" falls through to the
    // comparison with the children. Stepping above a root gives null.
    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '\0')
            return GetParent();
        if (path[2] == '/')
        {
            Transform* parent = GetParent();
            return parent ? parent->Find(path + 3) : nullptr;
        }
    }
    // A leading slash leaves this transform out of it: the search starts again from the active
    // game objects.
    if (path[0] == '/')
        return FindGameObjectByPath(path);

    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
            continue;
        const char* name = child->GetName();
        // The length is compared as well, so that "Arm" does not match the beginning of
        // "Armature".
        if (std::strlen(name) != segmentLength || std::strncmp(name, path, segmentLength) != 0)
            continue;
        if (slash == nullptr)
            return child;
        // A failed branch does not end the search: later siblings of the same name are still
        // tried.
        if (Transform* found = child->Find(slash + 1))
            return found;
    }
    return nullptr;
}

// The object's whole name has to match the start of the path and be followed by a slash or the
// end, so a name that itself contains slashes can match. Only absolute paths insist on a root; a
// relative one may begin at any object it is given. Inactive results are turned down.
Transform* FindInRootGameObject(const char* path, GameObject& gameObject, bool isAbsolute)
{
    const char* name = gameObject.GetName();
    const size_t length = std::strlen(name);
    if (std::strncmp(path, name, length) != 0 || (path[length] != '/' && path[length] != '\0'))
        return nullptr;
    Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr || (isAbsolute && transform->GetParent() != nullptr))
        return nullptr;
    if (path[length] == '\0')
        return gameObject.IsActive() ? transform : nullptr;
    Transform* found = transform->Find(path + length + 1);
    if (found == nullptr)
        return nullptr;
    GameObject* foundObject = found->GetGameObjectPtr();
    return foundObject != nullptr && foundObject->IsActive() ? found : nullptr;
}

Transform* FindGameObjectByPath(const char* path)
{
    const bool isAbsolute = path[0] == '/';
    if (isAbsolute)
        ++path;
    // Both an empty path and a lone slash end here, as neither names an object.
    if (path[0] == '\0')
        return nullptr;
    Nerra::ActiveGameObjectLists& lists = GameObject::GetActiveGameObjectLists();
    // The tagged list is searched before the untagged one and the first match wins. Each head is
    // only a marker in a circular list, so a pass ends when it comes round to head again.
    for (Nerra::GameObjectListNode* head : { &lists.tagged, &lists.untagged })
    {
        for (Nerra::GameObjectListNode* node = head->next; node != head; node = node->next)
        {
            if (Transform* found = FindInRootGameObject(path, *node->owner, isAbsolute))
                return found;
        }
    }
    return nullptr;
}

// The object model's view of the hierarchy.

Transform* Nerra::GameObject::GetTransformPtr() const
{
    return static_cast<Transform*>(GetComponentExact(ClassID::Transform));
}

// Gives the object model plain functions with which it can walk and change the hierarchy while
// knowing only Component. Each one casts without a check, so it must be handed a Transform.
void Transform::InstallHierarchyCalls()
{
    TransformHierarchyCalls calls;
    calls.parent = [](Nerra::Component& transform) -> Nerra::Component* {
        return static_cast<Transform&>(transform).GetParent();
    };
    calls.childCount = [](Nerra::Component& transform) { return static_cast<Transform&>(transform).GetChildrenCount(); };
    calls.child = [](Nerra::Component& transform, int index) -> Nerra::Component* {
        return static_cast<Transform&>(transform).GetChild(index);
    };
    // Cuts both ends of the link with no notification, and keeps the local values as they are. The
    // list entry goes first, because it is found through the father pointer.
    calls.detachFromParent = [](Nerra::Component& transform) {
        Transform& self = static_cast<Transform&>(transform);
        self.RemoveFromParentList();
        self.GetParentPtrInternal() = nullptr;
    };
    // Goes through SetParent, so its refusals apply here too, for instance while the old parent is
    // activating.
    calls.unparentKeepingWorldPose = [](Nerra::Component& transform) {
        static_cast<Transform&>(transform).SetParent(nullptr, Transform::kKeepWorldPose);
    };
    calls.breakParentCycle = [](Nerra::Component& transform) {
        return static_cast<Transform&>(transform).BreakParentCycle();
    };
    SetTransformHierarchyCalls(calls);
}
