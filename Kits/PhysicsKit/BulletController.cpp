// The kit's character controllers over Bullet: each move sweeps the controller's capsule through the scene's
// world with convex sweep tests (its own actor left out), pass by pass.

#include <algorithm>
#include <cmath>
#include <new>

#include "Kits/PhysicsKit/BulletKit.h"
#include "Kits/PhysicsKit/NxController.h"

// Implements capsule character controllers that are moved by query rather than by simulation. A
// move is split into an upward, a sideways and a downward pass; the sweeps work on a scratch
// position, which is then stored and copied to a kinematic actor that stands for the controller in
// the scene. Contacts gathered on the way reach the user's callback after the new position is in
// place. The manager creates controller and actor as a pair, releases them together, and its list
// also lets the sweep filter recognise another controller's actor and apply that controller's own
// settings. The descriptor checks guard creation.
bool NxControllerDesc::isValid() const
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return false;
    // Y is the one up axis accepted because the passes below hard-code it. The slope limit is
    // compared with the y of a unit normal, so it is the cosine of the steepest angle: 0.707
    // allows about 45 degrees. Writing the range test as a negated conjunction also rejects NaN.
    if (upDirection != NX_Y || !(slopeLimit >= 0 && slopeLimit <= 1))
        return false;
    // Zero is valid for both the skin and the step. Infinity passes the >= 0 test, which is why
    // finiteness is checked as well.
    if (!(skinWidth >= 0) || !std::isfinite(skinWidth) || !(stepOffset >= 0) || !std::isfinite(stepOffset))
        return false;
    return interactionFlag <= NXIF_INTERACTION_USE_FILTER;
}

// Radius and height must both be strictly positive. Height is the distance between the centres of
// the two caps, as Bullet's capsule takes it, so a standing capsule measures height + 2 * radius
// from foot to top.
bool NxCapsuleControllerDesc::isValid() const
{
    return std::isfinite(radius) && radius > 0 && std::isfinite(height) && height > 0 &&
           (climbingMode == CLIMB_EASY || climbingMode == CLIMB_CONSTRAINED) && NxControllerDesc::isValid();
}

namespace nxbullet
{
    namespace
    {
        class ControllerManager;

        // Rays that find the face under a contact start this far above it and reach twice as far down.
        constexpr btScalar kProbeLift = 0.05f;
        // The ray is also shifted this far outward from the capsule's axis, so that at an edge it
        // comes down on the face behind the edge and not on the edge itself.
        constexpr btScalar kProbeAhead = 0.01f;
        // A contact whose normal is this close to the face's is a face contact, else an edge or corner.
        constexpr btScalar kFaceContact = 0.99f;
        // Bounds the work in corners, where sliding off one wall can lead straight into the next.
        // Sideways motion still left after the last iteration is dropped.
        constexpr int kSlideIterations = 4;
        // A contact whose normal rises less than this holds nothing up (a face touched from the side).
        constexpr btScalar kLeastSupport = 0.1f;

        // The result of one sweep, which doubles as the contact record kept for the callback.
        struct PassHit
        {
            bool hit = false;
            btScalar moved = 0;       // how far the capsule went
            btVector3 normal{ 0, 0, 0 };
            btVector3 point{ 0, 0, 0 };
            btVector3 surface{ 0, 0, 0 };  // the face under the contact
            // Set whenever hit is true; move() dereferences it for the contacts it reports without
            // a further test.
            ShapeCore* shape = nullptr;
            btVector3 dir{ 0, 0, 0 };
            // SweepMove stores the distance it was asked for. The vertical passes overwrite it
            // with the caller's share of the motion, leaving out the step.
            btScalar length = 0;
        };

        // Holds the authoritative position; the actor follows it. The sweeping methods are const
        // and work on a position passed by reference, so a refused try can be thrown away without
        // touching the controller. The actor is released by the manager, not by the destructor.
        class CapsuleController final : public NxCapsuleController
        {
        public:
            CapsuleController(ControllerManager& manager, Scene& scene, Actor& actor, const NxCapsuleControllerDesc& desc)
                : m_Manager(manager), m_Scene(scene), m_Actor(&actor), m_Position(desc.position),
                  m_Filtered(desc.position), m_Radius(desc.radius), m_Height(desc.height), m_Skin(desc.skinWidth),
                  m_Step(desc.stepOffset), m_SlopeLimit(desc.slopeLimit), m_Climbing(desc.climbingMode),
                  m_Callback(desc.callback), m_Interaction(NxCCTInteractionFlag(desc.interactionFlag))
            {
                userData = desc.userData;
            }
            ~CapsuleController() override = default;

