// Actors and their shapes over Bullet rigid bodies with compound shapes.
#include "Kits/PhysicsKit/BulletKit.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "Kits/PhysicsKit/BulletMeshes.h"

namespace nxbullet
{
    namespace
    {
        const NxReal kPi = 3.14159265f;

        // The interface object of one shape kind over the shared core.
        template<class Interface>
        class Shape : public Interface, public KitObject
        {
        public:
            // Holds a reference, not a copy: the setters below write straight into the core that
            // the actor and its substep code read. ShapeBlock declares the core ahead of the
            // shape, so the core exists before this reference is bound and both go in one delete.
            explicit Shape(ShapeCore& core) : m_Core(core) {}
            ~Shape() override = default;

            // The pointer is filled in by the actor right after NewShape, in its constructor and
            // in createShape, so the methods that go through the actor may be called from then on
            // and not earlier.
            NxActor& getActor() const override { return *m_Core.actor; }
            NxShapeType getType() const override { return m_Core.type; }
            // Stores the bit and reacts only when the trigger state changed. The exclusive or
            // leaves the bits that differ, so raising a flag that is already up leaves 0 there and
            // keeps the cached contacts.
            void setFlag(NxShapeFlag flag, bool value) override
            {
                const NxU32 old = m_Core.flags;
                m_Core.flags = value ? (old | flag) : (old & ~NxU32(flag));
                if ((old ^ m_Core.flags) & NX_TRIGGER_ENABLE)
                {
                    // The pairs were built while the shape had its old role, solid or trigger.
                    // Dropping their cached contacts makes Bullet work them out again, and the
                    // scene is told to drop what it holds for this shape.
                    m_Core.actor->RefilterPairs();
                    m_Core.actor->GetScene().ForgetShape(&m_Core);
                }
            }
            // For a flag made of several bits the answer is true when all of them are set, while
            // setFlag reacts as soon as one trigger bit changes.
            bool getFlag(NxShapeFlag flag) const override { return (m_Core.flags & flag) == NxU32(flag); }
            void setGroup(NxCollisionGroup group) override
            {
                // The group is refused before it is stored, so the core keeps its former group and
                // the pairs stay as they were.
                if (group >= NX_NUM_COLLISION_GROUPS)
                {
                    NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setGroup: shape group %u is out of range.", unsigned(group));
                    return;
                }
                m_Core.group = group;
                // Contacts already cached were accepted under the old group; without this they
                // would live on until the pair separates.
                m_Core.actor->RefilterPairs();
            }
            NxCollisionGroup getGroup() const override { return m_Core.group; }
            void setMaterial(NxMaterialIndex index) override
            {
                m_Core.material = index;
                m_Core.actor->RefilterPairs();  // contact points keep the values they were made with
            }
            NxMaterialIndex getMaterial() const override { return m_Core.material; }
            void setSkinWidth(NxReal skinWidth) override
            {
                // Negative widths are refused except exactly -1, and NaN and infinity fail the
                // first test. The value is only stored: the Bullet shape and its margin do not
                // change here.
                if (!std::isfinite(skinWidth) || (skinWidth < 0 && skinWidth != -1))
                {
                    NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setSkinWidth: the skin width is invalid.");
                    return;
                }
                m_Core.skinWidth = skinWidth;
            }
            NxReal getSkinWidth() const override { return m_Core.skinWidth; }
            void setLocalPose(const NxMat34& pose) override
            {
                if (!pose.isFinite())
                {
                    NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setLocalPose: the pose is not finite.");
                    return;
                }
                // Compared after conversion, so both sides went through the same rounding. A pose
                // set again to its present value then costs nothing, where a refit would recompute
                // the compound's bounds and touch the broadphase.
                const btTransform localPose = ToBt(pose);
                if (localPose == m_Core.localPose)
                    return;
                m_Core.localPose = localPose;
                m_Core.actor->RefitShape(m_Core);
            }
            NxMat34 getLocalPose() const override { return ToNx(m_Core.localPose); }
            void setLocalPosition(const NxVec3& position) override
            {
                // Goes through setLocalPose to share its finite check, its early return and the
                // refit; the rotation is the one already stored.
                NxMat34 pose = getLocalPose();
                pose.t = position;
                setLocalPose(pose);
            }
            NxMat34 getGlobalPose() const override { return ToNx(m_Core.WorldTransform()); }
            void setGlobalPose(const NxMat34& pose) override
            {
                if (!pose.isFinite())
                {
                    NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setGlobalPose: the pose is not finite.");
                    return;
                }
                // The shape is fixed to its actor, so the whole actor moves. World pose is actor
                // pose times local pose, hence the wanted pose times the inverse local pose.
                // Without rotation, a shape at local (0, 1, 0) sent to (5, 3, 0) puts the actor at
                // (5, 2, 0), and the actor's other shapes follow.
                m_Core.actor->setGlobalPose(ToNx(ToBt(pose) * m_Core.localPose.inverse()));
            }
            void setCCDSkeleton(NxCCDSkeleton* skeleton) override
            {
                // The actor's swept radius is the smallest among its shapes' skeletons, so the
                // settings have to be derived again after the swap. Null takes the skeleton off.
                m_Core.SetSkeleton(static_cast<CCDSkeleton*>(skeleton));
                m_Core.actor->ApplySettings();
            }
            NxCCDSkeleton* getCCDSkeleton() const override { return m_Core.skeleton; }
            NxVec3 getGlobalPosition() const override { return ToNx(m_Core.WorldTransform().getOrigin()); }
            void getWorldBounds(NxBounds3& bounds) const override
            {
                // A wheel's Bullet shape is empty and knows nothing of the size, so the bounds
                // come from dims: x is the radius, y the suspension travel. At the origin,
                // unrotated, radius 0.5 and travel 0.3 give y from -0.8 to 0.5 and x, z within
                // 0.5. The radius counts along every world axis, so the box holds for any
                // orientation.
                if (m_Core.IsWheel())
                {
                    // The wheel from the top of its suspension to full extension.
                    const btTransform world = m_Core.WorldTransform();
                    const btVector3 top = world.getOrigin();
                    const btVector3 bottom = world * btVector3(0, -m_Core.dims.y, 0);
                    const btVector3 r(m_Core.dims.x, m_Core.dims.x, m_Core.dims.x);
                    bounds.setEmpty();
                    bounds.include(ToNx(top - r));
                    bounds.include(ToNx(top + r));
                    bounds.include(ToNx(bottom - r));
                    bounds.include(ToNx(bottom + r));
                    return;
                }
                btVector3 lo, hi;
                m_Core.bulletShape->getAabb(m_Core.WorldTransform(), lo, hi);
                bounds.setEmpty();
                bounds.include(ToNx(lo));
                bounds.include(ToNx(hi));
            }
            // Picks the method by geometry: boxes by slabs, convex hulls, meshes and height fields
            // by their triangles, spheres and capsules through Bullet. Wheels cannot be hit. On a
            // miss the function returns false and leaves hit as it was.
            bool raycast(const NxRay& ray, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit, bool) const override
            {
                // Written as a negated comparison so that a NaN distance is refused along with a
                // negative one.
                if (!ray.orig.isFinite() || !ray.dir.isFinite() || !(maxDist >= 0) || m_Core.IsWheel())
                    return false;
                if (m_Core.type == NX_SHAPE_BOX)
                    return RaycastBox(ray, maxDist, hintFlags, hit);
                if (const TriangleGeometry* faces = m_Core.Faces())
                    return RaycastFaces(*faces, ray, maxDist, hintFlags, hit);
                // A finite end beyond the shape: the ray is cut where it leaves the shape's bounds.
                btVector3 lo, hi;
                const btTransform world = m_Core.WorldTransform();
                m_Core.bulletShape->getAabb(world, lo, hi);
                const btVector3 from = ToBt(ray.orig);
                // Distance to the middle of the bounds, plus their whole diagonal, plus 1, is sure
                // to end beyond the shape. With the origin 10 from the middle and a diagonal of 2
                // the reach is 13, so a huge maxDist is cut to 13 and the hit fraction keeps its
                // precision.
                const btScalar reach = (from - (lo + hi) * 0.5f).length() + (hi - lo).length() + 1;
                const btScalar length = btMin(btScalar(maxDist), reach);
                const btVector3 to = from + ToBt(ray.dir) * length;
                btCollisionWorld::ClosestRayResultCallback result(from, to);
                btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
                btCollisionWorld::rayTestSingle(fromT, toT, m_Core.actor->Body(), m_Core.bulletShape, world, result);
                if (!result.hasHit())
                    return false;
                hit = NxRaycastHit();
                hit.shape = const_cast<Shape*>(this);
                hit.worldImpact = ToNx(result.m_hitPointWorld);
                hit.worldNormal = ToNx(result.m_hitNormalWorld.normalized());
                // The fraction runs over the shortened segment, not over maxDist: a length of 13
                // and a fraction of 0.25 give 3.25. On this path ray.dir is taken as a unit
                // vector, while the box and triangle paths divide its length out themselves.
                hit.distance = result.m_closestHitFraction * length;
                hit.materialIndex = m_Core.material;
                hit.flags = hintFlags & (NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_FACE_INDEX |
                                            NX_RAYCAST_DISTANCE | NX_RAYCAST_UV);
                return true;
            }

        protected:
            // A box exactly: the slabs of its faces in its own frame (Bullet's convex cast is approximate).
            bool RaycastBox(const NxRay& ray, NxReal maxDist, NxU32 hintFlags, NxRaycastHit& hit) const
            {
                // The direction may have any length above zero. The slab test runs in multiples of
                // it, and speed converts between those multiples and real distances. A zero
                // direction hits nothing.
                const btScalar speed = ToBt(ray.dir).length();
                if (!(speed > 0))
                    return false;
                const btTransform world = m_Core.WorldTransform();
                const btTransform inverse = world.inverse();
                const btVector3 origin = inverse * ToBt(ray.orig);
                const btVector3 direction = inverse.getBasis() * ToBt(ray.dir);
                const btVector3 half = ToBt(m_Core.dims);
                // Ray parameters: the point orig + dir * t lies t * |dir| from the origin.
                btScalar enter = -BT_LARGE_FLOAT, leave = btScalar(maxDist) / speed;
                // Stays -1 until some slab is entered. It also remembers which face the ray came
                // through, from which the normal is built at the end.
                int enterAxis = -1;
                btScalar enterSign = 0;
                for (int axis = 0; axis < 3; ++axis)
                {
                    const btScalar o = origin[axis], d = direction[axis], h = half[axis];
                    // The ray runs parallel to this pair of faces. Dividing would give infinities
                    // or NaN, so the origin alone decides: outside the slab is a miss, inside the
                    // slab puts no limit on the ray.
                    if (d == 0)
                    {
                        if (o < -h || o > h)
                            return false;
                        continue;
                    }
                    // Half extent 1, origin -3, direction +1: t0 is 2, t1 is 4, and the sign -1
                    // gives the normal of the lower face. From +3 with direction -1 the values
                    // come out as 4 and 2, are swapped, and the sign +1 names the upper face.
                    btScalar t0 = (-h - o) / d, t1 = (h - o) / d, sign = -1;
                    if (t0 > t1)
                    {
                        std::swap(t0, t1);
                        sign = 1;
                    }
                    // The box is entered once the last slab is entered, so the largest entry wins.
                    // The strict comparison keeps the lower axis when two are equal, which gives a
                    // ray through an edge one definite normal.
                    if (t0 > enter)
                    {
                        enter = t0;
                        enterAxis = axis;
                        enterSign = sign;
                    }
                    // The box is left as soon as the first slab is left. leave started at the
                    // maximum distance, so the test below covers rays that are too short as well.
                    // A box touched exactly at the maximum distance still counts.
                    leave = btMin(leave, t1);
                }
                // Missed, behind the origin, beyond the distance, or starting inside.
                if (enterAxis < 0 || enter > leave || enter < 0)
                    return false;
                btVector3 localNormal(0, 0, 0);
                localNormal[enterAxis] = enterSign;
                hit = NxRaycastHit();
                hit.shape = const_cast<Shape*>(this);
                hit.worldImpact = ToNx(ToBt(ray.orig) + ToBt(ray.dir) * enter);
                hit.worldNormal = ToNx(world.getBasis() * localNormal);
                // Back from the ray parameter to a distance: a direction of length 2 with enter
                // 1.5 gives 3.
                hit.distance = enter * speed;
                hit.materialIndex = m_Core.material;
                hit.flags = hintFlags & (NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_FACE_INDEX |
                                            NX_RAYCAST_DISTANCE | NX_RAYCAST_UV);
                return true;
            }

