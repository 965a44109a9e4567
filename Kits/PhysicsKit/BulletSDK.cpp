// The SDK factory, the foundation object with Bullet's allocation hooks, global parameters and the
// contact callbacks that Bullet calls for every world.
#include "Kits/PhysicsKit/BulletCloth.h"
#include "Kits/PhysicsKit/BulletKit.h"
#include "Kits/PhysicsKit/BulletMeshes.h"

#include <cstring>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace nxbullet
{
    namespace
    {
        // The live foundation: set by the factory, cleared by the foundation's release, read by the
        // allocation hooks from every thread.
        std::atomic<Foundation*> gFoundation{ nullptr };

        // Bullet gets this hook after the factory has stored the foundation and loses it before
        // Foundation::release clears the pointer. That order is why the loaded pointer is used
        // without a null test.
        void* AllocateHook(size_t size)
        {
            Foundation* f = gFoundation.load(std::memory_order_acquire);
            return f->getAllocator().malloc(size);
        }

        // A block goes back to the allocator that made it, so whatever Bullet allocated through
        // AllocateHook has to be freed before Foundation::release puts Bullet's default functions
        // back.
        void FreeHook(void* p)
        {
            Foundation* f = gFoundation.load(std::memory_order_acquire);
            f->getAllocator().free(p);
        }

        // With 0.5 and 1.0, minimum gives 0.5, multiply 0.5, maximum 1.0 and the default branch,
        // the average, 0.75. An unknown mode is averaged too.
        NxReal Combine(NxReal a, NxReal b, int mode)
        {
            switch (mode)
            {
                case NX_CM_MIN: return btMin(a, b);
                case NX_CM_MULTIPLY: return a * b;
                case NX_CM_MAX: return btMax(a, b);
                default: return (a + b) * 0.5f;
            }
        }

        // The index is Bullet's child index within the actor's shape. The result is null for an
        // object without an actor in its user pointer, and callers have to expect that.
        ShapeCore* ShapeOf(const btCollisionObjectWrapper* wrapper, int index)
        {
            const btCollisionObject* object = wrapper->getCollisionObject();
            Actor* actor = static_cast<Actor*>(object->getUserPointer());
            return actor ? actor->ShapeAtChild(index) : nullptr;
        }

        // Friction and restitution of a new contact point from the two shapes' materials: the larger
        // combine mode of the two wins; a material without friction gives none. Bullet scales the friction of an
        // anisotropic material's body along its direction (Actor::ApplySettings).
        bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
            const btCollisionObjectWrapper* w1, int, int index1)
        {
            ShapeCore* s0 = ShapeOf(w0, index0);
            ShapeCore* s1 = ShapeOf(w1, index1);
            // Bullet has already filled in its own combined friction and restitution by the time
            // it calls back, so leaving here keeps those values for the point.
            if (!s0 || !s1)
                return false;
            const Scene& scene = s0->actor->GetScene();
            const NxMaterialDesc& m0 = scene.MaterialOrDefault(s0->material);
            const NxMaterialDesc& m1 = scene.MaterialOrDefault(s1->material);
            // The modes are compared as integers, so the numeric order of the enum is the
            // precedence between two materials that disagree. Friction and restitution are settled
            // separately.
            const int frictionMode = btMax(int(m0.frictionCombineMode), int(m1.frictionCombineMode));
            const int restitutionMode = btMax(int(m0.restitutionCombineMode), int(m1.restitutionCombineMode));
            if ((m0.flags | m1.flags) & NX_MF_DISABLE_FRICTION)
                cp.m_combinedFriction = 0;
            else
                cp.m_combinedFriction = Combine(AnisotropicBase(m0), AnisotropicBase(m1), frictionMode);
            cp.m_combinedRestitution = Combine(m0.restitution, m1.restitution, restitutionMode);
            return true;
        }

        // Child pairs of two compounds: trigger shapes never push, and the scene's group table decides.
        bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b)
        {
            const ShapeCore* s0 = static_cast<const ShapeCore*>(a->getUserPointer());
            const ShapeCore* s1 = static_cast<const ShapeCore*>(b->getUserPointer());
            // A child without a ShapeCore has no group or flags to test, so the pair is let
            // through.
            if (!s0 || !s1)
                return true;
            if (s0->IsTrigger() || s1->IsTrigger() || s0->IsSweptSegment() || s1->IsSweptSegment() ||
                s0->IsWheel() || s1->IsWheel())
                return false;
            // Two colliding children belong to one world and so to one scene, which makes either
            // shape's actor good for reaching the group table.
            return s0->actor->GetScene().GroupsCollide(s0->group, s1->group);
        }

        // A child shape of a compound against another object: a cloth meets the shapes its group collides with.
        bool ChildAgainstObjectFilter(const btCollisionShape* other, const btCollisionShape* child)
        {
            // The shape type is tested before the user pointer is read as a Cloth. For another
            // kind of shape the pointer means something else, and the cast would be wrong.
            if (other->getShapeType() != SOFTBODY_SHAPE_PROXYTYPE || !other->getUserPointer())
                return true;
            const ShapeCore* core = static_cast<const ShapeCore*>(child->getUserPointer());
            return !core || static_cast<const Cloth*>(other->getUserPointer())->CollidesWith(*core);
        }

        // Bullet keeps these as process-wide variables. They are set for the first SDK and stay
        // set after its release. The callbacks find their scene through the user pointers of the
        // shapes and objects, so they hold nothing that belongs to one SDK.
        void SetBulletGlobalsOnce()
        {
            static std::once_flag once;
            std::call_once(once, [] {
                gContactAddedCallback = ContactAdded;
                gCompoundCompoundChildShapePairCallback = ChildPairFilter;
                gCompoundChildShapePairCallback = ChildAgainstObjectFilter;
                // A body falls asleep after this long below its sleep velocities (the default wake counter).
                gDeactivationTime = NX_DEFAULT_WAKE_COUNTER;
            });
        }

        // Guards the indexing of m_Parameters in both setParameter and getParameter. A newly
        // supported parameter needs a case here and a start value in the SDK constructor, or it
        // would be read before anything was stored.
        bool IsStoredParameter(int p)
        {
            switch (p)
            {
                case NX_SKIN_WIDTH:
                case NX_DEFAULT_SLEEP_LIN_VEL_SQUARED:
                case NX_DEFAULT_SLEEP_ANG_VEL_SQUARED:
                case NX_BOUNCE_THRESHOLD:
                case NX_MAX_ANGULAR_VELOCITY:
                case NX_CONTINUOUS_CD:
                case NX_CCD_EPSILON:
                case NX_IMPROVED_SPRING_SOLVER:
                    return true;
                default:
                    return false;
            }
        }
    }

    // Without a live foundation or an error stream the message is dropped, so this can be called
    // at any time. The text is cut at 511 characters plus the terminator.
    void Report(NxErrorCode code, const char* file, int line, const char* format, ...)
    {
        Foundation* f = gFoundation.load(std::memory_order_acquire);
        if (!f || !f->getErrorStream())
            return;
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        f->getErrorStream()->reportError(code, text, file, line);
    }

    // Both matrix types are addressed by row and then column, so elements are copied straight
    // across with no transpose. ToNx below is the exact inverse.
    btMatrix3x3 ToBt(const NxMat33& m)
    {
        return btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
            m.m[2][2]);
    }

    NxMat33 ToNx(const btMatrix3x3& b)
    {
        NxMat33 m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.m[r][c] = b[r][c];
        return m;
    }

    NxMat34 ToNx(const btTransform& t)
    {
        NxMat34 p;
        p.M = ToNx(t.getBasis());
        p.t = ToNx(t.getOrigin());
        return p;
    }

    void Foundation::release()
    {
        // SDK::release clears this pointer, so the SDK has to go first. Until then the allocator
        // and error stream are still in use, and the call is refused with a report.
        if (sdk)
        {
            NX_KIT_REPORT(NXE_INVALID_OPERATION, "The foundation object is released after its SDK.");
            return;
        }
        // Taken out before the destructor runs, because the member cannot be read afterwards and
        // the allocator is still needed to free the object's own memory.
        NxUserAllocator& allocator = m_Allocator;
        // Bullet's default allocation again; nothing of the kit is left in it.
        btAlignedAllocSetCustom(nullptr, nullptr);
        gFoundation.store(nullptr, std::memory_order_release);
        // The factory built the object with placement new in memory from the user's allocator. It
        // is therefore destroyed explicitly and freed there, not with delete.
        this->~Foundation();
        allocator.free(this);
    }

    SDK::SDK(Foundation& foundation) : m_Foundation(foundation)
    {
        m_Parameters[NX_SKIN_WIDTH] = 0.0025f;
        // The sleep thresholds are stored squared: 0.15 becomes 0.0225 here and 0.14 becomes
        // 0.0196 below.
        m_Parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
        m_Parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
        // Kept as a negative velocity. Scene::ApplySolverSettings flips the sign, so -2 becomes a
        // restitution threshold of 2.
        m_Parameters[NX_BOUNCE_THRESHOLD] = -2;
        m_Parameters[NX_MAX_ANGULAR_VELOCITY] = 7;
        m_Parameters[NX_CONTINUOUS_CD] = 0;
        m_Parameters[NX_CCD_EPSILON] = 0.01f;
        m_Parameters[NX_IMPROVED_SPRING_SOLVER] = 1;
    }

    void SDK::release()
    {
        // Scenes go first, because their shapes may still hold skeletons. Each pass removes the
        // last entry, so the loop ends without shifting the others. The skeletons can then be
        // deleted without the reference test that releaseCCDSkeleton makes.
        while (!m_Scenes.empty())
            releaseScene(*m_Scenes.back());
        for (CCDSkeleton* skeleton : m_Skeletons)
            delete skeleton;
        m_Skeletons.clear();
        ReleaseMeshes();
        ReleaseClothMeshes();
        m_Foundation.sdk = nullptr;
        delete this;
    }

    bool SDK::setParameter(NxParameter parameter, NxReal value)
    {
        if (!IsStoredParameter(parameter))
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setParameter: parameter %d is not supported.", int(parameter));
            return false;
        }
        // NaN and infinity are turned away and the old value stays. The sign and range are not
        // checked here, which is why readers such as ApplySolverSettings clamp what they get.
        if (!std::isfinite(value))
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setParameter: the value of parameter %d is not finite.",
                int(parameter));
            return false;
        }
        m_Parameters[parameter] = value;
        return true;
    }

    NxReal SDK::getParameter(NxParameter parameter) const
    {
        // An unsupported parameter reads as 0 without a report, unlike setParameter.
        return IsStoredParameter(parameter) ? m_Parameters[parameter] : 0;
    }

    NxScene* SDK::createScene(const NxSceneDesc& desc)
    {
        if (!desc.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createScene: the scene descriptor is invalid.");
            return nullptr;
        }
        Scene* scene = new Scene(*this, desc);
        m_Scenes.push_back(scene);
        return scene;
    }

    void SDK::releaseScene(NxScene& scene)
    {
        // The address is looked up before anything is deleted, so a scene of another SDK, or one
        // released earlier, ends in the report below.
        for (size_t i = 0; i < m_Scenes.size(); ++i)
            if (m_Scenes[i] == &scene)
            {
                m_Scenes.erase(m_Scenes.begin() + i);
                delete static_cast<Scene*>(&scene);
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseScene: the scene is not one of this SDK's.");
    }

    // Copies the vertices and indices, so the caller's arrays are not needed after construction.
    // Expects a mesh that passed isValid, as createCCDSkeleton ensures.
    CCDSkeleton::CCDSkeleton(const NxSimpleTriangleMesh& mesh)
    {
        const unsigned char* points = static_cast<const unsigned char*>(mesh.points);
        const unsigned char* triangles = static_cast<const unsigned char*>(mesh.triangles);
        NxBounds3 bounds;
        m_Vertices.resize(mesh.numVertices);
        for (NxU32 v = 0; v < mesh.numVertices; ++v)
        {
            // The stride is in bytes and may be larger than a vertex when other data is
            // interleaved. The size_t product keeps large meshes from wrapping in 32 bits.
            std::memcpy(&m_Vertices[v], points + size_t(v) * mesh.pointStrideBytes, sizeof(NxVec3));
            bounds.include(m_Vertices[v]);
        }
        m_Triangles.resize(size_t(mesh.numTriangles) * 3);
        for (NxU32 t = 0; t < mesh.numTriangles; ++t)
            std::memcpy(&m_Triangles[size_t(t) * 3], triangles + size_t(t) * mesh.triangleStrideBytes, 3 * sizeof(NxU32));
        const NxVec3 half = (bounds.max - bounds.min) * 0.5f;
        // The smallest half extent of the bounds: a 2 x 1 x 0.4 mesh gives 0.2, a flat one 0. The
        // outer maximum keeps the radius from going negative.
        m_SweptRadius = btMax(btScalar(0), btMin(half.x, btMin(half.y, half.z)));
    }

    NxCCDSkeleton* SDK::createCCDSkeleton(const NxSimpleTriangleMesh& mesh)
    {
        if (!mesh.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createCCDSkeleton: the mesh is invalid.");
            return nullptr;
        }
        CCDSkeleton* skeleton = new CCDSkeleton(mesh);
        m_Skeletons.push_back(skeleton);
        return skeleton;
    }

    void SDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton)
    {
        for (size_t i = 0; i < m_Skeletons.size(); ++i)
            if (m_Skeletons[i] == &skeleton)
            {
                // The skeleton stays alive and listed while a shape refers to it, so the caller
                // can try again once the shapes are gone.
                if (m_Skeletons[i]->getReferenceCount() != 0)
                {
                    NX_KIT_REPORT(NXE_INVALID_OPERATION, "releaseCCDSkeleton: a shape still holds the skeleton.");
                    return;
                }
                delete m_Skeletons[i];
                m_Skeletons.erase(m_Skeletons.begin() + i);
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseCCDSkeleton: the skeleton is not one of this SDK's.");
    }

    // Reads through to the SDK on each call, so a changed parameter reaches existing scenes the
    // next time they use it.
    NxReal Scene::Parameter(NxParameter p) const { return m_SDK.getParameter(p); }
}