            void move(const NxVec3& displacement, NxU32 activeGroups, NxF32 minDist, NxU32& collisionFlags,
                NxF32 sharpness, const void* groupsMask) override;
            bool setPosition(const NxExtendedVec3& position) override;
            const NxExtendedVec3& getPosition() const override { return m_Position; }
            const NxExtendedVec3& getFilteredPosition() const override { return m_Filtered; }
            const NxExtendedVec3& getDebugPosition() const override { return m_Position; }
            NxActor* getActor() const override { return m_Actor; }
            void setStepOffset(NxF32 offset) override
            {
                // A negative, infinite or NaN offset is ignored without a report and the old one
                // stays in force.
                if (std::isfinite(offset) && offset >= 0)
                    m_Step = offset;
            }
            NxF32 getStepOffset() const override { return m_Step; }
            void setCollision(bool enabled) override { m_Collision = enabled; }
            bool getCollision() const override { return m_Collision; }
            void setInteraction(NxCCTInteractionFlag flag) override
            {
                if (flag <= NXIF_INTERACTION_USE_FILTER)
                    m_Interaction = flag;
            }
            NxCCTInteractionFlag getInteraction() const override { return m_Interaction; }
            void reportSceneChanged() override { ++m_SceneChanges; }
            NxControllerType getType() const override { return NX_CONTROLLER_CAPSULE; }
            bool setRadius(NxF32 radius) override;
            NxF32 getRadius() const override { return m_Radius; }
            bool setHeight(NxF32 height) override;
            NxF32 getHeight() const override { return m_Height; }
            NxCapsuleClimbingMode getClimbingMode() const override { return m_Climbing; }
            bool setClimbingMode(NxCapsuleClimbingMode mode) override
            {
                if (mode != CLIMB_EASY && mode != CLIMB_CONSTRAINED)
                    return false;
                m_Climbing = mode;
                return true;
            }

            Scene& GetScene() const { return m_Scene; }
            Actor* GetActorImpl() const { return m_Actor; }
            // Once the actor is forgotten, move() applies displacements without sweeping, and
            // releaseController() has no actor left to release.
            void ForgetActor() { m_Actor = nullptr; }

        private:
            // Sweeps the capsule from pos along the unit direction over distance plus the skin, and moves pos as far
            // as it may go: to the skin width short of the first contact.
            PassHit SweepMove(btVector3& pos, const btVector3& dir, btScalar distance, NxU32 groups) const;
            // The face under a contact, by a short ray beside it; the contact normal when the ray finds none.
            btVector3 SurfaceNormal(const btVector3& point, const btVector3& bottom, const btVector3& contactNormal,
                NxU32 groups) const;
            // The y of a unit normal is the cosine of the slope. With a limit of 0.707, a 30
            // degree face (y = 0.866) is walkable and a 60 degree face (y = 0.5) is not; the small
            // tolerance keeps a face exactly at the limit walkable despite rounding.
            bool Walkable(const btVector3& normal) const { return normal.y() >= m_SlopeLimit - 1e-5f; }
            // One try at the whole move from start; answers the flags and appends the contacts.
            NxU32 Passes(btVector3& pos, const btVector3& motion, bool withStep, NxU32 groups, btScalar minDist,
                KitVector<PassHit>& hits, bool& refusedStep) const;
            void PlaceActor();
            bool Accepts(const Actor& other, const ShapeCore& shape, NxU32 groups) const;
            friend struct ControllerSweep;
            friend struct ControllerRay;

            ControllerManager& m_Manager;
            Scene& m_Scene;
            Actor* m_Actor;
            // m_Filtered differs from m_Position in height alone: move() smooths y and copies x
            // and z.
            NxExtendedVec3 m_Position, m_Filtered;
            NxF32 m_Radius, m_Height, m_Skin, m_Step, m_SlopeLimit;
            NxCapsuleClimbingMode m_Climbing;
            NxUserControllerHitReport* m_Callback;
            NxCCTInteractionFlag m_Interaction;
            // Works in both directions: when false, this controller moves without sweeps, and the
            // sweeps of other controllers pass through its actor.
            bool m_Collision = true;
            NxU32 m_SceneChanges = 0;
        };