            // Meshes and height fields exactly: the nearest face, its index and the barycentric u, v of the hit.
            bool RaycastFaces(const TriangleGeometry& faces, const NxRay& ray, NxReal maxDist, NxU32 hintFlags,
                NxRaycastHit& hit) const
            {
                const btScalar speed = ToBt(ray.dir).length();
                if (!(speed > 0))
                    return false;
                const btTransform world = m_Core.WorldTransform();
                const btTransform inverse = world.inverse();
                const btVector3 origin = inverse * ToBt(ray.orig);
                // The direction is normalised here, so maxDist and the distance found are true
                // lengths. The shape's transform is rigid, which makes a distance in its frame the
                // same in the world.
                const btVector3 direction = inverse.getBasis() * (ToBt(ray.dir) / speed);
                // A convex hull is hit from outside only; meshes and fields as their flags say.
                const bool doubleSided = m_Core.type != NX_SHAPE_CONVEX && (m_Core.meshFlags & NX_MESH_DOUBLE_SIDED);
                TriangleGeometry::Hit found;
                if (!faces.Raycast(origin, direction, btScalar(maxDist), doubleSided, found))
                    return false;
                hit = NxRaycastHit();
                hit.shape = const_cast<Shape*>(this);
                // The triangle test answered in the shape's frame: the point takes the full
                // transform, the normal the rotation alone.
                hit.worldImpact = ToNx(world * (origin + direction * found.distance));
                hit.worldNormal = ToNx(world.getBasis() * found.normal);
                hit.distance = found.distance;
                hit.faceID = found.face;
                hit.internalFaceID = found.face;
                hit.u = found.u;
                hit.v = found.v;
                hit.materialIndex = m_Core.material;
                hit.flags = hintFlags & (NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_FACE_INDEX |
                                            NX_RAYCAST_DISTANCE | NX_RAYCAST_UV);
                return true;
            }

            // The part of a descriptor that all shape kinds share; the saveToDesc methods of
            // convex, mesh and height field add their own fields. userData and name are read from
            // the interface object, which is also where ShapeCore::FillFrom puts them.
            void FillBase(NxShapeDesc& desc) const
            {
                desc.localPose = ToNx(m_Core.localPose);
                desc.shapeFlags = m_Core.flags;
                desc.group = m_Core.group;
                desc.materialIndex = m_Core.material;
                desc.ccdSkeleton = m_Core.skeleton;
                desc.density = m_Core.density;
                desc.mass = m_Core.mass;
                desc.skinWidth = m_Core.skinWidth;
                desc.userData = this->userData;
                desc.name = this->name;
            }

            void Resize()
            {
                // Changing the size in place keeps the Bullet shape's address, so the compound's
                // child stays valid and the actor remains in the world with its contacts. A new
                // shape object means a new address, and then the compound has to be built again.
                if (m_Core.FitBulletShape())
                    m_Core.actor->RefitShape(m_Core);
                else
                {
                    m_Core.MakeBulletShape();
                    m_Core.actor->RebuildCollision();
                }
            }
            ShapeCore& m_Core;
        };

        class BoxShape final : public Shape<NxBoxShape>
        {
        public:
            using Shape::Shape;
            NxBoxShape* isBox() override { return this; }
            void setDimensions(const NxVec3& halfExtents) override
            {
                // An extent of zero is accepted, a negative or non-finite one is not. A refused
                // call leaves the old size.
                if (!halfExtents.isFinite() || halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0)
                {
                    NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setDimensions: the dimensions are invalid.");
                    return;
                }
                if (halfExtents == m_Core.dims)
                    return;
                m_Core.dims = halfExtents;
                Resize();
            }
            NxVec3 getDimensions() const override { return m_Core.dims; }
        };

        // Shared by radius, height and inverse wheel mass, with what naming the setter in the
        // report. Zero is refused because StepWheels divides by both the wheel's radius and its
        // inverse mass. NaN and infinity fail isfinite.
        bool CheckRadius(NxReal r, const char* what)
        {
            if (std::isfinite(r) && r > 0)
                return true;
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the value must be positive.", what);
            return false;
        }

        class SphereShape final : public Shape<NxSphereShape>
        {
        public:
            using Shape::Shape;
            NxSphereShape* isSphere() override { return this; }
            void setRadius(NxReal radius) override
            {
                // The check comes first, so an invalid value is reported even though nothing would
                // change; an unchanged radius ends here without a refit.
                if (!CheckRadius(radius, "setRadius") || radius == m_Core.dims.x)
                    return;
                m_Core.dims.x = radius;
                Resize();
            }
            NxReal getRadius() const override { return m_Core.dims.x; }
        };

        class CapsuleShape final : public Shape<NxCapsuleShape>
        {
        public:
            using Shape::Shape;
            NxCapsuleShape* isCapsule() override { return this; }
            void setRadius(NxReal radius) override
            {
                if (!CheckRadius(radius, "setRadius") || radius == m_Core.dims.x)
                    return;
                m_Core.dims.x = radius;
                Resize();
            }
            NxReal getRadius() const override { return m_Core.dims.x; }
            // The height is the distance between the centres of the two caps, as in Bullet's
            // capsule: radius 0.5 and height 1 stand 2 tall.
            void setHeight(NxReal height) override
            {
                if (!CheckRadius(height, "setHeight") || height == m_Core.dims.y)
                    return;
                m_Core.dims.y = height;
                Resize();
            }
            NxReal getHeight() const override { return m_Core.dims.y; }
        };

        // The variant that lets zero pass: no suspension travel and no brake torque are ordinary
        // values for a wheel.
        bool CheckNotNegative(NxReal v, const char* what)
        {
            if (std::isfinite(v) && v >= 0)
                return true;
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the value must not be negative.", what);
            return false;
        }

        // A wheel has no collision geometry to refit, so its setters just write the core.
        // Actor::StepWheels reads these values afresh in the next substep that it runs; no rebuild
        // or refresh is needed after a change.
        class WheelShape final : public Shape<NxWheelShape>
        {
        public:
            using Shape::Shape;
            NxWheelShape* isWheel() override { return this; }
            void setRadius(NxReal radius) override
            {
                if (CheckRadius(radius, "setRadius"))
                    m_Core.dims.x = radius;
            }
            NxReal getRadius() const override { return m_Core.dims.x; }
            void setSuspensionTravel(NxReal travel) override
            {
                if (CheckNotNegative(travel, "setSuspensionTravel"))
                    m_Core.dims.y = travel;
            }
            NxReal getSuspensionTravel() const override { return m_Core.dims.y; }
            void setSuspension(const NxSpringDesc& spring) override
            {
                if (!spring.isValid())
                {
                    NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setSuspension: the spring is invalid.");
                    return;
                }
                m_Core.suspension = spring;
            }
            NxSpringDesc getSuspension() const override { return m_Core.suspension; }
            void setLongitudalTireForceFunction(const NxTireFunctionDesc& function) override
            {
                if (CheckFunction(function, "setLongitudalTireForceFunction"))
                    m_Core.longitudinal = function;
            }
            NxTireFunctionDesc getLongitudalTireForceFunction() const override { return m_Core.longitudinal; }
            void setLateralTireForceFunction(const NxTireFunctionDesc& function) override
            {
                if (CheckFunction(function, "setLateralTireForceFunction"))
                    m_Core.lateral = function;
            }
            NxTireFunctionDesc getLateralTireForceFunction() const override { return m_Core.lateral; }
            void setInverseWheelMass(NxReal inverseMass) override
            {
                if (CheckRadius(inverseMass, "setInverseWheelMass"))
                    m_Core.inverseWheelMass = inverseMass;
            }
            NxReal getInverseWheelMass() const override { return m_Core.inverseWheelMass; }
            void setWheelFlags(NxU32 flags) override { m_Core.wheelFlags = flags; }
            NxU32 getWheelFlags() const override { return m_Core.wheelFlags; }
            // The torque holds until it is set again: StepWheels applies it in every substep it
            // runs, and AfterSimulate does not clear it as it clears forces. A non-finite value is
            // ignored without a report. The sign decides which way the wheel spins up.
            void setMotorTorque(NxReal torque) override
            {
                if (std::isfinite(torque))
                    m_Core.motorTorque = torque;
            }
            NxReal getMotorTorque() const override { return m_Core.motorTorque; }
            void setBrakeTorque(NxReal torque) override
            {
                if (CheckNotNegative(torque, "setBrakeTorque"))
                    m_Core.brakeTorque = torque;
            }
            NxReal getBrakeTorque() const override { return m_Core.brakeTorque; }
            // In radians, about the wheel's local y axis. It turns the axle when the tire's frame
            // is built; the shape's pose itself stays put.
            void setSteerAngle(NxReal angle) override
            {
                if (std::isfinite(angle))
                    m_Core.steerAngle = angle;
            }
            NxReal getSteerAngle() const override { return m_Core.steerAngle; }
            // Both an input and a result, in radians per second: the value set here is the
            // starting point, and StepWheels then changes it by motor, brake and the tire's grip
            // on the ground.
            void setAxleSpeed(NxReal speed) override
            {
                if (std::isfinite(speed))
                    m_Core.axleSpeed = speed;
            }
            NxReal getAxleSpeed() const override { return m_Core.axleSpeed; }
            bool getContact(NxWheelContactData& data) const override
            {
                // The contact is the one from the last StepWheels. A sleeping body skips that
                // step, so its wheels go on reporting the contact they fell asleep with. Without
                // contact, data is left untouched.
                if (!m_Core.wheelTouching)
                    return false;
                data = m_Core.wheelContact;
                return true;
            }

        private:
            static bool CheckFunction(const NxTireFunctionDesc& function, const char* what)
            {
                if (function.isValid())
                    return true;
                NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the tire function is invalid.", what);
                return false;
            }
        };

        class ConvexShape final : public Shape<NxConvexShape>
        {
        public:
            using Shape::Shape;
            NxConvexShape* isConvexMesh() override { return this; }
            NxConvexMesh& getConvexMesh() const override { return *m_Core.convex; }
            void saveToDesc(NxConvexShapeDesc& desc) const override
            {
                // The mesh goes into the descriptor as a bare pointer with no reference added, so
                // the descriptor does not keep the mesh alive.
                FillBase(desc);
                desc.meshData = m_Core.convex;
                desc.meshFlags = m_Core.meshFlags;
            }
        };

        class TriangleMeshShape final : public Shape<NxTriangleMeshShape>
        {
        public:
            using Shape::Shape;
            NxTriangleMeshShape* isTriangleMesh() override { return this; }
            NxTriangleMesh& getTriangleMesh() const override { return *m_Core.triangles; }
            void saveToDesc(NxTriangleMeshShapeDesc& desc) const override
            {
                FillBase(desc);
                desc.meshData = m_Core.triangles;
                desc.meshFlags = m_Core.meshFlags;
            }
        };

        class HeightFieldShape final : public Shape<NxHeightFieldShape>
        {
        public:
            using Shape::Shape;
            NxHeightFieldShape* isHeightField() override { return this; }
            NxHeightField& getHeightField() const override { return *m_Core.field; }
            void saveToDesc(NxHeightFieldShapeDesc& desc) const override
            {
                FillBase(desc);
                desc.heightField = m_Core.field;
                desc.heightScale = m_Core.heightScale;
                desc.rowScale = m_Core.rowScale;
                desc.columnScale = m_Core.columnScale;
                desc.materialIndexHighBits = m_Core.highBits;
                desc.holeMaterial = m_Core.holeMaterial;
                desc.meshFlags = m_Core.meshFlags;
            }
            bool getHeightAt(NxReal x, NxReal z, NxReal& height) const override
            {
                // Passes the same scales, material bits and hole material with which
                // MakeBulletShape builds the collision triangles, so the question is put to the
                // field under the same settings.
                return m_Core.field->HeightAt(x, z, m_Core.heightScale, m_Core.rowScale, m_Core.columnScale,
                    m_Core.highBits, m_Core.holeMaterial, height);
            }
        };

        // The core and its interface object in one allocation.
        template<class S>
        struct ShapeBlock : KitObject
        {
            // Order and place matter. The shape's constructor binds to the core, so the core comes
            // first. DeleteShape turns the core's address back into the block's, so nothing with a
            // size may be put in front of it.
            ShapeCore core;
            S shape{ core };
        };

        // Makes a bare block and links the core to its interface object. The type is not stored
        // here; FillFrom writes it, and DeleteShape relies on it to choose the same block type
        // again. A new shape kind needs a case in both switches. Types without a case become
        // capsules.
        ShapeCore* NewShape(NxShapeType type)
        {
            switch (type)
            {
                case NX_SHAPE_BOX: { auto* b = new ShapeBlock<BoxShape>; b->core.shape = &b->shape; return &b->core; }
                case NX_SHAPE_SPHERE: { auto* b = new ShapeBlock<SphereShape>; b->core.shape = &b->shape; return &b->core; }
                case NX_SHAPE_CONVEX: { auto* b = new ShapeBlock<ConvexShape>; b->core.shape = &b->shape; return &b->core; }
                case NX_SHAPE_MESH: { auto* b = new ShapeBlock<TriangleMeshShape>; b->core.shape = &b->shape; return &b->core; }
                case NX_SHAPE_HEIGHTFIELD: { auto* b = new ShapeBlock<HeightFieldShape>; b->core.shape = &b->shape; return &b->core; }
                case NX_SHAPE_WHEEL: { auto* b = new ShapeBlock<WheelShape>; b->core.shape = &b->shape; return &b->core; }
                default: { auto* b = new ShapeBlock<CapsuleShape>; b->core.shape = &b->shape; return &b->core; }
            }
        }