using namespace nxbullet;

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
    const NxPhysicsSDKDesc&, NxSDKCreateError* errorCode)
{
    // Writes to the caller's stream directly, because Report needs a live foundation and none has
    // been made at this point. Both outputs are optional.
    auto fail = [&](NxSDKCreateError code, const char* message) -> NxPhysicsSDK* {
        if (errorCode)
            *errorCode = code;
        if (outputStream)
            outputStream->reportError(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
        return nullptr;
    };
    if (sdkVersion != NX_PHYSICS_SDK_VERSION)
        return fail(NXCE_WRONG_VERSION, "NxCreatePhysicsSDK: the interface version is not supported.");
    if (!allocator)
        return fail(NXCE_BAD_ARGUMENT, "NxCreatePhysicsSDK: no allocator.");
    // Clearing the pointer is the foundation's job, so after an SDK is released its foundation
    // must be released too before another SDK can be created.
    if (gFoundation.load(std::memory_order_acquire))
        return fail(NXCE_IN_USE, "NxCreatePhysicsSDK: an SDK is already in use.");

    void* memory = allocator->malloc(sizeof(Foundation));
    if (!memory)
        return fail(NXCE_BAD_ARGUMENT, "NxCreatePhysicsSDK: out of memory.");
    Foundation* foundation = new (memory) Foundation(*allocator, outputStream);
    // Stored before the hooks are installed, since a Bullet allocation in between would otherwise
    // dereference a null foundation.
    gFoundation.store(foundation, std::memory_order_release);
    btAlignedAllocSetCustom(AllocateHook, FreeHook);
    SetBulletGlobalsOnce();
    SDK* sdk = new SDK(*foundation);
    // This link is what makes Foundation::release refuse while the SDK lives.
    foundation->sdk = sdk;
    if (errorCode)
        *errorCode = NXCE_NO_ERROR;
    return sdk;
}

namespace
{
    std::atomic<bool> gCookingStarted{ false };
}

// Needs both NxInitCooking and a live foundation, in either order. Releasing the foundation makes
// this false even if cooking was not closed.
bool nxbullet::CookingStarted()
{
    // The cookers allocate through the foundation's allocator.
    return gCookingStarted.load() && gFoundation.load(std::memory_order_acquire) != nullptr;
}

// Both arguments are ignored. The call only raises the flag, so it can come before the SDK is
// created and can be repeated.
bool NxInitCooking(NxUserAllocator*, NxUserOutputStream*)
{
    gCookingStarted.store(true);
    return true;
}

void NxCloseCooking() { gCookingStarted.store(false); }