        // Owns the controllers and their actors. Controllers keep a reference to the manager and
        // ask it which actors belong to controllers.
        class ControllerManager final : public NxControllerManager
        {
        public:
            explicit ControllerManager(NxUserAllocator& allocator) : m_Allocator(allocator) {}
            ~ControllerManager() override { purgeControllers(); }

            NxController* createController(NxScene* scene, const NxControllerDesc& desc) override;
            void releaseController(NxController& controller) override;
            NxU32 getNbControllers() const override { return NxU32(m_Controllers.size()); }
            NxController* getController(NxU32 index) override
            {
                return index < m_Controllers.size() ? m_Controllers[index] : nullptr;
            }
            void purgeControllers() override
            {
                // Releasing from the back means no entries have to be shifted. The loop ends
                // because releaseController erases the entry it finds.
                while (!m_Controllers.empty())
                    releaseController(*m_Controllers.back());
            }
            void release() override;

            // The live controller whose actor this is; null for other actors.
            CapsuleController* ControllerOf(const Actor* actor) const
            {
                for (CapsuleController* controller : m_Controllers)
                    if (controller->GetActorImpl() == actor)
                        return controller;
                return nullptr;
            }
            NxUserAllocator& Allocator() const { return m_Allocator; }

        private:
            NxUserAllocator& m_Allocator;
            // Few controllers live at once; a plain array of the allocator's memory keeps them.
            struct List
            {
                ControllerManager& owner;
                CapsuleController** data = nullptr;
                size_t count = 0, capacity = 0;
                size_t size() const { return count; }
                bool empty() const { return count == 0; }
                CapsuleController* operator[](size_t i) const { return data[i]; }
                CapsuleController* back() const { return data[count - 1]; }
                CapsuleController** begin() const { return data; }
                CapsuleController** end() const { return data + count; }
                bool push_back(CapsuleController* c)
                {
                    if (count == capacity)
                    {
                        // Capacity goes 8, 16, 32 and so on.
                        const size_t grown = capacity ? capacity * 2 : 8;
                        // The result is held apart from data until it is known to be good. On
                        // failure data, count and capacity are unchanged, and the caller must undo
                        // what it built for the new entry.
                        void* memory = owner.m_Allocator.realloc(data, grown * sizeof(CapsuleController*));
                        if (memory == nullptr)
                            return false;
                        data = static_cast<CapsuleController**>(memory);
                        capacity = grown;
                    }
                    data[count++] = c;
                    return true;
                }
                void erase(size_t i)
                {
                    // Closes the gap and keeps the remaining order. The index must be below count.
                    std::move(data + i + 1, data + count, data + i);
                    --count;
                }
                void free()
                {
                    if (data)
                        owner.m_Allocator.free(data);
                    data = nullptr;
                    count = capacity = 0;
                }
            };
            List m_Controllers{ *this };
        };

        // The closest solid shape the capsule meets while it moves along dir; what it leaves behind is ignored.
        struct ControllerSweep : btCollisionWorld::ClosestConvexResultCallback
        {
            ControllerSweep(const CapsuleController& self, const btVector3& from, const btVector3& to,
                const btVector3& dir, NxU32 groups)
                : btCollisionWorld::ClosestConvexResultCallback(from, to), self(self), dir(dir), groups(groups)
            {
            }
            // Replaces Bullet's own group and mask test, so the choice of what blocks is left to
            // Accepts. The controller's actor must be left out here: it sits where the sweep
            // starts and would be met at once.
            bool needsCollision(btBroadphaseProxy* proxy) const override
            {
                const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                return self.GetActorImpl() == nullptr || object != self.GetActorImpl()->Body();
            }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
            {
                // Returning the unchanged fraction, here and in the rejections below, leaves the
                // search range as it was, so a rejected shape does not hide one farther along.
                if (result.m_hitFraction > m_closestHitFraction)
                    return m_closestHitFraction;
                const Actor* other = static_cast<const Actor*>(result.m_hitCollisionObject->getUserPointer());
                // For a compound shape Bullet gives the index of the child in m_triangleIndex;
                // ShapeAtChild turns it into the kit's shape, whose group and flags decide whether
                // it blocks.
                const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
                ShapeCore* core = other ? other->ShapeAtChild(child) : nullptr;
                if (core == nullptr || !self.Accepts(*other, *core, groups))
                    return m_closestHitFraction;
                // Bullet may give the normal in the object's own space; a direction needs the
                // rotation but not the translation. The world normal is then tested against the
                // motion: walking along a floor gives (0,1,0) against (1,0,0), a dot product of 0,
                // so the floor does not stop the walk.
                const btVector3 normal = normalInWorldSpace
                                             ? result.m_hitNormalLocal
                                             : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                   result.m_hitNormalLocal;
                // Contacts the motion leaves do not stop it.
                if (normal.dot(dir) > -1e-5f)
                    return m_closestHitFraction;
                shape = core;
                ClosestConvexResultCallback::addSingleResult(result, true);
                // The base class was told the normal is already in world space and stored the raw
                // value, so the converted one has to be written after that call.
                m_hitNormalWorld = normal;
                return m_closestHitFraction;
            }
            const CapsuleController& self;
            btVector3 dir;
            NxU32 groups;
            ShapeCore* shape = nullptr;
        };

