// Scenes: one Bullet world each, stepped on the caller's thread; contact and trigger tracking across
// steps, reports delivered by fetchResults; ray casts and box overlaps.
#include "Kits/PhysicsKit/BulletCloth.h"
#include "Kits/PhysicsKit/BulletKit.h"
#include "Kits/PhysicsKit/BulletJoint.h"

#include <algorithm>

namespace nxbullet
{
    namespace
    {
        // Gathers the objects whose broadphase boxes meet a query box. The callers run their finer
        // tests on the list after the broadphase walk is over.
        struct ObjectCollector : btBroadphaseAabbCallback
        {
            KitVector<const btCollisionObject*> objects;
            bool process(const btBroadphaseProxy* proxy) override
            {
                objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
                return true;
            }
        };

        struct TouchTest : btCollisionWorld::ContactResultCallback
        {
            bool touching = false;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                const btCollisionObjectWrapper*, int, int) override
            {
                // A reported point may still have a gap. Only contact or penetration counts: -0.01
                // is a touch, 0.01 is not.
                if (cp.getDistance() <= 0)
                    touching = true;
                return 0;
            }
        };

        // One hit as Bullet found it. The fraction runs from 0 at the ray's start to 1 at its end,
        // and the normal is in world space.
        struct RawHit
        {
            ShapeCore* shape;
            btScalar fraction;
            btVector3 normal;
        };

        // Filters and stores the hits of one ray. The value returned to Bullet is the fraction
        // beyond which it may stop looking, so lowering m_closestHitFraction shortens the rest of
        // the search. The plain fields have no defaults: RayTest sets all but closestOnly, which
        // its visitor has to set before casting.
        struct RayCollector : btCollisionWorld::RayResultCallback
        {
            NxShapesType type;
            NxU32 groups;
            bool closestOnly;
            KitVector<RawHit> hits;

            // The ray's ends, for the hits on triangle children.
            btVector3 from, to;

            bool Wanted(const Actor* actor, const ShapeCore* shape) const
            {
                // The shape is tested first because addSingleResult passes a null actor together
                // with a null shape. The mask holds one bit per group: a shape in group 3 needs
                // the bit of value 8.
                if (!shape || (shape->flags & NX_SF_DISABLE_RAYCASTING) || !((groups >> shape->group) & 1u))
                    return false;
                const NxU32 kind = actor->isDynamic() ? NX_DYNAMIC_SHAPES : NX_STATIC_SHAPES;
                return (type & kind) != 0;
            }

            // A hit inside a triangle child names the triangle, not the child: each mesh or height-field child
            // of the actor is asked itself, once per ray.
            btScalar AddTriangleChildren(const Actor* actor)
            {
                const btScalar length = (to - from).length();
                // A ray without length has no direction to normalize, so the children are not
                // asked.
                if (!(length > 0))
                    return m_closestHitFraction;
                NxRay ray;
                ray.orig = ToNx(from);
                ray.dir = ToNx((to - from) / length);
                for (ShapeCore* shape : actor->Shapes())
                {
                    if ((shape->type != NX_SHAPE_MESH && shape->type != NX_SHAPE_HEIGHTFIELD) || !Wanted(actor, shape))
                        continue;
                    // Bullet can report many triangles of the same child along one ray. A child
                    // already in the list is skipped, or raycastAllShapes would report it several
                    // times.
                    if (std::any_of(hits.begin(), hits.end(), [&](const RawHit& h) { return h.shape == shape; }))
                        continue;
                    NxRaycastHit hit;
                    if (!shape->shape->raycast(ray, length, 0xFFFFFFFFu, hit, false))
                        continue;
                    // The direction has unit length, so the distance divided by the ray's length
                    // is Bullet's fraction: a hit at 5 on a ray of 20 gives 0.25.
                    const btScalar fraction = hit.distance / length;
                    hits.push_back({ shape, fraction, ToBt(hit.worldNormal) });
                    // The children are visited in shape order, not by distance, so a later one may
                    // lie farther away. It is kept in the list but must not lengthen the ray
                    // again.
                    if (closestOnly && fraction < m_closestHitFraction)
                        m_closestHitFraction = fraction;
                }
                return m_closestHitFraction;
            }

            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
            {
                const Actor* actor = static_cast<const Actor*>(r.m_collisionObject->getUserPointer());
                // For a triangle hit Bullet fills in a shape part of 0 or more. For a plain child
                // of a compound the part is -1 and the triangle index holds the child's index,
                // which is what the code below relies on.
                if (actor && r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart >= 0)
                    return AddTriangleChildren(actor);
                const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
                ShapeCore* shape = actor ? actor->ShapeAtChild(child) : nullptr;
                // An unwanted shape leaves the fraction as it was, so it does not hide wanted
                // shapes behind it.
                if (!Wanted(actor, shape))
                    return m_closestHitFraction;
                const btVector3 normal = normalInWorldSpace
                                             ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                hits.push_back({ shape, r.m_hitFraction, normal });
                if (closestOnly)
                    m_closestHitFraction = r.m_hitFraction;
                return m_closestHitFraction;
            }
        };

        bool SameSerials(const TouchingPair& a, const TouchingPair& b)
        {
            return a.serials[0] == b.serials[0] && a.serials[1] == b.serials[1];
        }

        // Orders by the first serial, then the second: (2,9) comes before (3,4), which comes
        // before (3,5). GatherContacts needs this one order for its sort, its duplicate removal
        // and its binary searches.
        bool LessSerials(const TouchingPair& a, const TouchingPair& b)
        {
            return a.serials[0] != b.serials[0] ? a.serials[0] < b.serials[0] : a.serials[1] < b.serials[1];
        }

