// Particle collisions: the frame's planes, the pass that finds a plane per particle (the plane list, or the
// world's colliders through batched ray casts and the cache of planes by cell), the response on a hit, and the
// delivery of the collision messages on the main thread.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Misc/CollisionPlaneCache.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Marks a result with no plane. The response compares for exact equality, which works because
    // the value is copied unchanged.
    const float kNoPlane = FLT_MAX;
    const float kContactOffset = 0.00001f;
    // Length of a cached-mode ray in voxels: with voxelSize 0.5 a probe reaches 2 units from the
    // particle's previous position.
    const float kProbeVoxels = 4.0f;
    const float kTriggerStep = 0.0001f;

    // The plane a particle tests in the response, in simulation space.
    struct CollisionResult
    {
        Vector3f normal;
        // Points p on the plane satisfy Dot(normal, p) + distance == 0.
        float distance;
        // 1 when the ray spanned exactly this step's motion, so a hit lies within the step. With 0
        // the plane came from a longer probe, the cache or the plane list, and the response tests
        // the crossing itself.
        uint8_t coversStep;
        // 0 for planes from the list, which keeps them out of the collision events.
        int32_t hitCollider;
        // For ray hits this holds the body's id, not the collider's. Events are sorted and
        // delivered by it.
        int32_t colliderInstanceID;
    };

    bool IsFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    void SetVector(float* out, const Vector3f& v)
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    }

    Vector3f GetVector(const float* in) { return Vector3f(in[0], in[1], in[2]); }

    // A plane through point with normal, as (normal, -(normal . point)).
    Plane PlaneThrough(const Vector3f& normal, const Vector3f& point) { return Plane{ normal, -Dot(normal, point) }; }

    // A plane moved by a matrix without scale.
    Plane TransformPlane(const Matrix4x4f& matrix, const Plane& plane)
    {
        // The plane's point nearest the origin, given a unit normal: normal (0,1,0) with distance
        // -2 gives (0,2,0). Point and normal are transformed separately because only the point
        // takes the translation.
        const Vector3f point = plane.normal * -plane.distance;
        return PlaneThrough(matrix.MultiplyVector3(plane.normal), matrix.MultiplyPoint3(point));
    }
}

// Work buffers kept between updates so that their memory is reused. A result sits at particle
// index minus from, a hit names its ray by index, and a ray carries its particle index in
// userWord.
struct CollisionModule::Scratch
{
    dynamic_array<CollisionResult> results{ kMemParticles };
    dynamic_array<BatchedRaycast> rays{ kMemParticles };
    dynamic_array<BatchedRaycastResult> hits{ kMemParticles };
};

CollisionModule::CollisionModule() : m_PlaneCache(new CollisionPlaneCache()), m_Scratch(new Scratch())
{
    collidesWith.m_Bits = 0xFFFFFFFFu;
}

CollisionModule::~CollisionModule()
{
    delete m_Scratch;
    delete m_PlaneCache;
}