        struct ControllerRay : btCollisionWorld::ClosestRayResultCallback
        {
            ControllerRay(const CapsuleController& self, const btVector3& from, const btVector3& to, NxU32 groups)
                : btCollisionWorld::ClosestRayResultCallback(from, to), self(self), groups(groups)
            {
            }
            bool needsCollision(btBroadphaseProxy* proxy) const override
            {
                const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                return self.GetActorImpl() == nullptr || object != self.GetActorImpl()->Body();
            }
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
            {
                const Actor* other = static_cast<const Actor*>(result.m_collisionObject->getUserPointer());
                const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
                ShapeCore* core = other ? other->ShapeAtChild(child) : nullptr;
                // The probe uses the same filter as the sweep; otherwise it could return the face
                // of a trigger or of a shape in an inactive group that the capsule passes through.
                if (core == nullptr || !self.Accepts(*other, *core, groups) || result.m_hitFraction > m_closestHitFraction)
                    return m_closestHitFraction;
                return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
            }
            const CapsuleController& self;
            NxU32 groups;
        };

        btVector3 ToBtPosition(const NxExtendedVec3& p) { return btVector3(btScalar(p.x), btScalar(p.y), btScalar(p.z)); }

        // ---- CapsuleController ------------------------------------------------------------------------------

        bool CapsuleController::Accepts(const Actor& other, const ShapeCore& shape, NxU32 groups) const
        {
            // Triggers and swept segments do not block, whatever their group or owner.
            if (shape.IsTrigger() || shape.IsSweptSegment())
                return false;
            // For another controller's actor its own settings come first: collision off or EXCLUDE
            // lets the capsule through, INCLUDE blocks it whatever the groups say, and the
            // remaining setting falls through to the group test.
            if (const CapsuleController* controller = m_Manager.ControllerOf(&other))
            {
                if (!controller->m_Collision || controller->m_Interaction == NXIF_INTERACTION_EXCLUDE)
                    return false;
                if (controller->m_Interaction == NXIF_INTERACTION_INCLUDE)
                    return true;
            }
            // Bit n of groups enables group n: groups = 8 accepts group 3, since 8 >> 3 is 1. The
            // mask keeps the shift below 32, which a 32-bit value needs for the shift to be
            // defined.
            return ((groups >> (shape.group & 31)) & 1u) != 0;
        }