        void DeleteShape(ShapeCore* core)
        {
            // References and geometry are given back while the core still exists. The caller must
            // have taken the actor out of the world, or rebuilt its compound without this shape,
            // because the Bullet shape dies here.
            core->SetSkeleton(nullptr);
            core->ReleaseGeometry();
            switch (core->type)
            {
                case NX_SHAPE_BOX: delete reinterpret_cast<ShapeBlock<BoxShape>*>(core); break;
                case NX_SHAPE_SPHERE: delete reinterpret_cast<ShapeBlock<SphereShape>*>(core); break;
                case NX_SHAPE_CONVEX: delete reinterpret_cast<ShapeBlock<ConvexShape>*>(core); break;
                case NX_SHAPE_MESH: delete reinterpret_cast<ShapeBlock<TriangleMeshShape>*>(core); break;
                case NX_SHAPE_HEIGHTFIELD: delete reinterpret_cast<ShapeBlock<HeightFieldShape>*>(core); break;
                case NX_SHAPE_WHEEL: delete reinterpret_cast<ShapeBlock<WheelShape>*>(core); break;
                default: delete reinterpret_cast<ShapeBlock<CapsuleShape>*>(core); break;
            }
        }

        btQuaternion Slerp(const btQuaternion& a, const btQuaternion& b, btScalar t) { return a.slerp(b, t); }
    }

    // ---- ShapeCore ----------------------------------------------------------------------------------

    void ShapeCore::MakeBulletShape()
    {
        // The core owns its Bullet shape and the compound merely points to it. Replacing the shape
        // leaves a compound that already holds it with the old address until RebuildCollision
        // runs, which is what Resize does next.
        delete bulletShape;
        bulletShape = nullptr;
        switch (type)
        {
            case NX_SHAPE_BOX: bulletShape = new btBoxShape(ToBt(dims)); break;
            case NX_SHAPE_SPHERE: bulletShape = new btSphereShape(dims.x); break;
            case NX_SHAPE_CONVEX:
            {
                const NxU32 count = convex->getCount(0, 0);
                // Bullet steps through the vertices by sizeof(NxVec3) and copies them, so the hull
                // does not depend on the mesh's array afterwards.
                auto* hull = new btConvexHullShape(&convex->getVertices()[0].x, int(count), int(sizeof(NxVec3)));
                // Bullet's margin lies outside the hull: keep it thin so that contacts sit on the faces.
                hull->setMargin(btScalar(0.001));
                bulletShape = hull;
                break;
            }
            case NX_SHAPE_MESH:
                // The triangle tree belongs to the mesh and can serve many shapes. The wrapper at
                // scale 1 gives this shape an object of its own, with its own user pointer, that
                // can be deleted without touching the tree.
                bulletShape = new btScaledBvhTriangleMeshShape(triangles->Geometry().Tree(), btVector3(1, 1, 1));
                break;
            case NX_SHAPE_HEIGHTFIELD:
            {
                // Height-field triangles depend on this shape's scales, so they are built per
                // shape and owned by the core. The wrapper over the old tree was deleted at the
                // top, before the tree goes here.
                delete fieldGeometry;
                fieldGeometry = field->Build(heightScale, rowScale, columnScale, highBits, holeMaterial).release();
                // With nothing to collide with, the shape still gets a Bullet object. It keeps its
                // place in the compound, and the child indices of the shapes after it stay in
                // step.
                if (fieldGeometry->Empty())
                    bulletShape = new btEmptyShape();
                else
                    bulletShape = new btScaledBvhTriangleMeshShape(fieldGeometry->Tree(), btVector3(1, 1, 1));
                break;
            }
            // A wheel is its ray: its child in the compound touches nothing.
            case NX_SHAPE_WHEEL: bulletShape = new btEmptyShape(); break;
            default: bulletShape = new btCapsuleShape(dims.x, dims.y); break;
        }
        bulletShape->setUserPointer(this);
    }

    bool ShapeCore::FitBulletShape()
    {
        // Changes the existing Bullet object to the size in dims and answers whether that was
        // possible. Box, sphere and capsule can do it, and those are the shapes whose setters call
        // Resize; for the rest false tells the caller to make a new object.
        switch (type)
        {
            case NX_SHAPE_BOX:
            {
                // A new box starts from the default margin, its dimensions inside it, and then takes the
                // smaller margin its least extent allows.
                auto* box = static_cast<btBoxShape*>(bulletShape);
                const btVector3 halfExtents = ToBt(dims);
                // The base class's setter is named on purpose: btBoxShape's own setMargin would
                // also shift the stored dimensions by the difference between the margins, and
                // these are still the old box's.
                box->btConvexInternalShape::setMargin(CONVEX_DISTANCE_MARGIN);
                box->setImplicitShapeDimensions(halfExtents * box->getLocalScaling() -
                    btVector3(CONVEX_DISTANCE_MARGIN, CONVEX_DISTANCE_MARGIN, CONVEX_DISTANCE_MARGIN));
                // Bullet takes a tenth of the least extent when that is below the default margin
                // of 0.04. A half extent of 0.1 is first stored as 0.06 plus margin 0.04, then as
                // 0.09 plus margin 0.01: the outer size stays 0.1.
                box->setSafeMargin(halfExtents);
                return true;
            }
            case NX_SHAPE_SPHERE: static_cast<btSphereShape*>(bulletShape)->setUnscaledRadius(dims.x); return true;
            case NX_SHAPE_CAPSULE:
            {
                // Along y: the radius is the whole margin.
                auto* capsule = static_cast<btCapsuleShape*>(bulletShape);
                // Radius 0.5 and height 2 are stored as (0.5, 1, 0.5): the middle value is half
                // the distance between the cap centres.
                capsule->setImplicitShapeDimensions(btVector3(dims.x, 0.5f * dims.y, dims.x));
                capsule->btConvexInternalShape::setMargin(dims.x);
                return true;
            }
            default: return false;
        }
    }

    // The triangles for exact ray tests, or null for kinds without any. A height field has them
    // from MakeBulletShape on; before that its pointer is handed out as it stands.
    const TriangleGeometry* ShapeCore::Faces() const
    {
        switch (type)
        {
            case NX_SHAPE_CONVEX: return &convex->Faces();
            case NX_SHAPE_MESH: return &triangles->Geometry();
            case NX_SHAPE_HEIGHTFIELD: return fieldGeometry;
            default: return nullptr;
        }
    }

    void ShapeCore::FillFrom(const NxShapeDesc& desc)
    {
        // Copies a descriptor into the core. NewShape must have linked the interface object, since
        // userData and name go there. The switches elsewhere go by type while the chain below goes
        // by the descriptor's class, so the two have to agree. No Bullet shape is made yet.
        type = desc.type;
        localPose = ToBt(desc.localPose);
        flags = desc.shapeFlags;
        group = desc.group;
        material = desc.materialIndex;
        density = desc.density;
        mass = desc.mass;
        skinWidth = desc.skinWidth;
        shape->userData = desc.userData;
        shape->name = desc.name;
        // dims means something else for each kind: half extents for a box, radius in x for a
        // sphere, radius and height for a capsule, radius and suspension travel for a wheel.
        // Places without a use are zero.
        if (auto* box = dynamic_cast<const NxBoxShapeDesc*>(&desc))
            dims = box->dimensions;
        else if (auto* sphere = dynamic_cast<const NxSphereShapeDesc*>(&desc))
            dims = NxVec3(sphere->radius, 0, 0);
        else if (auto* capsule = dynamic_cast<const NxCapsuleShapeDesc*>(&desc))
        {
            dims = NxVec3(capsule->radius, capsule->height, 0);
            capsuleFlags = capsule->flags;
        }
        else if (auto* wheel = dynamic_cast<const NxWheelShapeDesc*>(&desc))
        {
            dims = NxVec3(wheel->radius, wheel->suspensionTravel, 0);
            suspension = wheel->suspension;
            longitudinal = wheel->longitudalTireForceFunction;
            lateral = wheel->lateralTireForceFunction;
            inverseWheelMass = wheel->inverseWheelMass;
            wheelFlags = wheel->wheelFlags;
            motorTorque = wheel->motorTorque;
            brakeTorque = wheel->brakeTorque;
            steerAngle = wheel->steerAngle;
        }
        else if (auto* hull = dynamic_cast<const NxConvexShapeDesc*>(&desc))
        {
            convex = static_cast<ConvexMesh*>(hull->meshData);
            // The core holds a reference for as long as it points to the mesh; ReleaseGeometry
            // gives it back.
            convex->AddReference();
            meshFlags = hull->meshFlags;
        }
        else if (auto* mesh = dynamic_cast<const NxTriangleMeshShapeDesc*>(&desc))
        {
            triangles = static_cast<TriangleMesh*>(mesh->meshData);
            triangles->AddReference();
            meshFlags = mesh->meshFlags;
        }
        else if (auto* ground = dynamic_cast<const NxHeightFieldShapeDesc*>(&desc))
        {
            field = static_cast<HeightField*>(ground->heightField);
            // A field is told which core uses it, not merely that a user was added, and
            // ReleaseGeometry must take off this same core.
            field->AddUser(this);
            heightScale = ground->heightScale;
            rowScale = ground->rowScale;
            columnScale = ground->columnScale;
            highBits = ground->materialIndexHighBits;
            holeMaterial = ground->holeMaterial;
            meshFlags = ground->meshFlags;
        }
        SetSkeleton(static_cast<CCDSkeleton*>(desc.ccdSkeleton));
    }

    void ShapeCore::ReleaseGeometry()
    {
        // Wrappers go before what they wrap: the Bullet shape may point into the field's triangles
        // or the mesh's tree, so it is deleted first and the references are dropped afterwards.
        // All pointers end up null, so a second call does nothing.
        delete bulletShape;
        bulletShape = nullptr;
        delete fieldGeometry;
        fieldGeometry = nullptr;
        if (convex)
            convex->RemoveReference();
        if (triangles)
            triangles->RemoveReference();
        if (field)
            field->RemoveUser(this);
        convex = nullptr;
        triangles = nullptr;
        field = nullptr;
    }

    NxReal ShapeCore::Volume() const
    {
        // Half extents 1, 2, 3 give 8 * 6 = 48. A capsule is a cylinder plus one ball: radius 0.5
        // and height 1 give about 0.785 + 0.524 = 1.309. Meshes, height fields and wheels answer
        // 0, so they add to an actor's mass only through an explicit mass of their own.
        switch (type)
        {
            case NX_SHAPE_BOX: return 8 * dims.x * dims.y * dims.z;
            case NX_SHAPE_SPHERE: return 4.0f / 3.0f * kPi * dims.x * dims.x * dims.x;
            case NX_SHAPE_CONVEX: return convex->Volume();
            case NX_SHAPE_MESH:
            case NX_SHAPE_HEIGHTFIELD:
            case NX_SHAPE_WHEEL: return 0;
            default: return kPi * dims.x * dims.x * dims.y + 4.0f / 3.0f * kPi * dims.x * dims.x * dims.x;
        }
    }

    void ShapeCore::SetSkeleton(CCDSkeleton* newSkeleton)
    {
        // The new reference is taken before the old one is dropped. Setting the skeleton a shape
        // already has would otherwise let the count fall to zero in between. DeleteShape passes
        // null to let go for good.
        if (newSkeleton)
            newSkeleton->AddReference();
        if (skeleton)
            skeleton->RemoveReference();
        skeleton = newSkeleton;
    }

    // localPose is relative to the actor's frame. The Bullet body's transform sits at the centre
    // of mass and would be the wrong base here.
    btTransform ShapeCore::WorldTransform() const { return actor->ActorPose() * localPose; }

    // ---- Actor --------------------------------------------------------------------------------------