// Rebuilds the list of planes in simulation space that Update tests when type is 0. The state owns
// the allocation until ReleasePlanes frees it, so this has to run before Update in that mode.
void CollisionModule::PreparePlanes(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state) const
{
    // Releasing first keeps repeated calls from leaking, and leaves a null list with count 0 when
    // no plane is assigned.
    ReleasePlanes(state);
    Transform* live[kMaxPlanes];
    int count = 0;
    for (const PPtr<Transform>& plane : planes)
    {
        // Entries that resolve to null are skipped and the rest close up, so an index in the final
        // list need not match the index in planes.
        if (Transform* transform = plane)
            live[count++] = transform;
    }
    if (count == 0)
        return;
    Plane* list = static_cast<Plane*>(AllocateMemory(sizeof(Plane) * size_t(count), kMemParticles, alignof(Plane)));
    for (int i = 0; i < count; ++i)
    {
        Vector3f point = live[i]->GetPosition();
        Vector3f normal = RotateVectorByQuat(live[i]->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        if (settings.moveWithTransform)
        {
            point = state.worldToLocal.MultiplyPoint3(point);
            normal = state.worldToLocal.MultiplyVector3(normal);
        }
        Plane plane = PlaneThrough(normal, point);
        // worldToLocal may carry scale, which leaves the normal without unit length. Dividing both
        // parts by that length keeps the same plane: (0,2,0) with -4 becomes (0,1,0) with -2. The
        // radius test needs true distances.
        const float length = Magnitude(plane.normal);
        plane.normal = plane.normal / length;
        plane.distance /= length;
        list[i] = plane;
    }
    state.collisionPlanes = list;
    state.collisionPlaneCount = count;
}

void CollisionModule::ReleasePlanes(ParticleSystemRuntimeState& state)
{
    if (state.collisionPlanes != nullptr)
        FreeMemory(state.collisionPlanes, kMemParticles);
    state.collisionPlanes = nullptr;
    state.collisionPlaneCount = 0;
}

// Works in three stages: one result per particle from index from onward, then the cursor and ray
// budget, then the response, which may kill particles. Positions must already include this step's
// motion, since the previous position is found by subtracting it.
void CollisionModule::Update(ParticleSystem& system, const ParticleSystemMainSettings& settings,
    ParticleSystemRuntimeState& state, ParticleBuffer& buffer, size_t from, float dt, bool raysAllowed)
{
    size_t count = buffer.GetParticleCount();
    if (from >= count)
        return;
    // 1, 2.
    buffer.SetUsesCollisionEvents(collisionMessages);
    // The share of the reflected normal component that is taken away, so bounce 0.25 removes 0.75
    // of it and leaves a quarter.
    const float keptNormal = 1.0f - bounce;
    const float keptSpeed = 1.0f - dampen;
    const float minKillSpeedSquared = minKillSpeed * minKillSpeed;
    // A quality below 0 counts as 0: every particle, no cache.
    const bool useCache = quality > 0;
    IRaycast* raycast = GetIRaycast();
    const uint32_t budget = state.raycastBudget;
    size_t start = from;
    // Resumes where the last update's ray window ended. A cursor past the particles falls back to
    // from, which starts a new round.
    if (state.collisionCursor >= 0 && size_t(state.collisionCursor) < count)
        start = std::max(size_t(state.collisionCursor), from);
    const bool local = settings.moveWithTransform;
    const bool planeMode = type == 0;

    // 3. A plane per particle.
    dynamic_array<CollisionResult>& results = m_Scratch->results;
    results.resize_uninitialized(count - from);
    for (CollisionResult& result : results)
        result = CollisionResult{ Vector3f(0.0f, 0.0f, 0.0f), kNoPlane, 0, -1, -1 };
    bool found = false;
    size_t raysCast = 0;
    if (planeMode)
    {
        for (size_t i = from; i < count; ++i)
        {
            for (int32_t p = 0; p < state.collisionPlaneCount; ++p)
            {
                const Plane& plane = state.collisionPlanes[p];
                // The first plane in list order within the radius wins, even if a later one is
                // nearer.
                if (plane.GetDistanceToPoint(buffer.position[i]) <= particleRadius)
                {
                    results[i - from] = CollisionResult{ plane.normal, plane.distance, 0, 0, 0 };
                    found = true;
                    break;
                }
            }
        }
    }
    else if (raycast != nullptr)
    {
        size_t castFrom = from, castTo = count;
        if (useCache)
        {
            // With the cache, only a window of particles casts: cursor 40, budget 30 and 100
            // particles cast 40 to 69, and the others ask the cache. Without it the whole range
            // casts, whatever the budget.
            castFrom = start;
            castTo = std::min<size_t>(count, start + size_t(budget));
        }
        // A job given no budget runs beside the scripts: it casts nothing.
        if (!raysAllowed)
            castTo = castFrom;
        dynamic_array<BatchedRaycast>& rays = m_Scratch->rays;
        rays.resize_uninitialized(0);
        rays.reserve(castTo - castFrom);
        const float probe = kProbeVoxels * voxelSize;
        for (size_t i = castFrom; i < castTo; ++i)
        {
            const Vector3f position = buffer.position[i];
            const Vector3f motion = (buffer.velocity[i] + buffer.animatedVelocity[i]) * dt;
            const Vector3f previous = position - motion;
            Vector3f end = position;
            if (useCache)
            {
                const float length = Magnitude(motion);
                // Stretches the motion to the probe length, keeping its direction: motion of
                // length 0.1 and a probe of 2 scale by 20. A particle at rest gets a zero-length
                // ray instead of a division by zero.
                end = length > 0.0f ? previous + motion * (probe / length) : previous;
            }
            results[i - from].coversStep = useCache ? 0 : 1;
            Vector3f rayStart = previous;
            if (local)
            {
                rayStart = state.localToWorld.MultiplyPoint3(rayStart);
                end = state.localToWorld.MultiplyPoint3(end);
            }
            // A voxel size of 0 or NaN from a file makes probes without ends.
            if (!IsFinite(rayStart) || !IsFinite(end))
                continue;
            BatchedRaycast ray{};
            // Rays with non-finite ends are left out, so a ray's index can differ from its
            // particle's. This word leads the hit back to the right result.
            ray.userWord = uint32_t(i);
            SetVector(ray.start, rayStart);
            SetVector(ray.end, end);
            rays.push_back(ray);
        }
        raysCast = rays.size();
        if (raysCast > 0)
        {
            dynamic_array<BatchedRaycastResult>& hits = m_Scratch->hits;
            hits.resize_uninitialized(raysCast);
            const int hitCount = raycast->BatchIntersect(rays.data(), int(raysCast), hits.data(),
                int(collidesWith.m_Bits), useCache);
            for (int h = 0; h < std::min(hitCount, int(raysCast)); ++h)
            {
                const BatchedRaycastResult& hit = hits[size_t(h)];
                if (hit.index < 0 || size_t(hit.index) >= raysCast)
                    continue;
                const BatchedRaycast& ray = rays[size_t(hit.index)];
                const Plane world = PlaneThrough(hit.hit.normal, hit.hit.point);
                const Plane plane = local ? TransformPlane(state.worldToLocal, world) : world;
                CollisionResult& result = results[ray.userWord - from];
                result.normal = plane.normal;
                result.distance = plane.distance;
                result.hitCollider = hit.hit.colliderInstanceID;
                result.colliderInstanceID = hit.hit.bodyInstanceID;
                found = true;
                // Cached in world space, so that a cell keeps its plane while a local system moves.
                if (useCache)
                {
                    const Vector3f rayStart = GetVector(ray.start);
                    m_PlaneCache->Insert(rayStart, GetVector(ray.end) - rayStart, world, result.hitCollider,
                        result.colliderInstanceID, voxelSize);
                }
            }
        }
        // 4. The others look up the plane their cell last saw.
        if (useCache)
        {
            for (size_t i = from; i < count; ++i)
            {
                // A particle that cast this time keeps the ray's answer, even a miss. The lookups
                // run after the inserts, so planes found just now are already available to them.
                if (i >= castFrom && i < castTo)
                    continue;
                const Vector3f position = buffer.position[i];
                Vector3f previous = position - (buffer.velocity[i] + buffer.animatedVelocity[i]) * dt;
                Vector3f end = position;
                if (local)
                {
                    previous = state.localToWorld.MultiplyPoint3(previous);
                    end = state.localToWorld.MultiplyPoint3(end);
                }
                Plane world;
                int hitCollider = 0, colliderInstanceID = 0;
                ++m_Counters.cacheLookups;
                if (!m_PlaneCache->Find(previous, end - previous, world, hitCollider, colliderInstanceID, voxelSize))
                    continue;
                ++m_Counters.cacheHits;
                const Plane plane = local ? TransformPlane(state.worldToLocal, world) : world;
                results[i - from] = CollisionResult{ plane.normal, plane.distance, 0, hitCollider, colliderInstanceID };
                found = true;
            }
        }
    }
    m_Counters.raysCast += raysCast;

    // 4. The cursor moves on by the whole budget; the budget shrinks by the rays cast.
    state.collisionCursor = int32_t(std::min<uint64_t>(uint64_t(start) + budget, INT32_MAX));
    // Uncached casting can exceed the budget, so 500 rays against 100 must give 0 rather than wrap
    // around.
    state.raycastBudget = raysCast >= budget ? 0u : budget - uint32_t(raysCast);
    if (!found)
        return;

    // 5. The response.
    for (size_t i = from; i < count;)
    {
        const CollisionResult& result = results[i - from];
        if (result.distance == kNoPlane)
        {
            ++i;
            continue;
        }
        const Vector3f n = result.normal;
        const Vector3f position = buffer.position[i];
        const Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
        Vector3f contact;
        bool handled = false;
        if (!planeMode)
        {
            const Vector3f d = v * dt;
            const float along = Dot(n, d);
            // A plane from a probe or the cache counts only when the particle moves against its
            // normal.
            if (result.coversStep || along < 0.0f)
            {
                // Fraction of the step at which the path crosses the plane. With an upward normal,
                // distance 0, a previous height of 1 and a step of -4, k is 0.25. Outside 0 to 1
                // the plane is not reached in this step.
                const float k = -(result.distance + Dot(n, position - d)) / along;
                // A ray along the surface gives no crossing: nothing to handle.
                if (std::isfinite(k) && (result.coversStep || (k >= 0.0f && k <= 1.0f)))
                {
                    // The small push along the normal keeps a particle with bounce 0 just in front
                    // of the surface instead of exactly on it.
                    contact = position - d + d * k + n * kContactOffset;
                    handled = true;
                }
            }
        }
        else
        {
            const float q = Dot(n, position) + result.distance;
            const float towards = Dot(n, v);
            if (q <= particleRadius && towards != 0.0f)
            {
                // Here k is a time, as v is not scaled by dt, and it may be negative to step back
                // along the path. Height 0.3, radius 0.5 and speed -2 give k = -0.1 and a contact
                // at height 0.5, where the particle just touches.
                const float k = -(q - particleRadius) / towards;
                contact = position + v * k;
                handled = true;
            }
        }
        if (!handled)
        {
            ++i;
            continue;
        }

        // The position beyond the contact and the velocity are reflected, dampened and bounced.
        const Vector3f u = position - contact;
        const Vector3f reflected = (u - n * (2.0f * Dot(n, u))) * keptSpeed;
        buffer.position[i] = contact + reflected - n * (keptNormal * Dot(n, reflected));
        // Example with an upward normal, dampen 0.5 and bounce 0.25: v (2,-4,0) mirrors to
        // (2,4,0), dampens to (1,2,0), then loses 1.5 along the normal and ends as (1,0.5,0).
        const Vector3f w = (v - n * (2.0f * Dot(n, v))) * keptSpeed;
        // The response works on the total velocity, so the animated part, stored separately, is
        // subtracted again.
        buffer.velocity[i] = w - n * (keptNormal * Dot(n, w)) - buffer.animatedVelocity[i];

        for (int32_t t = 0; t < state.collisionSubEmitterCount; ++t)
        {
            float interval = 0.0f;
            float accumulator = 0.0f;
            ParticleSystem::TriggerSubEmitter({ interval, accumulator }, state.collisionSubEmitters[t], settings, state,
                buffer, SubModule::kCollision, t, i, 0.0f, kTriggerStep, 1.0f);
        }
        // The loss is a share of the starting lifetime, not of what remains: 0.2 of a start of 5
        // takes off 1.
        buffer.lifetime[i] -= energyLossOnCollision * buffer.startLifetime[i];
        // Recorded before the kill test, so a particle that dies from this hit still reports it.
        // The event carries the velocity from before the bounce, in world space.
        if (buffer.usesCollisionEvents && result.hitCollider != 0)
        {
            ParticleCollisionEvent event{ contact, n, v, result.hitCollider, result.colliderInstanceID };
            if (local)
            {
                event.intersection = state.localToWorld.MultiplyPoint3(contact);
                event.normal = state.localToWorld.MultiplyVector3(n);
                event.velocity = state.localToWorld.MultiplyVector3(v);
            }
            buffer.collisionEvents[buffer.currentCollisionEventList].push_back(event);
        }
        const Vector3f after = buffer.velocity[i] + buffer.animatedVelocity[i];
        // A lifetime of exactly 0 or a speed equal to minKillSpeed survives. The speed is the
        // total after the bounce, including the animated part.
        if (buffer.lifetime[i] >= 0.0f && SqrMagnitude(after) >= minKillSpeedSquared)
        {
            ++i;
            continue;
        }
        // The last particle moves into slot i, its result with it; slot i is examined again.
        results[i - from] = results[count - 1 - from];
        system.KillParticle(buffer, i);
        // The loop bound must shrink with the buffer, or the response would run on slots past the
        // last live particle.
        count = buffer.GetParticleCount();
    }
    if (buffer.usesCollisionEvents)
    {
        dynamic_array<ParticleCollisionEvent>& events = buffer.collisionEvents[buffer.currentCollisionEventList];
        // Puts events of one body side by side, as SendCollisionMessages expects: ids 7, 3, 7
        // become 3, 7, 7. The stable sort keeps the recorded order within a body.
        std::stable_sort(events.begin(), events.end(),
            [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                return a.colliderInstanceID < b.colliderInstanceID;
            });
    }
}

// Sends one message to each side per body hit, however many particles struck it. It relies on
// Update having sorted the list by id.
void ParticleSystem::SendCollisionMessages()
{
    ParticleBuffer& buffer = m_Particles;
    // The list filled during this frame is taken out; the other becomes current, empty.
    dynamic_array<ParticleCollisionEvent> events(kMemParticles);
    // Holding the events in a local list keeps the loop independent of the buffer, which a script
    // may change or destroy along with the system.
    events.swap(buffer.collisionEvents[buffer.currentCollisionEventList]);
    buffer.currentCollisionEventList ^= 1;
    buffer.collisionEvents[buffer.currentCollisionEventList].resize_uninitialized(0);

    // Either side's script may destroy objects: both are found again by id before each send.
    const int systemID = GetInstanceID();
    auto liveGameObject = [](int instanceID) -> Nerra::GameObject* {
        Nerra::Component* component = dynamic_cast<Nerra::Component*>(InstanceIDToObject(instanceID));
        return component != nullptr ? component->GetGameObjectPtr() : nullptr;
    };
    for (size_t i = 0; i < events.size();)
    {
        const int colliderID = events[i].colliderInstanceID;
        // Moves past the whole run of equal ids before sending, so each continue below lands on
        // the next body.
        while (i < events.size() && events[i].colliderInstanceID == colliderID)
            ++i;
        Nerra::GameObject* collider = liveGameObject(colliderID);
        Nerra::GameObject* self = liveGameObject(systemID);
        // Without the system's own object no group can be delivered, so the rest is dropped. A
        // missing collider skips only its own group.
        if (self == nullptr)
            return;
        if (collider == nullptr)
            continue;
        MessageData toSystem(Messages::kOnParticleCollision.parameterClassID, reinterpret_cast<intptr_t>(collider));
        self->SendMessage(Messages::kOnParticleCollision, toSystem);
        // The first message may have destroyed either object, so the earlier pointers must not be
        // used for the second.
        collider = liveGameObject(colliderID);
        self = liveGameObject(systemID);
        if (collider == nullptr || self == nullptr)
            continue;
        MessageData toCollider(Messages::kOnParticleCollision.parameterClassID, reinterpret_cast<intptr_t>(self));
        collider->SendMessage(Messages::kOnParticleCollision, toCollider);
    }
}