        // Sweeps farther than asked by the skin width, so a surface just beyond the target still
        // counts as a contact. With distance 1, skin 0.1 and a wall met head-on after 0.8, pos
        // advances 0.7.
        PassHit CapsuleController::SweepMove(btVector3& pos, const btVector3& dir, btScalar distance, NxU32 groups) const
        {
            PassHit result;
            result.dir = dir;
            result.length = distance;
            const btScalar reach = distance + m_Skin;
            // A distance of zero with a positive skin still sweeps, which is how the downward pass
            // finds the ground under a controller that is not falling.
            if (!(reach > 0))
                return result;
            // Built afresh from the current radius and height, so setRadius and setHeight take
            // effect with the next sweep.
            btCapsuleShape capsule(m_Radius, m_Height);
            const btTransform from(btQuaternion::getIdentity(), pos);
            const btTransform to(btQuaternion::getIdentity(), pos + dir * reach);
            ControllerSweep sweep(*this, from.getOrigin(), to.getOrigin(), dir, groups);
            m_Scene.World().convexSweepTest(&capsule, from, to, sweep, 0);
            if (!sweep.hasHit() || sweep.shape == nullptr)
            {
                result.moved = distance;
                pos += dir * distance;
                return result;
            }
            // The fraction refers to the whole reach, skin included, not to distance.
            const btScalar hitDistance = sweep.m_closestHitFraction * reach;
            result.hit = true;
            // A zero normal cannot be normalized; the contact is then treated as facing straight
            // against the motion.
            result.normal = sweep.m_hitNormalWorld.fuzzyZero() ? -dir : sweep.m_hitNormalWorld.normalized();
            // The skin width is kept along the contact's normal; a grazing contact backs off at most ten skins.
            const btScalar approach = btMax(-dir.dot(result.normal), btScalar(0.1f));
            // Met at 45 degrees, a skin of 0.1 needs a back-off of 0.1 / 0.707, about 0.141, along
            // the path. The clamps keep a capsule already inside the skin from being pushed
            // backwards and keep the move within the requested distance.
            result.moved = btMax(btScalar(0), btMin(distance, hitDistance - m_Skin / approach));
            result.point = sweep.m_hitPointWorld;
            result.shape = sweep.shape;
            const btVector3 atContact = pos + dir * hitDistance;
            // The probe takes the centre of the lower cap at the moment of contact, so it is
            // worked out before pos is advanced by the shorter, skin-reduced distance.
            result.surface = SurfaceNormal(result.point, atContact - btVector3(0, m_Height / 2, 0), result.normal, groups);
            pos += dir * result.moved;
            return result;
        }

        // Tells the slope of the ground from the tilt of a contact. When the round lower cap
        // touches the edge of a step, the contact normal is tilted, while the ray just behind the
        // edge finds the flat top, (0,1,0).
        btVector3 CapsuleController::SurfaceNormal(const btVector3& point, const btVector3& bottom,
            const btVector3& contactNormal, NxU32 groups) const
        {
            btVector3 ahead = point - bottom;
            ahead.setY(0);
            // A contact right below the axis has no horizontal direction; the ray then goes
            // straight down through the point itself.
            if (ahead.length2() > 1e-12f)
                ahead.normalize();
            else
                ahead.setZero();
            const btVector3 from = point + ahead * kProbeAhead + btVector3(0, kProbeLift, 0);
            const btVector3 to = from - btVector3(0, 2 * kProbeLift, 0);
            ControllerRay ray(*this, from, to, groups);
            m_Scene.World().rayTest(from, to, ray);
            if (!ray.hasHit() || ray.m_hitNormalWorld.fuzzyZero())
                return contactNormal;
            return ray.m_hitNormalWorld.normalized();
        }