        // The actor with the smaller serial goes first, so a contact seen as (7,3) and one seen as
        // (3,7) make the same pair. Serials are compared because an address can be used again by a
        // later actor.
        TouchingPair MakePair(Actor* a, Actor* b)
        {
            if (b->Serial() < a->Serial())
                std::swap(a, b);
            return { { a, b }, { a->Serial(), b->Serial() } };
        }

        const NxU32 kEmptyStream[1] = { 0 };
        // Has static lifetime because MaterialOrDefault hands out a reference to it.
        const NxMaterialDesc kFallbackMaterial;
    }

    void Material::loadFromDesc(const NxMaterialDesc& desc)
    {
        if (!desc.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "loadFromDesc: the material descriptor is invalid.");
            return;
        }
        // The index does not change, so shapes that name this material pick up the new values when
        // ContactAdded next runs for them.
        m_Desc = desc;
    }

    NxScene& Material::getScene() const { return m_Scene; }

    // Builds the Bullet world from its parts in order of need: the dispatcher takes the
    // configuration, and the world takes all four by raw pointer. The scene therefore owns them
    // and must keep them alive as long as the world.
    Scene::Scene(SDK& sdk, const NxSceneDesc& desc)
        : m_SDK(sdk), m_Gravity(ToBt(desc.gravity)), m_MaxTimestep(desc.maxTimestep), m_MaxIter(desc.maxIter),
          m_Method(desc.timeStepMethod), m_Flags(desc.flags)
    {
        userData = desc.userData;
        m_TriggerReport = desc.userTriggerReport;
        m_ContactReport = desc.userContactReport;
        m_Notify = desc.userNotify;
        m_Configuration.reset(new btSoftBodyRigidBodyCollisionConfiguration());
        m_Dispatcher.reset(new btCollisionDispatcher(m_Configuration.get()));
        m_Broadphase.reset(new btDbvtBroadphase());
        m_Solver.reset(new btSequentialImpulseConstraintSolver());
        m_World.reset(new btSoftRigidDynamicsWorld(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(),
            m_Configuration.get()));
        m_World->setGravity(m_Gravity);
        // Bullet calls the tick after its rigid step, before it solves the soft bodies.
        m_World->setInternalTickCallback(
            [](btDynamicsWorld* world, btScalar) {
                // A lambda without captures is needed to convert to Bullet's function pointer, so
                // the scene is fetched from the world's user info, which is the last argument of
                // this call.
                for (Cloth* cloth : static_cast<Scene*>(world->getWorldUserInfo())->m_Cloths)
                    cloth->BeforeSoftSolve();
            },
            this);
        // All bits set: at first each shape group collides with each group, itself included.
        for (NxU32& row : m_GroupCollision)
            row = 0xFFFFFFFFu;
        // Slot 0 is the default material. createMaterial starts its search after it and
        // releaseMaterial refuses it, so MaterialOrDefault can fall back on it throughout the
        // scene's life.
        m_Materials.push_back(new Material(*this, 0, NxMaterialDesc()));
    }

    Scene::~Scene()
    {
        // Cloths and joints refer to actors, so they go before them.
        ReleaseCloths();
        for (JointCore* joint : m_Joints)
            delete joint;
        m_Joints.clear();
        for (Actor* actor : m_Actors)
            delete actor;
        for (Material* material : m_Materials)
            delete material;
        // The world holds raw pointers to the objects put in it and to the four parts below, so it
        // goes after the former and before the latter. The parts then go in the reverse order of
        // their creation.
        m_World.reset();
        m_Solver.reset();
        m_Broadphase.reset();
        m_Dispatcher.reset();
        m_Configuration.reset();
    }

    NxPhysicsSDK& Scene::getPhysicsSDK() { return m_SDK; }

    void Scene::setGravity(const NxVec3& gravity)
    {
        if (!gravity.isFinite())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setGravity: the gravity is not finite.");
            return;
        }
        m_Gravity = ToBt(gravity);
        m_World->setGravity(m_Gravity);
        // Bullet's own call skips sleeping bodies and those set to ignore the world's gravity, so
        // the actors are told as well.
        for (Actor* actor : m_Actors)
            actor->ApplyGravity(m_Gravity);
    }

    void Scene::setTiming(NxReal maxTimestep, NxU32 maxIter, NxTimeStepMethod method)
    {
        // The step length must be above zero because TakeFixedSteps divides by it. A refused call
        // leaves the old timing whole.
        if (!std::isfinite(maxTimestep) || maxTimestep <= 0 || maxIter < 1 ||
            (method != NX_TIMESTEP_FIXED && method != NX_TIMESTEP_VARIABLE))
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setTiming: the timing is invalid.");
            return;
        }
        m_MaxTimestep = maxTimestep;
        m_MaxIter = maxIter;
        m_Method = method;
        // The carried time was counted against the old step length, so the new timing starts from
        // zero.
        m_Remainder = 0;
    }

    void Scene::getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const
    {
        maxTimestep = m_MaxTimestep;
        maxIter = m_MaxIter;
        method = m_Method;
    }

    void Scene::setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags)
    {
        if (group1 >= NX_NUM_ACTOR_GROUPS || group2 >= NX_NUM_ACTOR_GROUPS)
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setActorGroupPairFlags: actor group out of range.");
            return;
        }
        const NxU32 events = flags & (NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH);
        // Both cells are written, so a lookup gives the same answer whichever actor's group comes
        // first. Other bits of the argument were dropped above and do not come back from the
        // getter.
        m_PairFlags[group1][group2] = m_PairFlags[group2][group1] = events;
    }

    NxU32 Scene::getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const
    {
        if (group1 >= NX_NUM_ACTOR_GROUPS || group2 >= NX_NUM_ACTOR_GROUPS)
            return 0;
        return m_PairFlags[group1][group2];
    }

    void Scene::setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable)
    {
        if (group1 >= NX_NUM_COLLISION_GROUPS || group2 >= NX_NUM_COLLISION_GROUPS)
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setGroupCollisionFlag: shape group out of range.");
            return;
        }
        const bool was = GroupsCollide(group1, group2);
        if (enable)
        {
            // The table is a symmetric bit matrix. For groups 2 and 5, row 2 gets the bit of value
            // 32 and row 5 the bit of value 4. Both must change together, or the answer would
            // depend on the order of the groups.
            m_GroupCollision[group1] |= 1u << group2;
            m_GroupCollision[group2] |= 1u << group1;
        }
        else
        {
            m_GroupCollision[group1] &= ~(1u << group2);
            m_GroupCollision[group2] &= ~(1u << group1);
        }
        // Bullet filters a pair when its boxes first overlap and then keeps it, so a changed table
        // needs the existing pairs filtered again. That visits all actors and is skipped when
        // nothing changed.
        if (was != enable)
            RefilterAll();
    }

    bool Scene::getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const
    {
        if (group1 >= NX_NUM_COLLISION_GROUPS || group2 >= NX_NUM_COLLISION_GROUPS)
            return false;
        return GroupsCollide(group1, group2);
    }

    void Scene::RefilterAll()
    {
        for (Actor* actor : m_Actors)
            actor->RefilterPairs();
    }

    NxMaterial* Scene::createMaterial(const NxMaterialDesc& desc)
    {
        if (!desc.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createMaterial: the material descriptor is invalid.");
            return nullptr;
        }
        // Takes the lowest free slot from 1 on. With the slots default, A, empty, B the new
        // material gets index 2. With no gap it is appended.
        size_t index = 1;
        while (index < m_Materials.size() && m_Materials[index])
            ++index;
        // The highest index given out is 65534.
        if (index >= 0xFFFF)
        {
            NX_KIT_REPORT(NXE_OUT_OF_MEMORY, "createMaterial: no material index is free.");
            return nullptr;
        }
        Material* material = new Material(*this, NxMaterialIndex(index), desc);
        if (index == m_Materials.size())
            m_Materials.push_back(material);
        else
            m_Materials[index] = material;
        return material;
    }

    void Scene::releaseMaterial(NxMaterial& material)
    {
        const NxMaterialIndex index = material.getMaterialIndex();
        if (index == 0)
        {
            NX_KIT_REPORT(NXE_INVALID_OPERATION, "releaseMaterial: the default material cannot be released.");
            return;
        }
        // Comparing the stored pointer as well as the index catches a material of another scene
        // that happens to have the same index.
        if (index >= m_Materials.size() || m_Materials[index] != &material)
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseMaterial: the material is not one of this scene's.");
            return;
        }
        delete m_Materials[index];
        // The slot is emptied, not erased, so the other materials keep their indices. Shapes still
        // naming this index get the default material until createMaterial fills the slot again,
        // and then the new one.
        m_Materials[index] = nullptr;
    }

    NxMaterial* Scene::getMaterialFromIndex(NxMaterialIndex index)
    {
        return index < m_Materials.size() ? m_Materials[index] : nullptr;
    }

    NxU32 Scene::getNbMaterials() const
    {
        NxU32 count = 0;
        for (Material* m : m_Materials)
            count += m != nullptr;
        return count;
    }

    // The reference points into the material itself, so it must not be kept past that material's
    // release.
    const NxMaterialDesc& Scene::MaterialOrDefault(NxMaterialIndex index) const
    {
        if (index < m_Materials.size() && m_Materials[index])
            return m_Materials[index]->Desc();
        return m_Materials.empty() ? kFallbackMaterial : m_Materials[0]->Desc();
    }

    NxActor* Scene::createActor(const NxActorDesc& desc)
    {
        if (!desc.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createActor: the actor descriptor is invalid.");
            return nullptr;
        }
        // Serials go up with each actor and are not handed back on release. The touching pairs are
        // ordered and compared by them.
        Actor* actor = new Actor(*this, desc, m_NextSerial++);
        m_Actors.push_back(actor);
        // This list runs parallel to m_Actors. An actor has the same index in both, and
        // releaseActor relies on that when it erases.
        m_ActorList.push_back(actor);
        return actor;
    }

    void Scene::releaseActor(NxActor& actor)
    {
        for (size_t i = 0; i < m_Actors.size(); ++i)
            if (m_Actors[i] == &actor)
            {
                Actor* a = m_Actors[i];
                // The actor is detached while it is still whole: its neighbours are woken, joints
                // and cloths let go, and ForgetActor reads its shapes and group. Deleting it any
                // earlier would leave those steps with a dangling pointer.
                a->WakeTouching();
                UnbindJoints(a);
                DetachCloths(a);
                ForgetActor(a);
                m_Actors.erase(m_Actors.begin() + i);
                m_ActorList.erase(m_ActorList.begin() + i);
                delete a;
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseActor: the actor is not one of this scene's.");
    }

    // Removes the shape from the remembered overlaps and from the waiting trigger reports, both of
    // which hold raw pointers. No leave event is made for an overlap dropped this way.
    void Scene::ForgetShape(ShapeCore* core)
    {
        auto drop = [core](const TriggerOverlap& o) { return o.trigger == core || o.other == core; };
        m_Overlaps.erase(std::remove_if(m_Overlaps.begin(), m_Overlaps.end(), drop), m_Overlaps.end());
        auto dropPending = [core](const PendingTrigger& t) { return t.trigger == core || t.other == core; };
        m_PendingTriggers.erase(std::remove_if(m_PendingTriggers.begin(), m_PendingTriggers.end(), dropPending),
            m_PendingTriggers.end());
    }

    void Scene::ForgetActor(Actor* actor)
    {
        for (ShapeCore* core : actor->Shapes())
            ForgetShape(core);
        // Reports waiting for fetchResults lose the actor.
        for (auto& pending : m_PendingContacts)
            for (int side = 0; side < 2; ++side)
                if (pending->pair.actors[side] == actor)
                {
                    pending->pair.actors[side] = nullptr;
                    pending->pair.isDeletedActor[side] = true;
                    // The stream may name shapes of the actor, so it is cut down to one zero word.
                    // The pair's pointer is set again because assign can move the storage.
                    pending->stream.assign(1, 0);
                    pending->pair.stream = pending->stream.data();
                }
        // A pair it was touching ends, with the actor reported as deleted.
        for (size_t i = 0; i < m_Touching.size();)
        {
            TouchingPair& pair = m_Touching[i];
            // The index advances only when the pair stays. After an erase the next pair has moved
            // into the same slot.
            if (pair.actors[0] != actor && pair.actors[1] != actor)
            {
                ++i;
                continue;
            }
            // Reads the group of both actors, which is why releaseActor calls this before the
            // delete.
            const NxU32 flags = getActorGroupPairFlags(pair.actors[0]->getGroup(), pair.actors[1]->getGroup());
            if (flags & NX_NOTIFY_ON_END_TOUCH)
            {
                auto pending = std::make_unique<PendingContact>();
                for (int side = 0; side < 2; ++side)
                {
                    const bool deleted = pair.actors[side] == actor;
                    // Only the released side becomes null, so the report still names the surviving
                    // actor. It goes out with the first fetchResults after a simulate.
                    pending->pair.actors[side] = deleted ? nullptr : pair.actors[side];
                    pending->pair.isDeletedActor[side] = deleted;
                }
                pending->events = NX_NOTIFY_ON_END_TOUCH;
                pending->stream.assign(1, 0);
                pending->pair.stream = pending->stream.data();
                m_PendingContacts.push_back(std::move(pending));
            }
            // An ordered erase instead of a swap with the last entry, because GatherContacts
            // searches m_Touching as a sorted list.
            m_Touching.erase(m_Touching.begin() + i);
        }
    }

    NxU32 Scene::getNbStaticShapes() const
    {
        NxU32 count = 0;
        for (Actor* actor : m_Actors)
            if (!actor->isDynamic())
                count += actor->getNbShapes();
        return count;
    }

    NxU32 Scene::getNbDynamicShapes() const
    {
        NxU32 count = 0;
        for (Actor* actor : m_Actors)
            if (actor->isDynamic())
                count += actor->getNbShapes();
        return count;
    }

    // ---- Joints --------------------------------------------------------------------------------------

    NxJoint* Scene::createJoint(const NxJointDesc& desc)
    {
        JointCore* joint = CreateJoint(*this, desc);
        if (!joint)
            return nullptr;
        m_Joints.push_back(joint);
        // The caller sees the joint's public face while the list keeps the core, so releaseJoint
        // finds a joint by comparing Self() addresses.
        return &joint->Self();
    }

    void Scene::releaseJoint(NxJoint& joint)
    {
        for (size_t i = 0; i < m_Joints.size(); ++i)
            if (&m_Joints[i]->Self() == &joint)
            {
                JointCore* core = m_Joints[i];
                // Done before the delete, while the joint can still reach the bodies it holds.
                core->Wake();
                m_Joints.erase(m_Joints.begin() + long(i));
                // A break waiting for fetchResults would otherwise keep a pointer to the deleted
                // joint.
                m_PendingBreaks.erase(std::remove_if(m_PendingBreaks.begin(), m_PendingBreaks.end(),
                                          [core](const PendingBreak& b) { return b.joint == core; }),
                    m_PendingBreaks.end());
                delete core;
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseJoint: the joint is not one of this scene's.");
    }

    // Runs twice per substep: before the world step it prepares the joints, after it the joints
    // are checked for breaking and projected.
    void Scene::StepJoints(NxReal dt, bool after)
    {
        for (JointCore* joint : m_Joints)
        {
            if (!after)
            {
                joint->BeforeSubstep(dt);
                continue;
            }
            NxReal value = 0;
            // A break is only queued here. The joint stays in the list, and fetchResults later
            // asks the notify whether to release it.
            if (joint->CheckBreak(dt, value))
                m_PendingBreaks.push_back({ joint, value });
        }
        if (!after)
            return;
        // Projection moves one body per joint; passes until nothing moves (at most one per joint) let a chain
        // settle whatever the order of its joints.
        for (size_t pass = 0; pass < m_Joints.size(); ++pass)
        {
            bool moved = false;
            for (JointCore* joint : m_Joints)
                moved = joint->Project() || moved;
            if (!moved)
                break;
        }
    }

    void Scene::UnbindJoints(const Actor* actor)
    {
        for (JointCore* joint : m_Joints)
            joint->Unbind(actor);
    }

    // ---- Stepping ------------------------------------------------------------------------------------

    void Scene::ApplySolverSettings()
    {
        btContactSolverInfo& info = m_World->getSolverInfo();
        NxU32 iterations = 0;
        for (Actor* actor : m_Actors)
        {
            // The solver has one iteration count for the whole world, so the most demanding
            // dynamic, non-kinematic actor sets it: 4 and 10 give 10 for both. Without such an
            // actor it is 4.
            if (actor->isDynamic() && !actor->IsKinematic())
                iterations = btMax(iterations, actor->getSolverIterationCount());
            actor->ApplySettings();
        }
        info.m_numIterations = int(iterations ? iterations : 4);
        // The skin width becomes the penetration that the solver leaves uncorrected, so resting
        // bodies may sink into each other by that much. Negative values count as 0.
        info.m_linearSlop = btMax(NxReal(0), Parameter(NX_SKIN_WIDTH));
        // Approach speeds below this get no bounce. The stored -2 turns into 2, and a positive
        // parameter turns into 0.
        info.m_restitutionVelocityThreshold = btMax(NxReal(0), -Parameter(NX_BOUNCE_THRESHOLD));
    }

    // One substep: the actors, joints and cloths prepare, the world moves, then joints and cloths
    // finish, fast actors are swept and the actors wrap up. The sweep needs the origins taken
    // before the move.
    void Scene::Step(NxReal dt, int substep, int substepCount)
    {
        m_SweepStarts.clear();
        for (Actor* actor : m_Actors)
        {
            actor->BeforeSubstep(dt, substep, substepCount);
            // Recorded after BeforeSubstep, so a change that call makes to the position is not
            // swept over.
            if (actor->SweptRadius() > 0)
                m_SweepStarts.push_back({ actor, actor->Body()->getWorldTransform().getOrigin() });
        }
        StepJoints(dt, false);
        StepCloths(dt, false);
        // With zero as the maximum of substeps Bullet takes a single step of exactly dt and keeps
        // no time of its own. Splitting and carrying time is left to TakeFixedSteps.
        m_World->stepSimulation(dt, 0, dt);
        StepJoints(dt, true);
        StepCloths(dt, true);
        for (const SweepStart& start : m_SweepStarts)
            start.actor->SweepFrom(start.origin);
        for (Actor* actor : m_Actors)
            actor->AfterSubstep();
    }

    // Refreshes the contact manifolds without moving anything, so that a call with no step to take
    // can still report touches.
    void Scene::CollisionOnlyPass() { m_World->performDiscreteCollisionDetection(); }

    // Adds the elapsed time to the carried time and returns how many whole steps to take now. With
    // a step of 0.02, 0.01 carried and 0.035 elapsed, it returns 2 and carries 0.005.
    NxU32 Scene::TakeFixedSteps(NxReal elapsedTime)
    {
        m_Remainder += elapsedTime;
        // The small extra counts a step that rounding left short by less than a ten-thousandth of
        // its length. The remainder can then fall just below zero, hence the clamp below.
        NxU32 steps = NxU32((m_Remainder + m_MaxTimestep * 1e-4f) / m_MaxTimestep);
        // Steps beyond the cap are postponed: with a cap of 8, ten steps' worth of time runs 8 and
        // carries the other two.
        steps = btMin(steps, m_MaxIter);
        m_Remainder = btMax(NxReal(0), m_Remainder - NxReal(steps) * m_MaxTimestep);
        return steps;
    }

    void Scene::simulate(NxReal elapsedTime)
    {
        if (!std::isfinite(elapsedTime) || elapsedTime < 0)
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "simulate: the elapsed time must not be negative.");
            return;
        }
        // Set before the shortcut for an empty scene, so that fetchResults still delivers reports
        // queued by a released actor.
        m_Simulated = true;
        // Nothing to move and no touch or overlap left to end: only the fixed timing's carried time goes on.
        const bool empty = m_Actors.empty() && m_Joints.empty() && m_Cloths.empty() && m_Touching.empty() &&
                           m_Overlaps.empty();
        if (empty)
        {
            if (m_Method != NX_TIMESTEP_VARIABLE)
                TakeFixedSteps(elapsedTime);
            return;
        }
        ApplySolverSettings();
        NxReal lastStep = 0;
        if (m_Method == NX_TIMESTEP_VARIABLE)
        {
            if (elapsedTime > 0)
                Step(lastStep = elapsedTime, 0, 1);
            else
                CollisionOnlyPass();
        }
        else
        {
            const NxU32 steps = TakeFixedSteps(elapsedTime);
            // The time was too short for a step, but objects may have been moved or created since
            // the last call, so the contacts are refreshed.
            if (steps == 0)
                CollisionOnlyPass();
            for (NxU32 i = 0; i < steps; ++i)
                Step(lastStep = m_MaxTimestep, int(i), int(steps));
        }
        for (Actor* actor : m_Actors)
            actor->AfterSimulate();
        // Contacts and overlaps are gathered once per call, after the last substep, so a touch
        // that is gone by then makes no report. The step length stays 0 after a collision-only
        // pass, which tells GatherContacts to leave the forces at zero.
        GatherContacts(lastStep);
        GatherTriggers();
    }

    // Builds the list of pairs touching now and compares it with m_Touching from the last call:
    // new pairs start a touch, common ones continue it, missing ones end it. The new list then
    // replaces the old.
    void Scene::GatherContacts(NxReal dt)
    {
        // Resting bodies may hover slightly, so points up to the skin width apart count as
        // touching: with the default 0.0025 the limit is 0.0026.
        const btScalar touchDistance = btMax(NxReal(0), Parameter(NX_SKIN_WIDTH)) + 1e-4f;
        btDispatcher& dispatcher = *m_World->getDispatcher();
        const int manifoldCount = dispatcher.getNumManifolds();

        KitVector<TouchingPair> now;
        for (int i = 0; i < manifoldCount; ++i)
        {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            Actor* a = static_cast<Actor*>(m->getBody0()->getUserPointer());
            Actor* b = static_cast<Actor*>(m->getBody1()->getUserPointer());
            if (!a || !b || a == b)
                continue;
            for (int p = 0; p < m->getNumContacts(); ++p)
                if (m->getContactPoint(p).getDistance() <= touchDistance)
                {
                    now.push_back(MakePair(a, b));
                    break;
                }
        }
        // Two actors can share several manifolds and so appear more than once. Sorting puts the
        // copies side by side for unique, and the binary searches here and in the next call depend
        // on it too.
        std::sort(now.begin(), now.end(), LessSerials);
        now.erase(std::unique(now.begin(), now.end(), SameSerials), now.end());

        for (const TouchingPair& pair : now)
        {
            const bool before = std::binary_search(m_Touching.begin(), m_Touching.end(), pair, LessSerials);
            const NxU32 flags = getActorGroupPairFlags(pair.actors[0]->getGroup(), pair.actors[1]->getGroup());
            const NxU32 events = flags & (before ? NX_NOTIFY_ON_TOUCH : NX_NOTIFY_ON_START_TOUCH);
            // Pairs whose groups asked for no such event skip the costly walk over the manifolds
            // below. They stay in the list, so their state is known if flags are set later.
            if (!events)
                continue;
            auto pending = std::make_unique<PendingContact>();
            pending->events = events;
            pending->pair.actors[0] = pair.actors[0];
            pending->pair.actors[1] = pair.actors[1];
            NxContactStreamWriter<KitVector<NxU32>> writer(pending->stream);
            btVector3 normalSum(0, 0, 0), frictionSum(0, 0, 0);
            for (int i = 0; i < manifoldCount; ++i)
            {
                const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
                Actor* a = static_cast<Actor*>(m->getBody0()->getUserPointer());
                Actor* b = static_cast<Actor*>(m->getBody1()->getUserPointer());
                const bool straight = a == pair.actors[0] && b == pair.actors[1];
                const bool swapped = a == pair.actors[1] && b == pair.actors[0];
                // Bullet may hold the two bodies in either order, so the manifold is matched both
                // ways and its shapes, normals and forces are turned to suit the pair.
                if ((!straight && !swapped) || m->getNumContacts() == 0)
                    continue;
                const btManifoldPoint& first = m->getContactPoint(0);
                ShapeCore* s0 = a->ShapeAtChild(first.m_index0);
                ShapeCore* s1 = b->ShapeAtChild(first.m_index1);
                if (swapped)
                    std::swap(s0, s1);
                // The patch normal points from the second actor's shape to the first's.
                const btScalar sign = straight ? 1 : -1;
                bool patch = false;
                for (int p = 0; p < m->getNumContacts(); ++p)
                {
                    const btManifoldPoint& pt = m->getContactPoint(p);
                    if (pt.getDistance() > touchDistance)
                        continue;
                    // The pair and patch are opened at the first point close enough, so a manifold
                    // whose points are all too far apart writes nothing. That point's normal
                    // stands for the whole patch.
                    if (!patch)
                    {
                        writer.beginPair(s0 ? s0->shape : nullptr, s1 ? s1->shape : nullptr,
                            (s0 ? 0 : NX_CONTACT_SHAPE0_DELETED) | (s1 ? 0 : NX_CONTACT_SHAPE1_DELETED));
                        writer.beginPatch(ToNx(pt.m_normalWorldOnB * sign));
                        patch = true;
                    }
                    writer.addPoint(ToNx((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), pt.getDistance());
                    // After a collision-only pass there is no step to divide by, and the sums stay
                    // zero.
                    if (dt > 0)
                    {
                        // An impulse over the step time is a force: 0.2 over a step of 0.02 gives
                        // 10.
                        normalSum += pt.m_normalWorldOnB * (sign * pt.m_appliedImpulse / dt);
                        frictionSum += (pt.m_lateralFrictionDir1 * pt.m_appliedImpulseLateral1 +
                                           pt.m_lateralFrictionDir2 * pt.m_appliedImpulseLateral2) *
                                       (sign / dt);
                    }
                }
            }
            pending->pair.sumNormalForce = ToNx(normalSum);
            pending->pair.sumFrictionForce = ToNx(frictionSum);
            // Taken after the last write, because the stream's storage may move while it grows.
            pending->pair.stream = pending->stream.data();
            m_PendingContacts.push_back(std::move(pending));
        }
        // Both actors of a remembered pair are still alive, since ForgetActor removes the pairs of
        // an actor being released.
        for (const TouchingPair& pair : m_Touching)
        {
            if (std::binary_search(now.begin(), now.end(), pair, LessSerials))
                continue;
            const NxU32 flags = getActorGroupPairFlags(pair.actors[0]->getGroup(), pair.actors[1]->getGroup());
            if (!(flags & NX_NOTIFY_ON_END_TOUCH))
                continue;
            auto pending = std::make_unique<PendingContact>();
            pending->events = NX_NOTIFY_ON_END_TOUCH;
            pending->pair.actors[0] = pair.actors[0];
            pending->pair.actors[1] = pair.actors[1];
            pending->stream.assign(1, 0);
            pending->pair.stream = pending->stream.data();
            m_PendingContacts.push_back(std::move(pending));
        }
        m_Touching.swap(now);
    }

    // Finds the shapes inside each trigger in three narrowing tests: the actor's broadphase box,
    // the shape's own box, then Bullet's contact test. The result is compared with m_Overlaps from
    // the last call to tell entering, staying and leaving apart.
    void Scene::GatherTriggers()
    {
        KitVector<TriggerOverlap> now;
        ObjectCollector candidates;
        for (Actor* triggerActor : m_Actors)
            for (ShapeCore* trigger : triggerActor->Shapes())
            {
                if (!trigger->IsTrigger())
                    continue;
                const btTransform triggerPose = trigger->WorldTransform();
                btVector3 lo, hi;
                trigger->bulletShape->getAabb(triggerPose, lo, hi);
                candidates.objects.clear();
                m_Broadphase->aabbTest(lo, hi, candidates);
                for (const btCollisionObject* object : candidates.objects)
                {
                    Actor* other = static_cast<Actor*>(object->getUserPointer());
                    // An actor does not set off its own triggers, and at least one of the two
                    // actors must be dynamic.
                    if (!other || other == triggerActor || (!other->isDynamic() && !triggerActor->isDynamic()))
                        continue;
                    for (ShapeCore* shape : other->Shapes())
                    {
                        if (shape->IsTrigger() || !GroupsCollide(trigger->group, shape->group))
                            continue;
                        const btTransform shapePose = shape->WorldTransform();
                        btVector3 lo2, hi2;
                        shape->bulletShape->getAabb(shapePose, lo2, hi2);
                        if (!TestAabbAgainstAabb2(lo, hi, lo2, hi2))
                            continue;
                        // Temporary objects carrying one shape each, so that the test covers just
                        // this pair and not the other children of the two actors. They are not
                        // added to the world.
                        btCollisionObject a, b;
                        a.setCollisionShape(trigger->bulletShape);
                        a.setWorldTransform(triggerPose);
                        b.setCollisionShape(shape->bulletShape);
                        b.setWorldTransform(shapePose);
                        TouchTest test;
                        m_World->contactPairTest(&a, &b, test);
                        if (test.touching)
                            now.push_back({ trigger, shape });
                    }
                }
            }
        auto same = [](const TriggerOverlap& x, const TriggerOverlap& y) {
            return x.trigger == y.trigger && x.other == y.other;
        };
        for (const TriggerOverlap& o : now)
        {
            const bool before =
                std::any_of(m_Overlaps.begin(), m_Overlaps.end(), [&](const TriggerOverlap& p) { return same(o, p); });
            const NxShapeFlag status = before ? NX_TRIGGER_ON_STAY : NX_TRIGGER_ON_ENTER;
            // The flags hold back the report only. The overlap is remembered anyway, so a trigger
            // that asks for leave events alone still gets them.
            if (o.trigger->flags & status)
                m_PendingTriggers.push_back({ o.trigger, o.other, status });
        }
        for (const TriggerOverlap& p : m_Overlaps)
        {
            const bool still = std::any_of(now.begin(), now.end(), [&](const TriggerOverlap& o) { return same(o, p); });
            if (!still && (p.trigger->flags & NX_TRIGGER_ON_LEAVE))
                m_PendingTriggers.push_back({ p.trigger, p.other, NX_TRIGGER_ON_LEAVE });
        }
        m_Overlaps.swap(now);
    }

    bool Scene::fetchResults(NxSimulationStatus, bool, NxU32* errorState)
    {
        if (errorState)
            *errorState = 0;
        // One simulate allows one successful fetch. The status and blocking arguments are ignored,
        // because the step has already finished on the caller's thread.
        if (!m_Simulated)
            return false;
        m_Simulated = false;
        WriteClothResults();
        KitVector<PendingTrigger> triggers;
        // The queues are emptied before any callback runs, so events queued by a callback wait for
        // the next fetch. Without a report object the events are discarded.
        triggers.swap(m_PendingTriggers);
        KitVector<std::unique_ptr<PendingContact>> contacts;
        contacts.swap(m_PendingContacts);
        if (m_TriggerReport)
            for (const PendingTrigger& t : triggers)
                m_TriggerReport->onTrigger(*t.trigger->shape, *t.other->shape, t.status);
        if (m_ContactReport)
            for (auto& c : contacts)
                m_ContactReport->onContactNotify(c->pair, c->events);
        // Broken joints: the notify may let the kit release them.
        KitVector<PendingBreak> breaks;
        // Swapped only after the trigger and contact callbacks, so a joint released in one of them
        // has already been taken out of m_PendingBreaks by releaseJoint.
        breaks.swap(m_PendingBreaks);
        for (size_t i = 0; i < breaks.size(); ++i)
        {
            JointCore* joint = breaks[i].joint;
            // An earlier notify may have released this joint. Its address is only compared until
            // it is found in the list.
            if (std::find(m_Joints.begin(), m_Joints.end(), joint) == m_Joints.end())
                continue;
            if (m_Notify && m_Notify->onJointBreak(breaks[i].value, joint->Self()))
                releaseJoint(joint->Self());
        }
        return true;
    }

    // ---- Queries -------------------------------------------------------------------------------------

    template<class Visit>
    void Scene::RayTest(const NxRay& ray, NxShapesType type, NxU32 groups, NxReal maxDist, Visit visit) const
    {
        // Written as a negated comparison so that a NaN distance is refused too. On an early
        // return the visitor is not called, and the callers' initial null or zero stands.
        if (m_Actors.empty() || !ray.orig.isFinite() || !ray.dir.isFinite() || !(maxDist >= 0))
            return;
        btVector3 lo, hi;
        m_Broadphase->getBroadphaseAabb(lo, hi);
        const btVector3 from = ToBt(ray.orig);
        const btScalar dirLength = ToBt(ray.dir).length();
        if (!(dirLength > 0))
            return;
        // Rays reach to the far side of the world's bounds at most.
        const btScalar reach = ((from - (lo + hi) * 0.5f).length() + (hi - lo).length() + 1) / dirLength;
        // Both values count in lengths of the direction, which need not be a unit vector. With a
        // direction of length 2 and a maximum of 5, the ray ends 10 away, and the visitor is given
        // 10.
        const btScalar length = btMin(btScalar(maxDist), reach);
        const btVector3 to = from + ToBt(ray.dir) * length;
        RayCollector collector;
        collector.type = type;
        collector.groups = groups;
        collector.from = from;
        collector.to = to;
        visit(collector, from, to, length * dirLength);
    }

    static void FillRaycastHit(const RawHit& raw, const btVector3& from, const btVector3& to, btScalar length,
        NxU32 hintFlags, NxRaycastHit& hit)
    {
        // Bullet's convex casts are exact only to a fraction of the ray's length: the shape's own test, whose
        // ray ends just past the shape, refines a hit found along a long ray.
        NxRay ray;
        ray.orig = ToNx(from);
        ray.dir = ToNx((to - from) / length);
        if (length > 0 && raw.shape->shape->raycast(ray, length, hintFlags, hit, false))
            return;
        // Reached when the shape's own test finds nothing: the result is cleared of anything that
        // test wrote and filled from Bullet's hit instead.
        hit = NxRaycastHit();
        hit.shape = raw.shape->shape;
        // A fraction of 0.25 on a ray of 20 puts the impact 5 from the start.
        hit.worldImpact = ToNx(from.lerp(to, raw.fraction));
        // A near-zero normal is passed on as it is, because normalizing it would divide by almost
        // nothing.
        hit.worldNormal = ToNx(raw.normal.fuzzyZero() ? raw.normal : raw.normal.normalized());
        hit.distance = raw.fraction * length;
        hit.materialIndex = raw.shape->material;
        hit.flags = hintFlags & (NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_FACE_INDEX |
                                    NX_RAYCAST_DISTANCE | NX_RAYCAST_UV);
    }

    NxShape* Scene::raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxRaycastHit& hit, NxU32 groups,
        NxReal maxDist, NxU32 hintFlags) const
    {
        NxShape* answer = nullptr;
        RayTest(worldRay, shapeType, groups, maxDist,
            [&](RayCollector& collector, const btVector3& from, const btVector3& to, btScalar length) {
                collector.closestOnly = true;
                m_World->rayTest(from, to, collector);
                const RawHit* best = nullptr;
                // The list can hold several hits even in closest mode, since nearer ones are added
                // after farther ones. On equal fractions the first stays.
                for (const RawHit& raw : collector.hits)
                    if (!best || raw.fraction < best->fraction)
                        best = &raw;
                if (best)
                {
                    // The caller's hit is written only when a shape was found.
                    FillRaycastHit(*best, from, to, length, hintFlags, hit);
                    answer = best->shape->shape;
                }
            });
        return answer;
    }

    NxU32 Scene::raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapeType,
        NxU32 groups, NxReal maxDist, NxU32 hintFlags) const
    {
        NxU32 reported = 0;
        RayTest(worldRay, shapeType, groups, maxDist,
            [&](RayCollector& collector, const btVector3& from, const btVector3& to, btScalar length) {
                collector.closestOnly = false;
                m_World->rayTest(from, to, collector);
                // Nearest first.
                std::stable_sort(collector.hits.begin(), collector.hits.end(),
                    [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
                for (const RawHit& raw : collector.hits)
                {
                    NxRaycastHit hit;
                    FillRaycastHit(raw, from, to, length, hintFlags, hit);
                    // Counted before the callback answers, so the hit at which the report stops is
                    // included.
                    ++reported;
                    if (!report.onHit(hit))
                        break;
                }
            });
        return reported;
    }

    NxU32 Scene::overlapAABBShapes(const NxBounds3& worldBounds, NxShapesType shapeType, NxU32 nbShapes,
        NxShape** shapes, NxU32 activeGroups) const
    {
        if (worldBounds.isEmpty() || !worldBounds.min.isFinite() || !worldBounds.max.isFinite())
            return 0;
        ObjectCollector candidates;
        const btVector3 lo = ToBt(worldBounds.min), hi = ToBt(worldBounds.max);
        m_Broadphase->aabbTest(lo, hi, candidates);
        NxU32 written = 0;
        for (const btCollisionObject* object : candidates.objects)
        {
            const Actor* actor = static_cast<const Actor*>(object->getUserPointer());
            if (!actor || !(shapeType & (actor->isDynamic() ? NX_DYNAMIC_SHAPES : NX_STATIC_SHAPES)))
                continue;
            for (ShapeCore* shape : actor->Shapes())
            {
                if (!((activeGroups >> shape->group) & 1u))
                    continue;
                btVector3 slo, shi;
                shape->bulletShape->getAabb(shape->WorldTransform(), slo, shi);
                // The broadphase box belongs to the whole actor, so each shape's own box is tested
                // as well. The answer rests on boxes: a shape can be listed although its surface
                // does not reach the query box.
                if (!TestAabbAgainstAabb2(lo, hi, slo, shi))
                    continue;
                // A full array ends the search, so a result equal to nbShapes may mean that more
                // shapes overlap. With nbShapes at 0 the array is never touched.
                if (written >= nbShapes)
                    return written;
                shapes[written++] = shape->shape;
            }
        }
        return written;
    }
}