    Actor::Actor(Scene& scene, const NxActorDesc& desc, NxU32 serial)
        : m_Scene(scene), m_Serial(serial), m_Dynamic(desc.body != nullptr), m_Group(desc.group)
    {
        userData = desc.userData;
        name = desc.name;
        // The compound keeps a bounding tree over its children and reserves room for the
        // descriptor's shapes. The body is constructed with no mass; the real values follow in
        // ApplyMassProperties, once flags and inertia are known.
        m_Compound.reset(new btCompoundShape(true, int(desc.shapes.size())));
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, m_Compound.get());
        m_Body.reset(new btRigidBody(info));
        m_Body->setUserPointer(this);
        // The first flag makes Bullet call its contact-added callback for this body's contacts,
        // where friction and restitution can be set per contact; the body's own values are zeroed
        // below.
        m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                                  (m_Dynamic ? 0 : btCollisionObject::CF_STATIC_OBJECT));
        m_Body->setFriction(0);
        m_Body->setRestitution(0);
        m_Body->setWorldTransform(ToBt(desc.globalPose));
        // Bullet keeps a second transform for interpolation and takes a kinematic body's velocity
        // from the gap between the two. Setting both means the body starts at rest in its place.
        m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());

        for (const NxShapeDesc* shapeDesc : desc.shapes)
        {
            // The steps build on one another: the block, its actor, the descriptor's values, then
            // the Bullet shape made from those values. The two lists run in parallel, and
            // releaseShape erases the same index from both.
            ShapeCore* core = NewShape(shapeDesc->type);
            core->actor = this;
            core->FillFrom(*shapeDesc);
            core->MakeBulletShape();
            m_Shapes.push_back(core);
            m_ShapeList.push_back(core->shape);
        }

        if (m_Dynamic)
        {
            const NxBodyDesc& body = *desc.body;
            m_CMassLocal = ToBt(body.massLocalPose);
            m_Mass = body.mass;
            m_Inertia = ToBt(body.massSpaceInertia);
            m_BodyFlags = body.flags;
            m_LinearDamping = body.linearDamping;
            m_AngularDamping = body.angularDamping;
            m_MaxAngularVelocity = body.maxAngularVelocity;
            m_SleepLinear = body.sleepLinearVelocity;
            m_SleepAngular = body.sleepAngularVelocity;
            m_SleepEnergy = body.sleepEnergyThreshold;
            m_SleepDamping = body.sleepDamping;
            m_CCDMotionThreshold = body.CCDMotionThreshold;
            m_ContactReportThreshold = body.contactReportThreshold;
            m_SolverIterations = body.solverIterationCount;
            // The actor's frame stays where the descriptor put it; the body moves to the centre of mass.
            m_Body->setWorldTransform(ToBt(desc.globalPose) * m_CMassLocal);
            m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
            m_Body->setDamping(m_LinearDamping, m_AngularDamping);
        }
        RebuildCollision();
        if (m_Dynamic)
        {
            const NxBodyDesc& body = *desc.body;
            // With a mass but no full inertia, the shapes are weighed by their own densities and
            // scaled to that mass. With no mass, the descriptor's density or 1 is used. If no
            // shape has any weight, such as an actor of trigger shapes alone, the given mass or 1
            // and an inertia of 1 per axis stand in.
            if (m_Mass <= 0 || m_Inertia.x() <= 0 || m_Inertia.y() <= 0 || m_Inertia.z() <= 0)
            {
                NxReal density = desc.density > 0 ? desc.density : 1;
                if (!updateMassFromShapes(m_Mass > 0 ? 0 : density, m_Mass > 0 ? m_Mass : 0))
                {
                    m_Mass = m_Mass > 0 ? m_Mass : 1;
                    m_Inertia = btVector3(1, 1, 1);
                }
            }
            // An old value of 0 sends ApplyBodyFlags through its full path, which also puts the
            // body into the world again with the filter that fits it.
            ApplyBodyFlags(0);
            ApplyMassProperties();
            m_Body->setLinearVelocity(ToBt(body.linearVelocity));
            m_Body->setAngularVelocity(ToBt(body.angularVelocity));
            // A counter of zero or less starts the actor asleep, and putToSleep also wipes the
            // velocities set just above. For a kinematic actor both calls do nothing.
            if (body.wakeUpCounter <= 0)
                putToSleep();
            else
                wakeUp(body.wakeUpCounter);
        }
    }

    Actor::~Actor()
    {
        // The world reaches the shapes through the body and its compound, so the body has to leave
        // before they are deleted.
        RemoveFromWorld();
        for (ShapeCore* core : m_Shapes)
            DeleteShape(core);
    }

    NxScene& Actor::getScene() const { return m_Scene; }

    ShapeCore* Actor::ShapeAtChild(int index) const
    {
        // Maps a compound child index, which Bullet reports with a hit, back to its shape. Indices
        // are dealt out in RebuildCollision. A negative or unknown index gives null, which callers
        // have to expect.
        if (index < 0)
            return nullptr;
        for (ShapeCore* core : m_Shapes)
            if (core->childIndex == index)
                return core;
        return nullptr;
    }

    void Actor::AddToWorld()
    {
        if (m_InWorld)
            return;
        // Static and kinematic bodies share the static group, and their mask leaves that group
        // out: a kinematic platform makes no pairs with walls but does with dynamic bodies. The
        // choice is made at this point alone, so an actor that turns kinematic or back has to
        // leave the world and come in again.
        const bool moving = m_Dynamic && !IsKinematic();
        const int group = moving ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
        const int mask = moving ? btBroadphaseProxy::AllFilter
                                : (btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // Bullet sets the world's gravity on bodies it adds; the kit keeps its own per body.
        const btVector3 gravity = m_Body->getGravity();
        m_Scene.World().addRigidBody(m_Body.get(), group, mask);
        m_Body->setGravity(gravity);
        m_InWorld = true;
    }

    void Actor::RemoveFromWorld()
    {
        if (!m_InWorld)
            return;
        m_Scene.World().removeRigidBody(m_Body.get());
        m_InWorld = false;
    }

    void Actor::RebuildCollision()
    {
        // Builds the compound anew from the shape list and returns the body to the world, even if
        // it was not in it before. Leaving the world drops the body's pairs and contacts, so
        // RefitShape and RefitShapes avoid this when they can.
        RemoveFromWorld();
        while (m_Compound->getNumChildShapes() > 0)
            m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
        // The body's frame sits at the centre of mass, so each child is stored relative to it.
        // With the centre at local (0, 1, 0), an unrotated shape at the actor's origin becomes a
        // child at (0, -1, 0).
        const btTransform toMassFrame = m_CMassLocal.inverse();
        int index = 0;
        for (ShapeCore* core : m_Shapes)
        {
            m_Compound->addChildShape(toMassFrame * core->localPose, core->bulletShape);
            // Numbering follows the order in which the children were just added, which keeps
            // ShapeAtChild in step with the indices Bullet reports.
            core->childIndex = index++;
        }
        m_Body->setCollisionShape(m_Compound.get());
        AddToWorld();
    }

    void Actor::RefitShape(const ShapeCore& core)
    {
        // Checks that the compound still holds this very Bullet object at the index the core
        // remembers. If not, moving that child would move some other shape, so everything is built
        // again.
        if (core.childIndex < 0 || core.childIndex >= m_Compound->getNumChildShapes() ||
            m_Compound->getChildShape(core.childIndex) != core.bulletShape)
        {
            RebuildCollision();
            return;
        }
        // The final true recomputes the compound's own bounds. The broadphase box is refreshed
        // afterwards, as otherwise a shape that grew could miss new neighbours; the body stays in
        // the world and keeps its contacts.
        m_Compound->updateChildTransform(core.childIndex, m_CMassLocal.inverse() * core.localPose, true);
        if (m_InWorld)
            m_Scene.World().updateSingleAabb(m_Body.get());
    }

    void Actor::RefitShapes()
    {
        // Used when the mass frame moved and with it the place of every child. All children are
        // checked before the first is moved, so a rebuild does not start from a half-updated
        // compound.
        const btTransform toMassFrame = m_CMassLocal.inverse();
        for (const ShapeCore* core : m_Shapes)
            if (core->childIndex < 0 || core->childIndex >= m_Compound->getNumChildShapes() ||
                m_Compound->getChildShape(core->childIndex) != core->bulletShape)
            {
                RebuildCollision();
                return;
            }
        for (const ShapeCore* core : m_Shapes)
            m_Compound->updateChildTransform(core->childIndex, toMassFrame * core->localPose, false);
        // The children above were moved with the recalculation switched off, so the bounds are
        // computed once and not once per shape.
        m_Compound->recalculateLocalAabb();
        if (m_InWorld)
            m_Scene.World().updateSingleAabb(m_Body.get());
    }

    void Actor::RefilterPairs()
    {
        // A body outside the world has no pairs, and those it gets on entering are built with the
        // current settings.
        if (!m_InWorld || !m_Body->getBroadphaseHandle())
            return;
        btCollisionWorld& world = m_Scene.World();
        // Throws away the cached collision algorithms and their contacts but leaves the
        // overlapping pairs, so the next step makes the contacts afresh. The wake-up below is
        // needed because Bullet does not process a pair of bodies that are all asleep.
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(m_Body->getBroadphaseHandle(),
            world.getDispatcher());
        if (m_Dynamic)
            m_Body->activate(true);
    }

    void Actor::WakeTouching()
    {
        // Static and kinematic actors are passed over; a foreign collision object without an actor
        // gives null and is skipped too.
        auto wake = [](Actor* actor) {
            if (actor && actor->isDynamic() && !actor->IsKinematic())
                actor->Body()->activate(true);
        };
        wake(this);
        const btBroadphaseProxy* proxy = m_Body->getBroadphaseHandle();
        if (!m_InWorld || !proxy)
            return;
        btOverlappingPairCache* cache = m_Scene.World().getBroadphase()->getOverlappingPairCache();
        // Goes through every pair in the world, so the cost grows with the scene and not with this
        // actor. Pairs mean overlapping bounds, not touching surfaces: some neighbours may be
        // woken without need.
        btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
        {
            // The actor can stand on either side of a pair. The other side is what is wanted, or
            // null when the pair is between strangers.
            const btBroadphaseProxy* other = pairs[i].m_pProxy0 == proxy ? pairs[i].m_pProxy1
                                           : pairs[i].m_pProxy1 == proxy ? pairs[i].m_pProxy0
                                                                         : nullptr;
            if (other)
                wake(static_cast<Actor*>(static_cast<btCollisionObject*>(other->m_clientObject)->getUserPointer()));
        }
    }

    void Actor::SetActorPose(const btTransform& pose)
    {
        // A jump, not a movement: both transforms are set, so a kinematic body gets no velocity
        // from it. A pending kinematic target is dropped, as the next simulation would otherwise
        // drag the actor off again. Dynamic actors wake up, since their support may be gone.
        m_Body->setWorldTransform(pose * m_CMassLocal);
        m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
        m_HasTarget = false;
        if (m_InWorld)
            m_Scene.World().updateSingleAabb(m_Body.get());
        if (m_Dynamic)
            m_Body->activate(true);
    }

    void Actor::setGlobalPose(const NxMat34& pose)
    {
        if (!pose.isFinite())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setGlobalPose: the pose is not finite.");
            return;
        }
        SetActorPose(ToBt(pose));
    }

    void Actor::setGlobalPosition(const NxVec3& position)
    {
        if (!position.isFinite())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setGlobalPosition: the position is not finite.");
            return;
        }
        // Reads the whole pose and replaces the origin, so the orientation is kept;
        // setGlobalOrientation does the reverse.
        btTransform pose = ActorPose();
        pose.setOrigin(ToBt(position));
        SetActorPose(pose);
    }

    void Actor::setGlobalOrientation(const NxMat33& orientation)
    {
        if (!orientation.isFinite())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setGlobalOrientation: the orientation is not finite.");
            return;
        }
        btTransform pose = ActorPose();
        pose.setBasis(ToBt(orientation));
        SetActorPose(pose);
    }

    void Actor::setGlobalOrientationQuat(const NxQuat& orientation)
    {
        NxMat33 m;
        // A quaternion with NaN or infinity in it is not tested here; it shows up in the matrix,
        // which setGlobalOrientation checks.
        m.fromQuat(orientation);
        setGlobalOrientation(m);
    }

    void Actor::SetKinematicTarget(const btTransform& pose)
    {
        if (!IsKinematic())
        {
            NX_KIT_REPORT(NXE_INVALID_OPERATION, "A kinematic move needs a kinematic actor.");
            return;
        }
        // Nothing moves yet. BeforeSubstep carries the actor towards the target over the next
        // simulation and AfterSimulate ends the move. A second call before that replaces the
        // first.
        m_TargetPose = pose;
        m_HasTarget = true;
    }

    void Actor::moveGlobalPose(const NxMat34& pose)
    {
        if (pose.isFinite())
            SetKinematicTarget(ToBt(pose));
    }

    void Actor::moveGlobalPosition(const NxVec3& position)
    {
        if (!position.isFinite())
            return;
        // Starts from a target that is already pending, so a position and an orientation set one
        // after the other both count. Starting from the current pose would make the second call
        // undo the first.
        btTransform pose = m_HasTarget ? m_TargetPose : ActorPose();
        pose.setOrigin(ToBt(position));
        SetKinematicTarget(pose);
    }

    void Actor::moveGlobalOrientation(const NxMat33& orientation)
    {
        if (!orientation.isFinite())
            return;
        btTransform pose = m_HasTarget ? m_TargetPose : ActorPose();
        pose.setBasis(ToBt(orientation));
        SetKinematicTarget(pose);
    }

    void Actor::moveGlobalOrientationQuat(const NxQuat& orientation)
    {
        NxMat33 m;
        m.fromQuat(orientation);
        moveGlobalOrientation(m);
    }

    NxShape* Actor::createShape(const NxShapeDesc& desc)
    {
        if (!desc.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createShape: the shape descriptor is invalid.");
            return nullptr;
        }
        ShapeCore* core = NewShape(desc.type);
        core->actor = this;
        core->FillFrom(desc);
        core->MakeBulletShape();
        m_Shapes.push_back(core);
        m_ShapeList.push_back(core->shape);
        // The new child enters the compound first, because ApplySettings may measure the
        // compound's bounds for the swept radius. Mass and inertia do not change: a shape added
        // later has no weight until updateMassFromShapes is called.
        RebuildCollision();
        ApplySettings();
        return core->shape;
    }

    void Actor::releaseShape(NxShape& shape)
    {
        for (size_t i = 0; i < m_Shapes.size(); ++i)
            if (m_Shapes[i]->shape == &shape)
            {
                ShapeCore* core = m_Shapes[i];
                // The order is essential. Neighbours are woken while the pairs still name them, or
                // a box resting on this shape would sleep on in mid-air. Then the shape leaves the
                // lists and the scene, the compound is rebuilt without it, and it is deleted last,
                // when the compound points to it no more.
                WakeTouching();
                m_Shapes.erase(m_Shapes.begin() + i);
                m_ShapeList.erase(m_ShapeList.begin() + i);
                m_Scene.ForgetShape(core);
                RebuildCollision();
                DeleteShape(core);
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseShape: the shape is not one of this actor's.");
    }

    bool Actor::RequireDynamic(const char* operation) const
    {
        if (m_Dynamic)
            return true;
        NX_KIT_REPORT(NXE_INVALID_OPERATION, "%s: the actor is static.", operation);
        return false;
    }

    void Actor::ApplyMassProperties()
    {
        if (!m_Dynamic)
            return;
        // A kinematic body has mass 0 for Bullet, which makes it immovable by forces, while m_Mass
        // and m_Inertia keep the real values for when the flag is cleared. setMassProps also
        // raises Bullet's static flag for mass 0 and lowers it for other masses.
        if (IsKinematic())
            m_Body->setMassProps(0, btVector3(0, 0, 0));
        else
            m_Body->setMassProps(m_Mass, m_Inertia);
        // setMassProps changes the inertia in the body's own frame; the world tensor used for
        // torques and impulses has to be derived again.
        m_Body->updateInertiaTensor();
    }

    void Actor::ApplyBodyFlags(NxU32 old)
    {
        // old is the flags before the change. The expensive part runs when the kinematic flag
        // flipped, and also when no flag was set before, which covers the constructor's call with
        // 0.
        const NxU32 now = m_BodyFlags;
        const bool wasKinematic = (old & NX_BF_KINEMATIC) != 0;
        const bool kinematic = (now & NX_BF_KINEMATIC) != 0;
        if (wasKinematic != kinematic || old == 0)
        {
            // Taken out because group and mask are chosen on entry. The mass has to be switched
            // before the body goes back in, as Bullet looks at its static and kinematic flags when
            // it adds a body.
            RemoveFromWorld();
            int flags = m_Body->getCollisionFlags();
            flags = kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                              : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            m_Body->setCollisionFlags(flags);
            m_Body->setActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
            if (kinematic)
            {
                m_Body->setLinearVelocity(btVector3(0, 0, 0));
                m_Body->setAngularVelocity(btVector3(0, 0, 0));
            }
            m_HasTarget = false;
            ApplyMassProperties();
            AddToWorld();
        }
        // Gives 0 for a frozen axis and 1 for a free one, to be used as a factor.
        auto on = [&](NxU32 bit) { return (now & bit) ? btScalar(0) : btScalar(1); };
        const btVector3 linear(on(NX_BF_FROZEN_POS_X), on(NX_BF_FROZEN_POS_Y), on(NX_BF_FROZEN_POS_Z));
        const btVector3 angular(on(NX_BF_FROZEN_ROT_X), on(NX_BF_FROZEN_ROT_Y), on(NX_BF_FROZEN_ROT_Z));
        m_Body->setLinearFactor(linear);
        m_Body->setAngularFactor(angular);
        // The factors hold back future forces but not motion already there, so the velocity is
        // masked as well. With y frozen the factor is (1, 0, 1), and (2, 3, 4) becomes (2, 0, 4).
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() * linear);
        m_Body->setAngularVelocity(m_Body->getAngularVelocity() * angular);
        int btFlags = m_Body->getFlags();
        // Bullet hands the world's gravity to bodies without this flag, so it is set along with
        // the body's own gravity in ApplyGravity.
        btFlags = (now & NX_BF_DISABLE_GRAVITY) ? (btFlags | BT_DISABLE_WORLD_GRAVITY)
                                                : (btFlags & ~BT_DISABLE_WORLD_GRAVITY);
        m_Body->setFlags(btFlags);
        ApplyGravity(m_Scene.Gravity());
    }

    void Actor::ApplyGravity(const btVector3& gravity)
    {
        if (!m_Dynamic)
            return;
        m_Body->setGravity((m_BodyFlags & NX_BF_DISABLE_GRAVITY) ? btVector3(0, 0, 0) : gravity);
    }

    void Actor::raiseBodyFlag(NxBodyFlag flag)
    {
        if (!RequireDynamic("raiseBodyFlag"))
            return;
        const NxU32 old = m_BodyFlags;
        m_BodyFlags |= flag;
        ApplyBodyFlags(old);
    }

    void Actor::clearBodyFlag(NxBodyFlag flag)
    {
        if (!RequireDynamic("clearBodyFlag"))
            return;
        const NxU32 old = m_BodyFlags;
        m_BodyFlags &= ~NxU32(flag);
        ApplyBodyFlags(old);
    }

    void Actor::setMass(NxReal mass)
    {
        if (!RequireDynamic("setMass"))
            return;
        if (!std::isfinite(mass) || mass <= 0)
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setMass: the mass must be positive.");
            return;
        }
        // The inertia stays as it was; updateMassFromShapes is the way to derive both together.
        m_Mass = mass;
        ApplyMassProperties();
    }

    void Actor::setCMassOffsetLocalPosition(const NxVec3& position)
    {
        if (!RequireDynamic("setCMassOffsetLocalPosition") || !position.isFinite())
            return;
        // Read before the offset changes, because the actor's pose follows from the body's
        // transform and the offset together. The body moves and the actor stays: an actor at (10,
        // 0, 0) with offset (0, -0.5, 0) has its body at (10, -0.5, 0). All children are stored
        // relative to that frame, hence the rebuild.
        const btTransform pose = ActorPose();
        m_CMassLocal.setOrigin(ToBt(position));
        m_Body->setWorldTransform(pose * m_CMassLocal);
        m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
        RebuildCollision();
    }

    void Actor::setMassSpaceInertiaTensor(const NxVec3& inertia)
    {
        if (!RequireDynamic("setMassSpaceInertiaTensor"))
            return;
        if (!inertia.isFinite() || inertia.x <= 0 || inertia.y <= 0 || inertia.z <= 0)
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setMassSpaceInertiaTensor: the inertia must be positive.");
            return;
        }
        m_Inertia = ToBt(inertia);
        ApplyMassProperties();
    }

    bool Actor::updateMassFromShapes(NxReal density, NxReal totalMass)
    {
        // Weighs the solid shapes, finds their common centre of mass and principal axes, and moves
        // the body's frame there without moving the actor. It fails with nothing changed when the
        // actor is static or no shape has weight.
        if (!RequireDynamic("updateMassFromShapes"))
            return false;
        // The solid shapes and their masses, in storage kept from call to call.
        if (!m_MassShapes)
            m_MassShapes.reset(new btCompoundShape(false));
        // A second compound, in the actor's frame, holds just the shapes that have weight. The
        // actor's own compound cannot serve, since it has the triggers in it and is relative to
        // the old centre of mass.
        btCompoundShape& solid = *m_MassShapes;
        KitVector<btScalar>& masses = m_MassScratch;
        masses.clear();
        for (ShapeCore* core : m_Shapes)
        {
            if (core->IsTrigger())
                continue;
            // A shape's own mass comes first, then the density passed in, then the shape's own
            // density. A box with half extents 0.5 has volume 1 and weighs 10 at density 10.
            const NxReal m = core->mass > 0 ? core->mass : (density > 0 ? density : core->density) * core->Volume();
            if (!(m > 0))
                continue;
            solid.addChildShape(core->localPose, core->bulletShape);
            masses.push_back(m);
        }
        if (masses.empty())
            return false;
        // Empties the helper compound on the way out, so that it does not keep pointers to shapes
        // that may be deleted before the next call. The early return above needs no cleaning: a
        // child and its mass are added together, so no masses means no children.
        struct Clear
        {
            btCompoundShape& solid;
            ~Clear()
            {
                while (solid.getNumChildShapes() > 0)
                    solid.removeChildShapeByIndex(solid.getNumChildShapes() - 1);
            }
        } clear{ solid };
        btScalar sum = 0;
        for (btScalar m : masses)
            sum += m;
        // Keeps the proportions and brings the sum to the wanted mass: 2 and 6 with a total of 4
        // become 1 and 3.
        if (totalMass > 0)
            for (btScalar& m : masses)
                m *= totalMass / sum;
        btTransform principal;
        btVector3 inertia;
        // Takes one mass per child in the order they were added. principal receives the centre of
        // mass and the axes, inertia the three moments about them.
        solid.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        // As in setCMassOffsetLocalPosition, the pose is saved before m_CMassLocal is replaced, so
        // that the actor stays where it is.
        const btTransform pose = ActorPose();
        m_Mass = totalMass > 0 ? totalMass : sum;
        m_Inertia = inertia.absolute();
        // Bullet reads a moment of 0 as infinite and would lock that axis, so a moment that is not
        // positive is replaced by a tiny share of the mass.
        for (int i = 0; i < 3; ++i)
            if (!(m_Inertia[i] > 0))
                m_Inertia[i] = 1e-6f * m_Mass;
        m_CMassLocal = principal;
        m_Body->setWorldTransform(pose * m_CMassLocal);
        m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
        RefitShapes();
        ApplyMassProperties();
        return true;
    }

    void Actor::setLinearDamping(NxReal damping)
    {
        if (!RequireDynamic("setLinearDamping"))
            return;
        // The stored value is limited from below only, and saveBodyToDesc returns it; Bullet gets
        // at most 1, the top of its range. A damping of 2.5 is kept as 2.5 and works as 1.
        m_LinearDamping = btMax(NxReal(0), damping);
        m_Body->setDamping(btMin(m_LinearDamping, 1.0f), btMin(m_AngularDamping, 1.0f));
    }

    void Actor::setAngularDamping(NxReal damping)
    {
        if (!RequireDynamic("setAngularDamping"))
            return;
        m_AngularDamping = btMax(NxReal(0), damping);
        m_Body->setDamping(btMin(m_LinearDamping, 1.0f), btMin(m_AngularDamping, 1.0f));
    }

    void Actor::setLinearVelocity(const NxVec3& velocity)
    {
        if (!RequireDynamic("setLinearVelocity"))
            return;
        if (IsKinematic())
        {
            NX_KIT_REPORT(NXE_INVALID_OPERATION, "setLinearVelocity: the actor is kinematic.");
            return;
        }
        if (!velocity.isFinite())
            return;
        // Multiplied by the factor so that a frozen axis gets no speed. Waking is needed, as a
        // sleeping body would ignore its new velocity.
        m_Body->setLinearVelocity(ToBt(velocity) * m_Body->getLinearFactor());
        m_Body->activate(true);
    }

    NxVec3 Actor::getLinearVelocity() const { return m_Dynamic ? ToNx(m_Body->getLinearVelocity()) : NxVec3(); }

    void Actor::setAngularVelocity(const NxVec3& velocity)
    {
        if (!RequireDynamic("setAngularVelocity"))
            return;
        if (IsKinematic())
        {
            NX_KIT_REPORT(NXE_INVALID_OPERATION, "setAngularVelocity: the actor is kinematic.");
            return;
        }
        if (!velocity.isFinite())
            return;
        m_Body->setAngularVelocity(ToBt(velocity) * m_Body->getAngularFactor());
        m_Body->activate(true);
    }

    void Actor::setMaxAngularVelocity(NxReal maximum)
    {
        // Stored as given. A negative value means the scene's parameter applies, which
        // AfterSubstep decides each time.
        if (RequireDynamic("setMaxAngularVelocity"))
            m_MaxAngularVelocity = maximum;
    }

    void Actor::setSolverIterationCount(NxU32 count)
    {
        // Held to 1 through 255: 0 becomes 1 and 1000 becomes 255.
        if (RequireDynamic("setSolverIterationCount"))
            m_SolverIterations = btMax(NxU32(1), btMin(count, NxU32(255)));
    }

    // The common end of the four public methods; v is in world axes and acts at the centre of
    // mass. Forces, accelerations and smooth modes are collected for BeforeSubstep, which turns
    // them into Bullet forces, and AfterSimulate clears them. Impulses and velocity changes act on
    // the body at once.
    void Actor::AddForceImpl(const btVector3& v, NxForceMode mode, bool wakeup, bool torque)
    {
        if (!RequireDynamic("addForce"))
            return;
        if (IsKinematic() || !std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z()))
            return;
        // Without wakeup a sleeping actor drops the call altogether: nothing is kept for later.
        if (isSleeping() && !wakeup)
            return;
        switch (mode)
        {
            case NX_FORCE: (torque ? m_PendingTorque : m_PendingForce) += v; break;
            case NX_ACCELERATION: (torque ? m_PendingAngularAcceleration : m_PendingAcceleration) += v; break;
            case NX_IMPULSE:
                if (torque)
                    m_Body->applyTorqueImpulse(v);
                else
                    m_Body->applyCentralImpulse(v);
                break;
            case NX_VELOCITY_CHANGE:
                if (torque)
                    m_Body->setAngularVelocity(m_Body->getAngularVelocity() + v * m_Body->getAngularFactor());
                else
                    m_Body->setLinearVelocity(m_Body->getLinearVelocity() + v * m_Body->getLinearFactor());
                break;
            case NX_SMOOTH_IMPULSE: (torque ? m_PendingSmoothAngularImpulse : m_PendingSmoothImpulse) += v; break;
            case NX_SMOOTH_VELOCITY_CHANGE:
                // A velocity change spread over the step is an impulse of mass times it.
                if (torque)
                    m_PendingSmoothAngularImpulse += m_Body->getInvInertiaTensorWorld().inverse() * v;
                else
                    m_PendingSmoothImpulse += v * m_Mass;
                break;
        }
        if (wakeup)
            m_Body->activate(true);
    }

    void Actor::addForce(const NxVec3& force, NxForceMode mode, bool wakeup)
    {
        AddForceImpl(ToBt(force), mode, wakeup, false);
    }

    void Actor::addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup)
    {
        // Turned by the actor's orientation, not by that of the mass frame, which may have been
        // rotated to the principal axes.
        AddForceImpl(ActorPose().getBasis() * ToBt(force), mode, wakeup, false);
    }

    void Actor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
    {
        AddForceImpl(ToBt(torque), mode, wakeup, true);
    }

    void Actor::addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
    {
        AddForceImpl(ActorPose().getBasis() * ToBt(torque), mode, wakeup, true);
    }

    bool Actor::isSleeping() const
    {
        // Static and kinematic actors answer false.
        return m_Dynamic && !IsKinematic() && m_Body->getActivationState() == ISLAND_SLEEPING;
    }

    void Actor::wakeUp(NxReal wakeCounterValue)
    {
        if (!RequireDynamic("wakeUp") || IsKinematic())
            return;
        m_Body->activate(true);
        // Bullet puts a body to sleep once its deactivation time passes the global 0.4 s.
        m_Body->setDeactivationTime(gDeactivationTime - wakeCounterValue);
    }

    void Actor::putToSleep()
    {
        if (!RequireDynamic("putToSleep") || IsKinematic())
            return;
        // Speed left in the body would carry on when something wakes it, so it is removed first.
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
        m_Body->setActivationState(ISLAND_SLEEPING);
    }

    bool Actor::saveBodyToDesc(NxBodyDesc& desc) const
    {
        if (!m_Dynamic)
            return false;
        desc.massLocalPose = ToNx(m_CMassLocal);
        desc.massSpaceInertia = ToNx(m_Inertia);
        desc.mass = m_Mass;
        desc.linearVelocity = ToNx(m_Body->getLinearVelocity());
        desc.angularVelocity = ToNx(m_Body->getAngularVelocity());
        // The reverse of wakeUp: a clock at -0.6 with the limit 0.4 gives 1. Past the limit the
        // result is held at 0, the value that stands for asleep when an actor is created from the
        // descriptor.
        desc.wakeUpCounter = isSleeping() ? 0 : btMax(btScalar(0), gDeactivationTime - m_Body->getDeactivationTime());
        desc.linearDamping = m_LinearDamping;
        desc.angularDamping = m_AngularDamping;
        desc.maxAngularVelocity = m_MaxAngularVelocity;
        desc.CCDMotionThreshold = m_CCDMotionThreshold;
        desc.flags = m_BodyFlags;
        desc.sleepLinearVelocity = m_SleepLinear;
        desc.sleepAngularVelocity = m_SleepAngular;
        desc.solverIterationCount = m_SolverIterations;
        desc.sleepEnergyThreshold = m_SleepEnergy;
        desc.sleepDamping = m_SleepDamping;
        desc.contactReportThreshold = m_ContactReportThreshold;
        return true;
    }

    void Actor::ApplyAnisotropy()
    {
        // Bullet scales a contact's friction direction by the body's anisotropic friction, per axis of the body's
        // frame: the first anisotropic material among the shapes gives its two frictions' shares of the larger
        // one, weighted onto the body's axes by its direction. Exact when the direction lies along a body axis.
        for (const ShapeCore* core : m_Shapes)
        {
            const NxMaterialDesc& m = m_Scene.MaterialOrDefault(core->material);
            if (!IsAnisotropic(m) || core->IsTrigger())
                continue;
            const btVector3 local = ToBt(m.dirOfAnisotropy);
            // A material without positive friction has no ratio to form, so the search ends and
            // the body is set back to plain friction at the bottom.
            const btScalar base = AnisotropicBase(m);
            if (!(base > 0))
                break;
            // From right to left: the material's direction in the shape's frame, then in the
            // actor's, then in the mass frame, the transpose undoing that rotation.
            const btVector3 d = (m_CMassLocal.getBasis().transpose() * core->localPose.getBasis() * local).normalized();
            const btScalar along = btScalar(m.dynamicFrictionV) / base, across = btScalar(m.dynamicFriction) / base;
            // Each axis blends between the two shares by the square of the direction's component.
            // With the direction along x, dynamicFrictionV 0.2, dynamicFriction 0.8 and base 0.8,
            // along is 0.25, across is 1 and the scale becomes (0.25, 1, 1).
            const btVector3 scale(across + (along - across) * d.x() * d.x(), across + (along - across) * d.y() * d.y(),
                across + (along - across) * d.z() * d.z());
            m_Body->setAnisotropicFriction(scale, btCollisionObject::CF_ANISOTROPIC_FRICTION);
            return;
        }
        m_Body->setAnisotropicFriction(btVector3(1, 1, 1), btCollisionObject::CF_ANISOTROPIC_FRICTION_DISABLED);
    }

    void Actor::ApplySettings()
    {
        // Derives the Bullet settings that depend on shapes, materials and scene parameters, so it
        // must run again after any of these change. Anisotropy also concerns static actors; the
        // rest is for dynamic ones.
        ApplyAnisotropy();
        if (!m_Dynamic)
            return;
        // A negative threshold asks for the scene's default. That parameter is a squared speed
        // while Bullet wants the speed: 0.04 becomes 0.2. The maximum with 0 keeps the root
        // defined.
        const NxReal linear =
            m_SleepLinear >= 0 ? m_SleepLinear : std::sqrt(btMax(NxReal(0), m_Scene.Parameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)));
        const NxReal angular =
            m_SleepAngular >= 0 ? m_SleepAngular : std::sqrt(btMax(NxReal(0), m_Scene.Parameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)));
        m_Body->setSleepingThresholds(linear, angular);
        // A shape's skeleton asks for a swept test of its own size, whatever the scene's setting.
        NxReal skeletonRadius = NX_MAX_REAL;
        for (const ShapeCore* core : m_Shapes)
            if (core->skeleton && !core->IsTrigger())
                skeletonRadius = btMin(skeletonRadius, core->skeleton->SweptRadius());
        if (skeletonRadius < NX_MAX_REAL && !IsKinematic())
        {
            // A threshold of 0 would turn Bullet's swept test off, so the epsilon is held at
            // 0.0001 or more.
            m_Body->setCcdMotionThreshold(btMax(m_Scene.Parameter(NX_CCD_EPSILON), NxReal(1e-4f)));
            m_Body->setCcdSweptSphereRadius(skeletonRadius);
        }
        else if (m_Scene.Parameter(NX_CONTINUOUS_CD) != 0 && !IsKinematic())
        {
            btVector3 lo, hi;
            m_Compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 size = hi - lo;
            m_Body->setCcdMotionThreshold(btMax(m_Scene.Parameter(NX_CCD_EPSILON), NxReal(1e-4f)));
            // Half the thinnest side, and half of that again, so the sphere lies well inside the
            // body: bounds of 2 by 1 by 0.4 give a radius of 0.1.
            m_Body->setCcdSweptSphereRadius(0.5f * btMax(btScalar(0), size[size.minAxis()]) * 0.5f);
        }
        else
            m_Body->setCcdMotionThreshold(0);
    }

    void Actor::BeforeSubstep(NxReal dt, int substep, int substepCount)
    {
        if (!m_Dynamic)
            return;
        if (IsKinematic())
        {
            if (!m_HasTarget)
                return;
            // The start is taken once and each substep interpolates from it, so rounding does not
            // build up. With four substeps t runs 0.25, 0.5, 0.75, 1, and the last lands on the
            // target.
            if (substep == 0)
                m_MoveStart = ActorPose();
            // Bullet gives a kinematic body the velocity from its last pose to the one set before the step.
            const btScalar t = btScalar(substep + 1) / btScalar(substepCount);
            btTransform pose;
            pose.setOrigin(m_MoveStart.getOrigin().lerp(m_TargetPose.getOrigin(), t));
            pose.setRotation(Slerp(m_MoveStart.getRotation(), m_TargetPose.getRotation(), t));
            // The interpolation transform is left alone here, in contrast to SetActorPose: the gap
            // between the two is what gives the kinematic body its velocity, and with it the push
            // on what it touches.
            m_Body->setWorldTransform(pose * m_CMassLocal);
            if (m_InWorld)
                m_Scene.World().updateSingleAabb(m_Body.get());
            return;
        }
        // Forces collected for a body that has gone to sleep are not applied; AfterSimulate
        // discards them.
        if (m_Body->getActivationState() == ISLAND_SLEEPING)
            return;
        if (dt > 0)
        {
            // Everything is brought to a force: an acceleration of 3 on mass 2 becomes 6, a smooth
            // impulse of 1 with dt 0.02 becomes 50. Bullet multiplies by time again when it
            // integrates. A dt of zero skips the block, which also guards these divisions.
            const btVector3 force = m_PendingForce + m_PendingAcceleration * m_Mass + m_PendingSmoothImpulse / dt;
            const btVector3 torque = m_PendingTorque + m_PendingSmoothAngularImpulse / dt +
                                     m_Body->getInvInertiaTensorWorld().inverse() * m_PendingAngularAcceleration;
            m_Body->applyCentralForce(force);
            m_Body->applyTorque(torque);
            StepWheels(dt);
        }
    }

    NxReal Actor::SweptRadius() const
    {
        // A result of 0 means no sweep for this actor, and SweepFrom returns on it. Otherwise the
        // smallest radius among the skeletons of its solid shapes counts, held above zero so that
        // the sphere has a size.
        if (!m_Dynamic || IsKinematic() || !m_InWorld)
            return 0;
        NxReal radius = NX_MAX_REAL;
        for (const ShapeCore* core : m_Shapes)
            if (core->skeleton && !core->IsTrigger())
                radius = btMin(radius, core->skeleton->SweptRadius());
        return radius < NX_MAX_REAL ? btMax(radius, NxReal(1e-4f)) : 0;
    }

    namespace
    {
        // The first solid shape a sweep meets: not the body itself, not a trigger, and in a group the body's
        // shapes collide with.
        struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback
        {
            SweepCallback(const Actor& self, const btVector3& from, const btVector3& to)
                : btCollisionWorld::ClosestConvexResultCallback(from, to), self(self) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override
            {
                // Replaces Bullet's group and mask test entirely, so bodies of any filter group
                // are considered; the kit's own groups decide in addSingleResult.
                return static_cast<const btCollisionObject*>(proxy->m_clientObject) != self.Body();
            }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
            {
                const Actor* other = static_cast<const Actor*>(result.m_hitCollisionObject->getUserPointer());
                const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
                const ShapeCore* core = other ? other->ShapeAtChild(child) : nullptr;
                // Returning 1 without calling the base class leaves the closest hit as it was, so
                // the sweep goes on as if this shape were not there.
                if (core == nullptr || core->IsTrigger())
                    return 1;
                bool collides = false;
                // One solid shape of the moving body whose group collides with the other's is
                // enough.
                for (const ShapeCore* mine : self.Shapes())
                    collides = collides || (!mine->IsTrigger() && self.GetScene().GroupsCollide(mine->group, core->group));
                if (!collides)
                    return 1;
                return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
            }
            const Actor& self;
        };
    }

    void Actor::SweepFrom(const btVector3& start)
    {
        const NxReal radius = SweptRadius();
        // start is where the centre of mass was before the step, the body's transform where it is
        // now. The test moves one sphere in a straight line between the two and takes no account
        // of rotation.
        btTransform end = m_Body->getWorldTransform();
        const btVector3 motion = end.getOrigin() - start;
        const NxReal threshold = btMax(m_Scene.Parameter(NX_CCD_EPSILON), NxReal(1e-4f));
        // A motion shorter than the threshold is left to the ordinary contacts. Squares are
        // compared to save the root.
        if (radius <= 0 || motion.length2() <= threshold * threshold)
            return;
        btSphereShape sphere(radius);
        const btTransform from(btMatrix3x3::getIdentity(), start), to(btMatrix3x3::getIdentity(), end.getOrigin());
        SweepCallback callback(*this, start, end.getOrigin());
        m_Scene.World().convexSweepTest(&sphere, from, to, callback);
        if (!callback.hasHit())
            return;
        // Stop where the sweep met the surface and keep only the velocity along it.
        end.setOrigin(start + motion * callback.m_closestHitFraction);
        m_Body->setWorldTransform(end);
        m_Body->setInterpolationWorldTransform(end);
        const btVector3 normal = callback.m_hitNormalWorld.normalized();
        const btVector3 velocity = m_Body->getLinearVelocity();
        const btScalar into = velocity.dot(normal);
        // Only motion against the normal is taken away: (3, -5, 0) on the normal (0, 1, 0) becomes
        // (3, 0, 0). A body already moving off the surface keeps its speed.
        if (into < 0)
            m_Body->setLinearVelocity(velocity - normal * into);
        m_Scene.World().updateSingleAabb(m_Body.get());
    }

    namespace
    {
        // The closest solid shape along a swept segment's or a wheel's ray: not its own actor, not a trigger, a
        // segment or a wheel, in a group the ray's shape collides with. A hit inside a mesh or height-field child
        // names a triangle, not the child: those children of the actor are asked themselves.
        struct GroundRay : btCollisionWorld::RayResultCallback
        {
            GroundRay(const ShapeCore& self, const btVector3& from, const btVector3& to) : self(self), from(from), to(to)
            {
            }
            bool needsCollision(btBroadphaseProxy* proxy) const override
            {
                // The ray starts inside its own actor, so that body is left out before any of its
                // shapes is tested. Other filtering waits until the shape is known.
                return static_cast<const btCollisionObject*>(proxy->m_clientObject) != self.actor->Body();
            }
            // Groups are compared for the ray's own shape, not for the whole actor, so two wheels
            // of one actor may see different ground.
            bool Usable(const ShapeCore* core) const
            {
                return core != nullptr && !core->IsTrigger() && !core->IsSweptSegment() && !core->IsWheel() &&
                       core->actor->GetScene().GroupsCollide(self.group, core->group);
            }
            void Keep(const ShapeCore* core, btScalar fraction, const btVector3& normal)
            {
                // Writes the fields Bullet itself reads: the fraction shortens the rest of the ray
                // test, and the collision object is what hasHit looks at. It must be called with a
                // fraction no greater than the current one.
                m_closestHitFraction = fraction;
                m_collisionObject = core->actor->Body();
                hitShape = core;
                m_hitNormalWorld = normal;
                m_hitPointWorld = from.lerp(to, fraction);
            }
            void AskTriangleChildren(const Actor& actor)
            {
                // The direction is a unit vector, so a hit's distance divided by the length is
                // again a fraction of this ray and can be compared with Bullet's.
                const btScalar length = (to - from).length();
                if (!(length > 0))
                    return;
                NxRay ray;
                ray.orig = ToNx(from);
                ray.dir = ToNx((to - from) / length);
                for (const ShapeCore* core : actor.Shapes())
                {
                    if ((core->type != NX_SHAPE_MESH && core->type != NX_SHAPE_HEIGHTFIELD) || !Usable(core))
                        continue;
                    NxRaycastHit hit;
                    // For these two kinds the call ends in RaycastFaces, which also gives the true
                    // face normal.
                    if (!core->shape->raycast(ray, length, 0xFFFFFFFFu, hit, false))
                        continue;
                    const btScalar fraction = hit.distance / length;
                    if (fraction < m_closestHitFraction)
                        Keep(core, fraction, ToBt(hit.worldNormal));
                }
            }
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
            {
                const Actor* other = static_cast<const Actor*>(result.m_collisionObject->getUserPointer());
                if (other == nullptr)
                    return m_closestHitFraction;
                // A part number of 0 or more comes from a triangle; a convex child of the compound
                // is reported with -1 and its child index in m_triangleIndex.
                if (result.m_localShapeInfo && result.m_localShapeInfo->m_shapePart >= 0)
                {
                    // One ray can report many triangles of the same mesh in a row. The first
                    // report has all triangle children of the actor tested, so the following ones
                    // need no further work.
                    if (asked != other)
                        AskTriangleChildren(*other);
                    asked = other;
                    return m_closestHitFraction;
                }
                // Without shape information the first child is assumed.
                const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
                const ShapeCore* core = other->ShapeAtChild(child);
                // The current fraction goes back unchanged for a shape that does not count, so
                // something unusable in front does not hide the ground behind it.
                if (!Usable(core) || result.m_hitFraction > m_closestHitFraction)
                    return m_closestHitFraction;
                if (core->type == NX_SHAPE_BOX)
                {
                    // Bullet's convex cast is approximate: a box's own slab test gives the exact face.
                    const btScalar length = (to - from).length();
                    NxRay ray;
                    ray.orig = ToNx(from);
                    ray.dir = ToNx((to - from) / length);
                    NxRaycastHit hit;
                    // If the exact test misses the box, or finds it farther than what is already
                    // known, Bullet's hit is dropped and not used as a substitute.
                    if (length > 0 && core->shape->raycast(ray, length, 0xFFFFFFFFu, hit, false) &&
                        hit.distance / length < m_closestHitFraction)
                        Keep(core, hit.distance / length, ToBt(hit.worldNormal));
                    return m_closestHitFraction;
                }
                const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                            : result.m_collisionObject->getWorldTransform().getBasis() *
                                                                  result.m_hitNormalLocal;
                Keep(core, result.m_hitFraction, normal);
                return m_closestHitFraction;
            }
            const ShapeCore& self;
            btVector3 from, to;
            const ShapeCore* hitShape = nullptr;
            const Actor* asked = nullptr;
            btVector3 m_hitNormalWorld{ 0, 0, 0 }, m_hitPointWorld{ 0, 0, 0 };
        };
    }

    void Actor::ResolveSweptSegments()
    {
        if (!m_Dynamic || IsKinematic())
            return;
        for (const ShapeCore* core : m_Shapes)
        {
            // Each segment is treated by itself, and a later one starts from the body as the
            // earlier ones have moved it.
            if (!core->IsSweptSegment())
                continue;
            const btTransform pose = core->WorldTransform();
            const btScalar half = core->dims.y * 0.5f;
            // The segment runs along the shape's y axis through its centre: a height of 2 goes
            // from -1 to +1, and the upper end in local terms is the one that gets pushed out.
            const btVector3 from = pose * btVector3(0, -half, 0), to = pose * btVector3(0, half, 0);
            GroundRay ray(*core, from, to);
            m_Scene.World().rayTest(from, to, ray);
            // A hit with no usable normal gives no direction to push in.
            if (!ray.hasHit() || ray.m_hitNormalWorld.fuzzyZero())
                continue;
            const btVector3 normal = ray.m_hitNormalWorld.normalized();
            const btVector3 along = to - from;
            // How deep the segment's end lies below the surface, measured along the surface's normal.
            const btScalar depth = -(along * (1 - ray.m_closestHitFraction)).dot(normal);
            if (!(depth > 0))
                continue;
            btTransform moved = m_Body->getWorldTransform();
            moved.setOrigin(moved.getOrigin() + normal * depth);
            m_Body->setWorldTransform(moved);
            m_Body->setInterpolationWorldTransform(moved);
            // The speed into the surface at the contact goes, as a plastic contact.
            const btVector3 contact = ray.m_hitPointWorld + normal * depth;
            const btVector3 arm = contact - moved.getOrigin();
            const btScalar into = m_Body->getVelocityInLocalPoint(arm).dot(normal);
            if (into < 0)
            {
                const btVector3 turn = arm.cross(normal);
                // The speed a unit impulse along the normal adds at the contact, from the body's
                // movement and its turning. With into -4 and a response of 2 the impulse is 2,
                // which brings the speed into the surface to zero without a bounce.
                const btScalar response =
                    m_Body->getInvMass() + turn.dot(m_Body->getInvInertiaTensorWorld() * turn);
                if (response > 0)
                    m_Body->applyImpulse(normal * (-into / response), arm);
            }
            m_Scene.World().updateSingleAabb(m_Body.get());
        }
    }

    namespace
    {
        // The body's velocities as the wheels' impulses change them during one step, before Bullet integrates.
        struct TrackedBody
        {
            // Works on copies of the velocities, so each wheel can see what the others have
            // already done while the Bullet body stays untouched. The sums are handed over once,
            // at the end of StepWheels.
            explicit TrackedBody(const btRigidBody& body)
                : body(body), centre(body.getWorldTransform().getOrigin()), linear(body.getLinearVelocity()),
                  angular(body.getAngularVelocity())
            {
            }
            btVector3 VelocityAt(const btVector3& point) const { return linear + angular.cross(point - centre); }
            // The change of the velocity along the direction at the point for a unit impulse along it there, or
            // along another direction at another point.
            btScalar Response(const btVector3& point, const btVector3& direction) const
            {
                return Response(point, direction, point, direction);
            }
            // The general form fills the coupling between wheels: how much a push at one contact
            // changes the speed at another. Both factors are applied, so a frozen axis answers
            // with 0. A push through the centre of a body of mass 2 gives 0.5 along its own
            // direction.
            btScalar Response(const btVector3& point, const btVector3& direction, const btVector3& at,
                const btVector3& along) const
            {
                const btVector3 arm = at - centre;
                const btVector3 dv = along * body.getLinearFactor() * body.getInvMass();
                const btVector3 dw = (body.getInvInertiaTensorWorld() * arm.cross(along)) * body.getAngularFactor();
                return (dv + dw.cross(point - centre)).dot(direction);
            }
            void Apply(const btVector3& point, const btVector3& impulse)
            {
                const btVector3 arm = point - centre;
                linear += impulse * body.getLinearFactor() * body.getInvMass();
                angular += (body.getInvInertiaTensorWorld() * arm.cross(impulse)) * body.getAngularFactor();
                // Summed without the factors, because Bullet applies them itself when it receives
                // the totals as force and torque.
                sumImpulse += impulse;
                sumAngular += arm.cross(impulse);
            }
            const btRigidBody& body;
            btVector3 centre, linear, angular;
            btVector3 sumImpulse{ 0, 0, 0 }, sumAngular{ 0, 0, 0 };
        };

        struct WheelHit
        {
            // distance runs from the wheel's origin, the top of its suspension, to the contact
            // point; normal is turned to face the wheel.
            ShapeCore* wheel;
            const ShapeCore* ground;
            btVector3 point, normal, down;
            btScalar distance;
        };

        // The ground's velocity at a point: zero for static and sleeping actors.
        btVector3 GroundVelocity(const ShapeCore& ground, const btVector3& point)
        {
            const btRigidBody* body = ground.actor->Body();
            if (!ground.actor->isDynamic())
                return btVector3(0, 0, 0);
            // Velocity of the centre plus the turning about it. A kinematic platform passes the
            // test above, so its speed is taken into account for the wheels on it.
            return body->getLinearVelocity() + body->getAngularVelocity().cross(point - body->getWorldTransform().getOrigin());
        }

        // Solves the n equations of the rows (n coefficients and the right-hand side each) by elimination with
        // partial pivoting; a singular column gives 0.
        KitVector<btScalar> SolveLinear(KitVector<btScalar>& rows, size_t n)
        {
            // Each row takes n + 1 places, with the right-hand side last. rows is overwritten
            // during the elimination. With n = 0 both loops are skipped and the result is empty.
            const size_t width = n + 1;
            for (size_t column = 0; column < n; ++column)
            {
                size_t pivot = column;
                // The largest remaining coefficient becomes the divisor, which keeps the factors
                // at 1 or below in size and the rounding small.
                for (size_t r = column + 1; r < n; ++r)
                    if (btFabs(rows[r * width + column]) > btFabs(rows[pivot * width + column]))
                        pivot = r;
                if (btFabs(rows[pivot * width + column]) < btScalar(1e-12))
                    continue;
                if (pivot != column)
                    for (size_t c = 0; c < width; ++c)
                        std::swap(rows[pivot * width + c], rows[column * width + c]);
                for (size_t r = column + 1; r < n; ++r)
                {
                    const btScalar factor = rows[r * width + column] / rows[column * width + column];
                    for (size_t c = column; c < width; ++c)
                        rows[r * width + c] -= factor * rows[column * width + c];
                }
            }
            KitVector<btScalar> result(n, 0);
            // From the last unknown up. Testing before the decrement lets the unsigned index end
            // after 0 without wrapping.
            for (size_t i = n; i-- > 0;)
            {
                const btScalar diagonal = rows[i * width + i];
                if (btFabs(diagonal) < btScalar(1e-12))
                    continue;
                btScalar sum = rows[i * width + n];
                for (size_t c = i + 1; c < n; ++c)
                    sum -= rows[i * width + c] * result[c];
                result[i] = sum / diagonal;
            }
            return result;
        }

        // The tire impulse along a direction that the slip asks for in one step, at most what stops the slip.
        btScalar TireImpulse(const NxTireFunctionDesc& function, btScalar slip, btScalar slipSpeed, btScalar response,
            btScalar dt)
        {
            // The caller puts the sign on the result. With a function value of 2000 and dt 0.02
            // the tire wants 40; a slip of 0.5 at a response of 0.01 would be stopped by 50, so 40
            // is used. At a slip of 0.1 stopping takes 10 and caps it, so that friction does not
            // reverse the motion.
            const btScalar wanted = function.hermiteEval(slip) * dt;
            const btScalar stopping = response > 0 ? btFabs(slipSpeed) / response : 0;
            return btMin(wanted, stopping);
        }
    }

    void Actor::StepWheels(NxReal dt)
    {
        if (!m_Dynamic || IsKinematic() || !(dt > 0))
            return;
        // The least speed used as a divisor in the slip ratios; near standstill they would
        // otherwise grow without bound.
        const btScalar kSlowest = 0.1f;
        // All rays are cast before any impulse is worked out, so every wheel starts from the same
        // state of the body.
        KitVector<WheelHit> hits;
        for (ShapeCore* core : m_Shapes)
        {
            if (!core->IsWheel())
                continue;
            // Cleared for every wheel and raised again at the very end, so a wheel that drops out
            // on the way reports no contact.
            core->wheelTouching = false;
            const btTransform pose = core->WorldTransform();
            const btVector3 down = pose.getBasis() * btVector3(0, -1, 0);
            // From the top of the suspension to the rim's lowest point at full extension: travel
            // 0.3 and radius 0.5 give 0.8.
            const btScalar reach = core->dims.y + core->dims.x;
            const btVector3 from = pose.getOrigin(), to = from + down * reach;
            GroundRay ray(*core, from, to);
            m_Scene.World().rayTest(from, to, ray);
            if (!ray.hasHit() || ray.m_hitNormalWorld.fuzzyZero())
                continue;
            btVector3 normal = ray.m_hitNormalWorld.normalized();
            // Whichever side of a face was hit, the normal has to point up against the ray, as the
            // suspension pushes along it.
            if (normal.dot(down) > 0)
                normal = -normal;
            hits.push_back({ core, ray.hitShape, ray.m_hitPointWorld, normal, down, ray.m_closestHitFraction * reach });
        }

        TrackedBody body(*m_Body);
        for (ShapeCore* core : m_Shapes)
        {
            if (!core->IsWheel())
                continue;
            // The spin: motor, then brake towards standing still.
            const btScalar radius = core->dims.x;
            // The wheel as a solid disc, half its mass times the radius squared. Radius 0.5 and
            // inverse mass 0.05 give 0.25 / 0.1 = 2.5. This loop covers wheels in the air too, so
            // they go on spinning and braking.
            const btScalar spinInertia = radius * radius / (2 * core->inverseWheelMass);
            core->axleSpeed += core->motorTorque * dt / spinInertia;
            const btScalar braking = core->brakeTorque * dt / spinInertia;
            // The brake stops at zero: a speed of 3 with a braking of 5 becomes 0, not -2.
            core->axleSpeed = core->axleSpeed > 0 ? btMax(btScalar(0), core->axleSpeed - braking)
                                                  : btMin(btScalar(0), core->axleSpeed + braking);
        }
        // The suspension. The springs push by the compression at the start of the step. On top of that each wheel
        // pushes by (damper + spring * dt) times the speed into the ground that its contact will have at the end of
        // the step, after gravity, the springs and every wheel's share of this push: a backward-Euler step of the
        // springs and dampers of all touching wheels at once, solved exactly, so that it is stable for any values
        // and does nothing to a body at rest.
        KitVector<btScalar> pushes;
        for (const WheelHit& hit : hits)
        {
            const ShapeCore& wheel = *hit.wheel;
            // Reach 0.8 less a distance of 0.65 is a compression of 0.15. With spring 20000 and
            // target 0 the push is 3000. The target shifts the rest point by a share of the
            // travel, and a stretched spring gives 0 and does not pull.
            const btScalar compression = wheel.dims.y + wheel.dims.x - hit.distance;
            const btScalar spring = wheel.suspension.spring * (compression - wheel.suspension.targetValue * wheel.dims.y);
            pushes.push_back(btMax(btScalar(0), spring));
            body.Apply(hit.point, hit.normal * (pushes.back() * dt));
        }
        // Goes into the copy alone and not into the summed impulse: Bullet adds gravity by itself
        // when it integrates, and here it just has to be foreseen.
        body.linear += m_Body->getGravity() * m_Body->getLinearFactor() * dt;
        const size_t count = hits.size();
        KitVector<btScalar> system(count * (count + 1));
        for (size_t i = 0; i < count; ++i)
        {
            const WheelHit& hit = hits[i];
            // Row i says that push i equals its gain times the speed into the ground left after
            // all pushes. For one wheel with damper 1000, spring 20000 and dt 0.02 the gain is 28;
            // a response of 0.005 makes the diagonal 1.14, and a speed of 0.5 gives 14 / 1.14,
            // about 12.3.
            const btScalar gain = (hit.wheel->suspension.damper + hit.wheel->suspension.spring * dt) * dt;
            for (size_t j = 0; j < count; ++j)
                system[i * (count + 1) + j] =
                    (i == j ? 1 : 0) + gain * body.Response(hit.point, hit.normal, hits[j].point, hits[j].normal);
            // Positive when the wheel and the ground approach each other.
            const btScalar into = -(body.VelocityAt(hit.point) - GroundVelocity(*hit.ground, hit.point)).dot(hit.normal);
            system[i * (count + 1) + count] = gain * into;
            // A suspension still on its way to rest keeps the body awake, however slow it is.
            if (btFabs(into) > btScalar(1e-3))
                m_Body->setDeactivationTime(0);
        }
        const KitVector<btScalar> damping = SolveLinear(system, count);
        for (size_t i = 0; i < count; ++i)
        {
            // Never pulling: the damper takes back at most the spring's push.
            const btScalar impulse = btMax(-pushes[i] * dt, damping[i]);
            // A negative impulse arises when the suspension extends. The limit above keeps the
            // total in pushes[i] at zero or more, and that total is what the contact data and the
            // reaction on the ground use.
            body.Apply(hits[i].point, hits[i].normal * impulse);
            pushes[i] += impulse / dt;
        }

        for (size_t i = 0; i < hits.size(); ++i)
        {
            // Tire forces are worked out wheel by wheel, each on the velocities left by the one
            // before. The result therefore depends on the order of the shapes, which is fixed by
            // the order they were added.
            const WheelHit& hit = hits[i];
            ShapeCore& wheel = *hit.wheel;
            const btScalar radius = wheel.dims.x;
            const btVector3 groundVelocity = GroundVelocity(*hit.ground, hit.point);
            const btScalar push = pushes[i];

            // The tire's frame on the ground: the axle and the rolling direction turned by the steer angle.
            const btMatrix3x3 basis =
                wheel.WorldTransform().getBasis() * btMatrix3x3(btQuaternion(btVector3(0, 1, 0), wheel.steerAngle));
            btVector3 axle = basis * btVector3(1, 0, 0);
            // Laid flat on the ground by removing its part along the normal. If nothing is left,
            // the wheel lies on its side and is skipped without contact data.
            axle -= hit.normal * axle.dot(hit.normal);
            if (axle.fuzzyZero())
                continue;
            axle.normalize();
            // With the axle (1, 0, 0) on level ground, normal (0, 1, 0), rolling is (0, 0, 1).
            const btVector3 rolling = axle.cross(hit.normal);

            // Lateral: against the sideways speed.
            const btVector3 relative = body.VelocityAt(hit.point) - groundVelocity;
            const btScalar sideways = relative.dot(axle), forwards = relative.dot(rolling);
            // Either the sideways speed itself or the slip angle in radians: 1 sideways at 10
            // forwards is about 0.1, while 1 sideways at standstill is measured against 0.1 and
            // gives about 1.47.
            const btScalar lateralSlip = (wheel.wheelFlags & NX_WF_INPUT_LAT_SLIPVELOCITY)
                                             ? sideways
                                             : btAtan2(btFabs(sideways), btMax(btFabs(forwards), kSlowest));
            const btScalar lateralImpulse = TireImpulse(wheel.lateral, lateralSlip, sideways,
                body.Response(hit.point, axle), dt);
            const btScalar lateralSign = sideways > 0 ? -1 : 1;
            body.Apply(hit.point, axle * (lateralSign * lateralImpulse));

            // Longitudinal: the rim against the ground; the impulse turns the wheel back as it pushes the body.
            const btScalar ground = (body.VelocityAt(hit.point) - groundVelocity).dot(rolling);
            // Positive when the rim outruns the ground, which drives the body forwards. An axle
            // speed of 22 with radius 0.5 on ground passing at 10 slips by 1, a ratio of 0.1.
            const btScalar slipSpeed = wheel.axleSpeed * radius - ground;
            const btScalar longitudinalSlip = (wheel.wheelFlags & NX_WF_INPUT_LNG_SLIPVELOCITY)
                                                  ? slipSpeed
                                                  : slipSpeed / btMax(btFabs(ground), kSlowest);
            // Radius squared over the spin inertia comes to twice the inverse mass: the rim speed
            // a unit impulse takes off the wheel. Body and rim both close the slip, so the two
            // responses are added.
            const btScalar spinResponse = 2 * wheel.inverseWheelMass;
            const btScalar longitudinalImpulse = TireImpulse(wheel.longitudinal, longitudinalSlip, slipSpeed,
                body.Response(hit.point, rolling) + spinResponse, dt);
            const btScalar longitudinalSign = slipSpeed > 0 ? 1 : -1;
            body.Apply(hit.point, rolling * (longitudinalSign * longitudinalImpulse));
            wheel.axleSpeed -= longitudinalSign * longitudinalImpulse * spinResponse / radius;

            wheel.wheelTouching = true;
            NxWheelContactData& contact = wheel.wheelContact;
            contact.contactPoint = ToNx(hit.point);
            contact.contactNormal = ToNx(hit.normal);
            contact.longitudalDirection = ToNx(rolling);
            contact.lateralDirection = ToNx(axle);
            // Spring and damper together, as a force; the tire's share is reported separately in
            // the two impulse fields.
            contact.contactForce = push;
            contact.longitudalSlip = longitudinalSlip;
            contact.lateralSlip = lateralSlip;
            contact.longitudalImpulse = longitudinalSign * longitudinalImpulse;
            contact.lateralImpulse = lateralSign * lateralImpulse;
            contact.contactPosition = hit.distance;

            // What was hit takes the reaction.
            Actor* other = hit.ground->actor;
            if (other->isDynamic() && !other->IsKinematic())
            {
                // The push is a force and is multiplied by dt, while the tire values are impulses
                // already. Unlike this body, the other one receives its share at once, so wheels
                // handled later see its new velocity.
                const btVector3 reaction = -(hit.normal * (push * dt) + axle * (lateralSign * lateralImpulse) +
                                             rolling * (longitudinalSign * longitudinalImpulse));
                other->Body()->activate(true);
                other->Body()->applyImpulse(reaction, hit.point - other->Body()->getWorldTransform().getOrigin());
            }
        }
        // Divided by dt to become a force that Bullet's own integration turns back into the same
        // impulse. The angular sum was taken about the centre of mass, which is what applyTorque
        // expects.
        m_Body->applyCentralForce(body.sumImpulse / dt);
        m_Body->applyTorque(body.sumAngular / dt);
    }

    void Actor::AfterSubstep()
    {
        if (!m_Dynamic || IsKinematic())
            return;
        // Comes before the limit below, because the impulses that push segments out can also set
        // the body spinning.
        ResolveSweptSegments();
        const NxReal cap = m_MaxAngularVelocity >= 0 ? m_MaxAngularVelocity : m_Scene.Parameter(NX_MAX_ANGULAR_VELOCITY);
        const btVector3 w = m_Body->getAngularVelocity();
        const btScalar length = w.length();
        // Scales the vector and keeps its axis: a spin of 14 under a cap of 7 is halved. If the
        // scene's parameter is negative too, there is no limit.
        if (cap >= 0 && length > cap)
            m_Body->setAngularVelocity(w * (cap / length));
    }

    void Actor::AfterSimulate()
    {
        // Cleared for every actor, whether or not the forces were used, so a force lasts for one
        // simulation and has to be added again for the next.
        m_PendingForce = m_PendingTorque = m_PendingAcceleration = m_PendingAngularAcceleration = btVector3(0, 0, 0);
        m_PendingSmoothImpulse = m_PendingSmoothAngularImpulse = btVector3(0, 0, 0);
        if (IsKinematic() && m_HasTarget)
        {
            // Sets the exact target after the interpolated substeps and ends the move, so the
            // actor stands still until it gets a new one.
            m_Body->setWorldTransform(m_TargetPose * m_CMassLocal);
            m_HasTarget = false;
        }
    }

    // DeleteShape has internal linkage; this member makes it available to other translation units.
    void Actor::DestroyShape(ShapeCore* core) { DeleteShape(core); }
}