        // Goes up, sideways, then down, so a low obstacle is passed over while the capsule is
        // raised. pos and hits are changed along the way even when the step is refused; the caller
        // must then discard both.
        NxU32 CapsuleController::Passes(btVector3& pos, const btVector3& motion, bool withStep, NxU32 groups,
            btScalar minDist, KitVector<PassHit>& hits, bool& refusedStep) const
        {
            NxU32 flags = 0;
            refusedStep = false;
            // The height of the foot before the capsule is raised, which constrained climbing
            // measures against at the end.
            const btScalar bottom = pos.y() - m_Height / 2 - m_Radius;
            const btScalar up = motion.y();
            btVector3 side(motion.x(), 0, motion.z());
            const bool sideways = side.length() > 1e-6f;
            // The step lift is added to sideways motion alone; a controller standing still or
            // moving straight up is not raised by it.
            const btScalar stepUp = withStep && sideways ? m_Step : 0;

            // Up: the upward motion and the step.
            btScalar climbed = 0;
            const btScalar rise = btMax(up, btScalar(0)) + stepUp;
            if (rise > 0)
            {
                PassHit hit = SweepMove(pos, btVector3(0, 1, 0), rise, groups);
                climbed = hit.moved;
                // A ceiling met by the step lift alone is neither flagged nor reported, since the
                // caller asked for no upward motion. It still limits how high the step gets.
                if (hit.hit && up > 0)
                {
                    flags |= NXCC_COLLISION_UP;
                    hit.length = up;
                    hits.push_back(hit);
                }
            }
            // The part of the climb that must be given back. With no upward motion and a step of
            // 0.3, a ceiling that stops the climb at 0.2 leaves 0.2; a jump of 0.5 stopped at 0.4
            // leaves 0.
            const btScalar stepUsed = btMax(btScalar(0), climbed - btMax(up, btScalar(0)));

            // Sideways: slide along what is met; walkable faces are climbed, everything else is a wall.
            btVector3 remaining = side;
            for (int i = 0; i < kSlideIterations; ++i)
            {
                const btScalar length = remaining.length();
                // Ends the slide once too little motion is left; the fixed lower bound also keeps
                // the division below away from zero.
                if (!(length > btMax(minDist, btScalar(1e-6f))))
                    break;
                const btVector3 dir = remaining / length;
                PassHit hit = SweepMove(pos, dir, length, groups);
                if (!hit.hit)
                    break;
                flags |= NXCC_COLLISION_SIDES;
                hits.push_back(hit);
                remaining = dir * (length - hit.moved);
                const bool faceContact = hit.normal.dot(hit.surface) >= kFaceContact;
                // Taking out the part that runs into the face turns the motion uphill. With
                // (1,0,0) left and the normal (-0.5, 0.866, 0), the dot product is -0.5 and the
                // rest becomes (0.75, 0.433, 0).
                if (faceContact && hit.surface.y() > 1e-3f && Walkable(hit.surface))
                    remaining -= hit.surface * remaining.dot(hit.surface);
                else
                {
                    // The normal is flattened so that steep faces and edges deflect the motion
                    // sideways but do not lift the capsule. With (1,0,1) left and a wall facing
                    // (-1,0,0), what remains is (0,0,1).
                    btVector3 wall(hit.normal.x(), 0, hit.normal.z());
                    // A vertical normal leaves no horizontal direction to slide along, so the
                    // sideways motion ends here.
                    if (wall.length2() < 1e-8f)
                        break;
                    wall.normalize();
                    remaining -= wall * remaining.dot(wall);
                    // Also drops the climb that an earlier walkable face may have given the
                    // remaining motion.
                    remaining.setY(0);
                }
            }

            // Down: the downward motion and the step back; the skin's reach tells whether something is below.
            const btScalar fall = stepUsed + btMax(-up, btScalar(0));
            // Runs even when fall is 0. With a step of 0.3 used and a downward motion of 0.1 it
            // covers 0.4; if nothing is met, the capsule comes down by all of it and the down flag
            // stays clear.
            PassHit hit = SweepMove(pos, btVector3(0, -1, 0), fall, groups);
            if (hit.hit)
            {
                // A step stands on ground it may walk on: a face within the slope limit, or the edge of one. Constrained
                // climbing also refuses what it touched above the step offset.
                const bool edge = hit.normal.dot(hit.surface) < kFaceContact;
                // At an edge the face behind it decides, otherwise the contact's own normal. The
                // least-support test comes first because the ray can find level ground beside a
                // contact that is nearly vertical and carries nothing.
                const bool supported = hit.normal.y() > kLeastSupport && Walkable(edge ? hit.surface : hit.normal);
                // With the foot at 0 and a step of 0.3, contacts up to a height of 0.301 are
                // accepted.
                const bool within = m_Climbing != CLIMB_CONSTRAINED || hit.point.y() <= bottom + m_Step + 1e-3f;
                // Without step height used, the contact is accepted whatever its slope, so a try
                // with withStep false cannot be refused.
                if (stepUsed > 0 && (!supported || !within))
                {
                    refusedStep = true;
                    return flags;
                }
                flags |= NXCC_COLLISION_DOWN;
                // Reports the caller's downward motion without the step's descent; it is 0 for a
                // controller walking on level ground.
                hit.length = btMax(-up, btScalar(0));
                hits.push_back(hit);
            }
            return flags;
        }

        void CapsuleController::move(const NxVec3& displacement, NxU32 activeGroups, NxF32 minDist,
            NxU32& collisionFlags, NxF32 sharpness, const void*)
        {
            // Cleared before the checks, so a rejected or skipped move answers no collisions.
            collisionFlags = 0;
            if (!displacement.isFinite())
            {
                NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxController::move: the displacement is not finite.");
                return;
            }
            // A move this short changes nothing: the filtered height does not advance, the actor
            // is not placed and the callback is not called.
            if (displacement.magnitude() < minDist)
                return;
            const btVector3 origin = ToBtPosition(m_Position);
            btVector3 pos = origin;
            KitVector<PassHit> hits;
            // Without collision or an actor the full displacement is applied. No contacts are
            // gathered, so nothing is reported either.
            if (!m_Collision || m_Actor == nullptr)
                pos += ToBt(displacement);
            else
            {
                bool refused = false;
                collisionFlags = Passes(pos, ToBt(displacement), true, activeGroups, std::max(minDist, 0.0f), hits, refused);
                // The refused try is undone as a whole and the move repeated from the origin
                // without the step. The contacts must be cleared, or the callback would hear of
                // shapes met on the abandoned path.
                if (refused)
                {
                    pos = origin;
                    hits.clear();
                    collisionFlags = Passes(pos, ToBt(displacement), false, activeGroups, std::max(minDist, 0.0f), hits,
                        refused);
                }
            }
            // Double precision keeps a far controller's small moves.
            const btVector3 delta = pos - origin;
            m_Position = NxExtendedVec3(m_Position.x + delta.x(), m_Position.y + delta.y(), m_Position.z + delta.z());
            // A sharpness outside the open range 0 to 1, or NaN, turns smoothing off.
            const NxF64 s = std::isfinite(sharpness) && sharpness > 0 && sharpness < 1 ? sharpness : 1.0;
            // With sharpness 0.25, a filtered height of 1 and a real one of 2, this move gives
            // 1.25 and a next one at the same height 1.4375.
            m_Filtered = NxExtendedVec3(m_Position.x, m_Filtered.y + (m_Position.y - m_Filtered.y) * s, m_Position.z);
            // Done before the callbacks, so they find the controller and its actor at the new
            // position.
            PlaceActor();

            if (m_Callback == nullptr)
                return;
            // Each shape or controller once per move, in the order they were met.
            KitVector<const ShapeCore*> told;
            for (const PassHit& hit : hits)
            {
                // The first contact with a shape wins; later ones in the same move, such as the
                // floor met again by the downward pass, are skipped.
                if (std::find(told.begin(), told.end(), hit.shape) != told.end())
                    continue;
                told.push_back(hit.shape);
                if (CapsuleController* other = m_Manager.ControllerOf(hit.shape->actor))
                {
                    NxControllersHit report;
                    report.controller = this;
                    report.other = other;
                    m_Callback->onControllerHit(report);
                    continue;
                }
                NxControllerShapeHit report;
                report.controller = this;
                report.shape = hit.shape->shape;
                report.worldPos = NxExtendedVec3(hit.point.x(), hit.point.y(), hit.point.z());
                report.worldNormal = ToNx(hit.normal);
                report.dir = ToNx(hit.dir);
                report.length = hit.length;
                m_Callback->onShapeHit(report);
            }
        }

        // The actor's pose is written from m_Position and not read back, since sweeps start from
        // m_Position. The coordinates are narrowed to NxReal here.
        void CapsuleController::PlaceActor()
        {
            if (m_Actor != nullptr)
                m_Actor->setGlobalPosition(NxVec3(NxReal(m_Position.x), NxReal(m_Position.y), NxReal(m_Position.z)));
        }

        bool CapsuleController::setPosition(const NxExtendedVec3& position)
        {
            if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
            {
                NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxController::setPosition: the position is not finite.");
                return false;
            }
            // Setting both positions makes the filtered height jump too, so later moves do not
            // smooth across the gap. The path in between is not swept.
            m_Position = m_Filtered = position;
            PlaceActor();
            return true;
        }

        bool CapsuleController::setRadius(NxF32 radius)
        {
            if (!std::isfinite(radius) || !(radius > 0))
                return false;
            m_Radius = radius;
            // The actor's capsule is resized along with the value used for this controller's own
            // sweeps, so that other queries meet the same size.
            if (m_Actor != nullptr && m_Actor->getNbShapes() > 0)
                if (NxCapsuleShape* capsule = m_Actor->getShapes()[0]->isCapsule())
                    capsule->setRadius(radius);
            return true;
        }

        // The centre stays where it is, so the capsule grows or shrinks at both ends: going from
        // height 1 to 2 lowers the foot by 0.5.
        bool CapsuleController::setHeight(NxF32 height)
        {
            if (!std::isfinite(height) || !(height > 0))
                return false;
            m_Height = height;
            if (m_Actor != nullptr && m_Actor->getNbShapes() > 0)
                if (NxCapsuleShape* capsule = m_Actor->getShapes()[0]->isCapsule())
                    capsule->setHeight(height);
            return true;
        }

        // ---- ControllerManager -----------------------------------------------------------------------------

        NxController* ControllerManager::createController(NxScene* scene, const NxControllerDesc& desc)
        {
            // The cast gives null for a null scene and for one of another implementation, so both
            // end in the same report. Checking the type as well is what permits the static cast to
            // the capsule descriptor below.
            Scene* bulletScene = dynamic_cast<Scene*>(scene);
            if (bulletScene == nullptr || desc.type != NX_CONTROLLER_CAPSULE || !desc.isValid())
            {
                NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createController: invalid controller descriptor.");
                return nullptr;
            }
            const NxCapsuleControllerDesc& capsuleDesc = static_cast<const NxCapsuleControllerDesc&>(desc);
            NxCapsuleShapeDesc shapeDesc;
            shapeDesc.radius = capsuleDesc.radius;
            shapeDesc.height = capsuleDesc.height;
            NxBodyDesc body;
            // Kinematic, so the simulation does not push the actor about; it goes where PlaceActor
            // puts it.
            body.flags |= NX_BF_KINEMATIC;
            body.mass = 1;
            body.massSpaceInertia = NxVec3(1, 1, 1);
            NxActorDesc actorDesc;
            actorDesc.globalPose.t =
                NxVec3(NxReal(desc.position.x), NxReal(desc.position.y), NxReal(desc.position.z));
            actorDesc.body = &body;
            actorDesc.shapes.push_back(&shapeDesc);
            // The actor comes first because the controller's constructor needs it. Each failure
            // after this point has to release what was already made before returning null.
            Actor* actor = static_cast<Actor*>(bulletScene->createActor(actorDesc));
            if (actor == nullptr)
                return nullptr;
            void* memory = m_Allocator.malloc(sizeof(CapsuleController));
            if (memory == nullptr)
            {
                bulletScene->releaseActor(*actor);
                return nullptr;
            }
            CapsuleController* controller = new (memory) CapsuleController(*this, *bulletScene, *actor, capsuleDesc);
            // An unlisted controller could be neither released nor recognised by sweeps, so a
            // failed insertion undoes the creation.
            if (!m_Controllers.push_back(controller))
            {
                controller->~CapsuleController();
                m_Allocator.free(memory);
                bulletScene->releaseActor(*actor);
                return nullptr;
            }
            return controller;
        }

        void ControllerManager::releaseController(NxController& controller)
        {
            // The controller is looked up by address, so one that belongs to another manager is
            // reported and left untouched.
            for (size_t i = 0; i < m_Controllers.size(); ++i)
            {
                CapsuleController* c = m_Controllers[i];
                if (c != &controller)
                    continue;
                // Taken off the list before its actor is released, so ControllerOf no longer finds
                // it from here on. The actor goes before the destructor runs because the scene is
                // reached through the controller.
                m_Controllers.erase(i);
                if (Actor* actor = c->GetActorImpl())
                    c->GetScene().releaseActor(*actor);
                c->~CapsuleController();
                m_Allocator.free(c);
                return;
            }
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseController: not a controller of this manager.");
        }

        void ControllerManager::release()
        {
            // The reference is copied out because the member may not be read once the destructor
            // has run, yet the allocator is still needed to free the manager's memory.
            NxUserAllocator& allocator = m_Allocator;
            purgeControllers();
            // Follows the purge, which still reads the array. The destructor purges again but
            // finds the list empty.
            m_Controllers.free();
            this->~ControllerManager();
            allocator.free(this);
        }
    }
}

// Answers null for a null allocator or when memory runs out. The allocator must outlive the
// manager, which keeps a reference to it for its controllers, its list and its own memory.
NxControllerManager* NxCreateControllerManager(NxUserAllocator* allocator)
{
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->malloc(sizeof(nxbullet::ControllerManager));
    return memory ? new (memory) nxbullet::ControllerManager(*allocator) : nullptr;
}

// Null is accepted and does nothing. Otherwise the manager frees itself together with its
// remaining controllers, so pointers to them are invalid afterwards.
void NxReleaseControllerManager(NxControllerManager* manager)
{
    if (manager != nullptr)
        manager->release();
}
