// Cloth meshes, their cooking and the cloths of a scene over Bullet soft bodies.
//
// Cooked cloth stream, in the machine's byte order: the format word "NXCL", the version, the vertex count,
// the triangle count, the mesh flags, the payload's byte count, then the vertices (three floats each), the
// triangles (three 32-bit indices each) and the end word "NXND".
#include "Kits/PhysicsKit/BulletCloth.h"
#include "Kits/PhysicsKit/BulletMeshes.h"
#include "Kits/PhysicsKit/NxStridedReads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletSoftBody/btSoftBodyInternals.h>

namespace nxbullet
{
    namespace
    {
        constexpr NxU32 kClothFormat = 0x4C43584E;  // "NXCL"
        constexpr NxU32 kEndWord = 0x444E584E;      // "NXND"
        constexpr NxU32 kVersion = 1;
        // Stiffnesses below this make Bullet's link solver divide by zero.
        constexpr btScalar kMinStiffness = 1e-3f;
        // A particle that belongs to no triangle, or just to flat ones, gets no area and so no
        // mass. Bullet takes a mass of 0 to mean immovable, so UpdateMasses raises such particles
        // to this floor and they stay free to move.
        constexpr btScalar kMinMass = 1e-6f;

        // Reads the header words in the order NxCookClothMesh stores them, so a change to one
        // needs the same change to the other and a new version number. The counts are widened to
        // 64 bits, so that byte sizes worked out from them do not wrap as they could in 32. On
        // false the output arguments are not to be used.
        bool ReadClothStream(const NxStream& stream, KitVector<NxVec3>& vertices, KitVector<NxU32>& triangles,
            NxU32& flags)
        {
            auto refuse = [](const char* why) {
                NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createClothMesh: the stream is not a cooked cloth mesh (%s).", why);
                return false;
            };
            if (stream.readDword() != kClothFormat)
                return refuse("format word");
            if (stream.readDword() != kVersion)
                return refuse("version");
            const uint64_t vertexCount = stream.readDword();
            const uint64_t triangleCount = stream.readDword();
            flags = stream.readDword();
            const uint64_t payload = stream.readDword();
            if (const char* why = ReadMeshPayload(stream, vertexCount, triangleCount, payload, vertices, triangles))
                return refuse(why);
            return true;
        }

        // Half the length of the edges' cross product. Corners (0,0,0), (2,0,0) and (0,3,0) give a
        // product of length 6 and an area of 3; corners in one line give 0.
        btScalar TriangleArea(const btVector3& a, const btVector3& b, const btVector3& c)
        {
            return (b - a).cross(c - a).length() * 0.5f;
        }

        // Whether the point (world) lies inside the shape, grown by the margin.
        bool InsideShape(const ShapeCore& shape, const btVector3& point, btScalar margin)
        {
            // The point is taken into the shape's own frame, so the cases below can test against
            // axis-aligned extents and a shape centred on the origin.
            const btVector3 p = shape.WorldTransform().invXform(point);
            switch (shape.type)
            {
                case NX_SHAPE_BOX:
                    return btFabs(p.x()) <= shape.dims.x + margin && btFabs(p.y()) <= shape.dims.y + margin &&
                           btFabs(p.z()) <= shape.dims.z + margin;
                case NX_SHAPE_SPHERE: return p.length() <= shape.dims.x + margin;
                case NX_SHAPE_CAPSULE:
                {
                    // The capsule stands along its local y axis: dims.x is its radius and dims.y
                    // the length of the segment between the cap centres. The point is measured
                    // from the nearest spot on that segment. With dims (0.5, 2) and p = (0, 1.4,
                    // 0), the spot is y = 1, the distance 0.4, and the point is inside.
                    const btScalar half = shape.dims.y * 0.5f;
                    const btVector3 axis(0, btClamped(p.y(), -half, half), 0);
                    return (p - axis).length() <= shape.dims.x + margin;
                }
                default:
                {
                    // The remaining types are tested by the local bounding box of their Bullet
                    // shape, so a point in a corner of the box counts as inside even where the
                    // shape itself does not reach. A shape without a Bullet counterpart holds no
                    // point.
                    if (!shape.bulletShape)
                        return false;
                    btVector3 lo, hi;
                    shape.bulletShape->getAabb(btTransform::getIdentity(), lo, hi);
                    const btVector3 grow(margin, margin, margin);
                    lo -= grow;
                    hi += grow;
                    return p.x() >= lo.x() && p.y() >= lo.y() && p.z() >= lo.z() && p.x() <= hi.x() &&
                           p.y() <= hi.y() && p.z() <= hi.z();
                }
            }
        }
    }

    // ---- Cloth -----------------------------------------------------------------------------------

    Cloth::Cloth(Scene& scene, ClothMesh& mesh, const NxClothDesc& desc)
        : m_Scene(scene), m_Mesh(mesh), m_Desc(desc), m_WakeCounter(desc.wakeUpCounter)
    {
        userData = desc.userData;
        name = desc.name;
        // The count makes SDK::releaseClothMesh refuse to delete the mesh while this cloth lives.
        // The destructor gives the reference back.
        m_Mesh.AddReference();
        const btSoftBodyWorldInfo& world = m_Scene.World().getWorldInfo();
        // Each cloth has its own world info, because BeforeSubstep writes the cloth's own gravity
        // and acceleration into it. The broadphase and dispatcher are borrowed from the scene's
        // world, while the cache of signed distances belongs to the cloth.
        m_Info.m_broadphase = world.m_broadphase;
        m_Info.m_dispatcher = world.m_dispatcher;
        m_Info.air_density = 0;
        m_Info.m_sparsesdf.Initialize();
        const btTransform pose = ToBt(desc.globalPose);
        const KitVector<NxVec3>& source = m_Mesh.Vertices();
        // The rest shape is kept in world space at the creation pose. Just distances and areas are
        // taken from it, and these do not change when the cloth moves or turns. It has one entry
        // for each particle and must grow together with the body's nodes.
        m_Rest.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            m_Rest[i] = pose * ToBt(source[i]);
        // The triangles are copied because tearing rewrites their indices, and other cloths may
        // share the mesh. Each particle starts as its own parent.
        m_Triangles = m_Mesh.Triangles();
        m_Parents.resize(source.size());
        for (size_t i = 0; i < m_Parents.size(); ++i)
            m_Parents[i] = NxU32(i);
        m_Body.reset(new btSoftBody(&m_Info, int(m_Rest.size()), m_Rest.data(), nullptr));
        // Bullet must not put the body to sleep by its own rules: AfterSubstep decides that from
        // the wake counter and the particles' speeds.
        m_Body->setActivationState(DISABLE_DEACTIVATION);
        // The scene's filter of pairs with the shapes of compounds finds the cloth by its shape.
        m_Body->getCollisionShape()->setUserPointer(this);
        // Bending links get a material of their own, so their stiffness can differ from that of
        // the stretching links, which use material 0. It must exist before Rebuild, which hands it
        // to the bending links, and before ApplyConfig, which sets its stiffness.
        m_BendingMaterial = m_Body->appendMaterial();
        Rebuild();
        ApplyConfig();
        UpdateWorldMembership();
    }

    Cloth::~Cloth()
    {
        m_Body->m_anchors.clear();
        // The world holds a plain pointer to the body, so the body must leave it before it is
        // deleted. A sleeping or static cloth has already been taken out.
        if (m_InWorld)
            m_Scene.World().removeSoftBody(m_Body.get());
        // The body points to m_Info, so it is destroyed here, while the cloth's members still
        // exist.
        m_Body.reset();
        m_Mesh.RemoveReference();
    }

    NxScene& Cloth::getScene() const { return m_Scene; }

    int Cloth::MaxParticles() const
    {
        // Every index the kit writes must fit its buffers; 16-bit indices name at most 65536 particles.
        const bool small = (m_Desc.meshData.flags & NX_MDF_16_BIT_INDICES) != 0;
        // The smallest limit wins. With maxVertices 100000, maxParentIndices 80000 and 16-bit
        // indices the result is 65536. A buffer that is not given sets no limit, and the last cap
        // keeps the result within the int that Bullet counts nodes with.
        NxU32 limit = m_Desc.meshData.verticesPosBegin != nullptr ? m_Desc.meshData.maxVertices : 0xFFFFFFFFu;
        if (m_Desc.meshData.parentIndicesBegin != nullptr)
            limit = std::min(limit, m_Desc.meshData.maxParentIndices);
        if (small)
            limit = std::min<NxU32>(limit, 0x10000);
        return int(std::min<NxU32>(limit, 0x7FFFFFFF));
    }

    // Takes each link's rest length from m_Rest rather than from the present, perhaps stretched,
    // positions, then has Bullet recompute the constants that depend on lengths, masses and
    // stiffness. It must follow each change of links or masses, since those raise Bullet's update
    // flag; clearing the flag keeps the lengths set here.
    void Cloth::RefreshLinkConstants()
    {
        // Bullet would reset the rest lengths to the current lengths on its own next update.
        for (int i = 0; i < m_Body->m_links.size(); ++i)
        {
            btSoftBody::Link& link = m_Body->m_links[i];
            link.m_rl = (m_Rest[size_t(NodeIndex(link.m_n[0]))] - m_Rest[size_t(NodeIndex(link.m_n[1]))]).length();
        }
        m_Body->updateLinkConstants();
        m_Body->m_bUpdateRtCst = false;
    }

    // Makes faces, links, clusters and masses anew from m_Triangles, leaving particles and their
    // motion as they are. It serves the constructor, a change of the bending or self-collision
    // flag, and a tear, after which the old links no longer match the triangles.
    void Cloth::Rebuild()
    {
        btSoftBody& body = *m_Body;
        body.m_links.resize(0);
        body.m_faces.resize(0);
        KitVector<std::pair<NxU32, NxU32>> edges;
        for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        {
            const NxU32 a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
            // A triangle that names a particle twice gets no face and no links, as it would link a
            // particle to itself. It stays in m_Triangles, where its area of 0 adds no mass.
            if (a == b || b == c || a == c)
                continue;
            body.appendFace(int(a), int(b), int(c));
            edges.push_back({ std::min(a, b), std::max(a, b) });
            edges.push_back({ std::min(b, c), std::max(b, c) });
            edges.push_back({ std::min(a, c), std::max(a, c) });
        }
        // Neighbouring triangles share edges, and a doubled link would be solved twice and act
        // stiffer. Each edge is stored with its smaller index first, so both copies compare equal.
        // Triangles (0,1,2) and (2,1,3) give six edges; 1-2 occurs twice, and five links remain.
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        for (const auto& edge : edges)
            body.appendLink(int(edge.first), int(edge.second));
        // A distance of 2 links particles that are two edges apart, so folding the cloth between
        // them shortens the link and is resisted. Bullet marks these links as bending, and the
        // tearing and stretch code skips them by that mark.
        if (m_Desc.flags & NX_CLF_BENDING)
            body.generateBendingConstraints(2, m_BendingMaterial);
        // This also resets the rest lengths to the current ones, which would make a stretched
        // cloth keep its stretch. RefreshLinkConstants at the end of the method puts the lengths
        // of the rest shape back.
        body.updateConstants();
        // Self-collision: Bullet collides a soft body with itself cluster against cluster, skipping neighbours.
        body.releaseClusters();
        // With 0 Bullet makes one cluster for each face, so the faces must have been appended by
        // now.
        if (m_Desc.flags & NX_CLF_SELFCOLLISION)
            body.generateClusters(0);
        UpdateMasses();
        RefreshLinkConstants();
    }

    // Spreads the cloth's mass over its particles: each triangle gives a third of its rest area to
    // each corner, and the sum is multiplied by the density. A lone triangle of area 3 at density
    // 0.5 gives each corner 0.5. Using the rest shape keeps masses steady while the cloth
    // stretches. Callers must run RefreshLinkConstants afterwards.
    void Cloth::UpdateMasses()
    {
        KitVector<btScalar> area(m_Rest.size(), 0);
        for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        {
            const btScalar third = TriangleArea(m_Rest[m_Triangles[t]], m_Rest[m_Triangles[t + 1]], m_Rest[m_Triangles[t + 2]]) / 3;
            for (int k = 0; k < 3; ++k)
                area[m_Triangles[t + size_t(k)]] += third;
        }
        for (size_t i = 0; i < area.size(); ++i)
            m_Body->setMass(int(i), btMax(kMinMass, area[i] * m_Desc.density));
        // Particles held by a plain pin get mass 0, which Bullet's solver does not move;
        // BeforeSubstep and AfterSubstep place them instead. This has to come after the loop
        // above, which would overwrite it. Anchored particles keep their mass, since their anchors
        // pull them.
        for (const Pin& pin : m_Pins)
            if (!pin.anchored)
                m_Body->setMass(pin.node, 0);
        // The clusters' masses follow their particles'.
        if (m_Body->m_clusters.size())
        {
            m_Body->initializeClusters();
            m_Body->updateClusters();
        }
    }

    // Drops all anchors and makes them again from the anchored pins, so it can be called after any
    // change to the pins or to the response coefficient. Bullet marks a node as attached when an
    // anchor is appended, hence the marks are cleared first.
    void Cloth::RebuildAnchors()
    {
        m_Body->m_anchors.clear();
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
            m_Body->m_nodes[i].m_battach = 0;
        // The body takes the response coefficient's share of the pull; its stand-in holds the particle the rest
        // of the way.
        const btScalar response = m_Desc.attachmentResponseCoefficient;
        for (const Pin& pin : m_Pins)
            if (pin.anchored)
            {
                // The pin is stored in the actor's frame, but an anchor wants a point in the rigid
                // body's frame, which may have another origin. The point therefore goes to world
                // space through the actor's pose and back through the body's.
                btRigidBody& body = *pin.actor->Body();
                const btVector3 local = body.getWorldTransform().invXform(pin.actor->ActorPose() * pin.local);
                if (response > 0)
                    m_Body->appendAnchor(pin.node, &body, local, false, response);
                if (response < 1)
                    m_Body->appendAnchor(pin.node, &StandIn(body), local, false, 1 - response);
            }
        m_StandIns.erase(std::remove_if(m_StandIns.begin(), m_StandIns.end(),
                             [this](const StandInBody& s) {
                                 for (const Pin& pin : m_Pins)
                                     if (pin.anchored && pin.actor->Body() == s.body)
                                         return false;
                                 return true;
                             }),
            m_StandIns.end());
    }

    btRigidBody& Cloth::StandIn(btRigidBody& body)
    {
        for (StandInBody& s : m_StandIns)
            if (s.body == &body)
                return *s.standIn;
        m_StandIns.push_back({ &body, std::unique_ptr<btRigidBody>(new btRigidBody(
                                          btRigidBody::btRigidBodyConstructionInfo(0, nullptr, nullptr))) });
        btRigidBody& standIn = *m_StandIns.back().standIn;
        standIn.setWorldTransform(body.getWorldTransform());
        return standIn;
    }

    void Cloth::SyncStandIns()
    {
        for (StandInBody& s : m_StandIns)
        {
            s.standIn->setWorldTransform(s.body->getWorldTransform());
            s.standIn->setLinearVelocity(s.body->getLinearVelocity());
            s.standIn->setAngularVelocity(s.body->getAngularVelocity());
        }
    }

    bool Cloth::CollidesWith(const ShapeCore& shape) const
    {
        return !shape.IsTrigger() && m_Scene.GroupsCollide(m_Desc.collisionGroup, shape.group);
    }

    void Cloth::BeforeSoftSolve()
    {
        if (!m_InWorld)
            return;
        SyncStandIns();
        if (m_Desc.flags & NX_CLF_COLLISION_TWOWAY)
            return;
        // One way: the particle alone gives way, and the stand-in takes the impulse the body would have.
        const btScalar dt = m_Body->m_sst.sdt;
        for (int i = 0; i < m_Body->m_rcontacts.size(); ++i)
        {
            btSoftBody::RContact& c = m_Body->m_rcontacts[i];
            btRigidBody* body = const_cast<btRigidBody*>(btRigidBody::upcast(c.m_cti.m_colObj));
            // Contacts with static and kinematic bodies stay as they are, since those have an
            // inverse mass of 0 and do not yield to the cloth anyway.
            if (!body || !(body->getInvMass() > 0))
                continue;
            // This is the contact's impulse matrix for a body of infinite mass, where the
            // particle's inverse mass alone counts. With an inverse mass of 4 and a step of 0.01
            // it is 1 / 0.04 = 25 on the diagonal. A fixed particle, or a step of 0, gives 0 and
            // so no impulse.
            const btScalar ima = c.m_node->m_im;
            const btScalar s = ima > 0 && dt > 0 ? 1 / (ima * dt) : 0;
            c.m_c0 = btMatrix3x3(s, 0, 0, 0, s, 0, 0, 0, s);
            btRigidBody& standIn = StandIn(*body);
            // StandIn may just have made this body, after the SyncStandIns above ran, so its
            // motion is copied here as well.
            standIn.setWorldTransform(body->getWorldTransform());
            standIn.setLinearVelocity(body->getLinearVelocity());
            standIn.setAngularVelocity(body->getAngularVelocity());
            c.m_cti.m_colObj = &standIn;
        }
    }

    // Carries the descriptor's settings over to the Bullet body; the setters change m_Desc and
    // then call this. The pressure is left out, because BeforeSubstep decides on it anew from the
    // current volume.
    void Cloth::ApplyConfig()
    {
        btSoftBody::Config& cfg = m_Body->m_cfg;
        cfg.kDP = (m_Desc.flags & NX_CLF_DAMPING) ? m_Desc.dampingCoefficient : 0;
        cfg.kDF = m_Desc.friction;
        cfg.kAHR = 1;
        cfg.kCHR = 1;
        cfg.piterations = int(btMax<NxU32>(1, m_Desc.solverIterations));
        // Just the collision of particles with rigid bodies is switched on here. Self-collision is
        // run by hand in AfterSubstep.
        cfg.collisions = (m_Desc.flags & NX_CLF_DISABLE_COLLISION) ? 0 : int(btSoftBody::fCollision::SDF_RS);
        m_Body->m_materials[0]->m_kLST = btMax(kMinStiffness, m_Desc.stretchingStiffness);
        m_BendingMaterial->m_kLST = btMax(kMinStiffness, m_Desc.bendingStiffness);
        m_Body->getCollisionShape()->setMargin(btMax(NxReal(1e-3f), m_Desc.thickness));
        // The link constants hold the stiffness of the materials, so new stiffnesses have no
        // effect until they are recomputed.
        RefreshLinkConstants();
    }

    // Keeps the body in Bullet's world exactly while the cloth is awake and not static. m_InWorld
    // records the present state, so repeated calls neither add nor remove the body twice.
    void Cloth::UpdateWorldMembership()
    {
        const bool simulate = !m_Sleeping && (m_Desc.flags & NX_CLF_STATIC) == 0;
        if (simulate == m_InWorld)
            return;
        if (simulate)
        {
            // Resting nodes start from still.
            for (int i = 0; i < m_Body->m_nodes.size(); ++i)
                m_Body->m_nodes[i].m_q = m_Body->m_nodes[i].m_x;
            m_Scene.World().addSoftBody(m_Body.get());
        }
        else
            m_Scene.World().removeSoftBody(m_Body.get());
        m_InWorld = simulate;
    }

    void Cloth::setFlags(NxU32 flags)
    {
        const NxU32 old = m_Desc.flags;
        m_Desc.flags = flags;
        // The exclusive or leaves the bits that changed. Bending links and clusters are part of
        // the body's structure, so a change there needs a rebuild; the other flags take effect
        // through the settings, the world membership or the checks made in each substep.
        if ((old ^ flags) & (NX_CLF_BENDING | NX_CLF_SELFCOLLISION))
            Rebuild();
        ApplyConfig();
        UpdateWorldMembership();
    }

    void Cloth::setBendingStiffness(NxReal stiffness)
    {
        m_Desc.bendingStiffness = btClamped(stiffness, NxReal(0), NxReal(1));
        ApplyConfig();
    }

    void Cloth::setStretchingStiffness(NxReal stiffness)
    {
        m_Desc.stretchingStiffness = btClamped(stiffness, NxReal(0), NxReal(1));
        ApplyConfig();
    }

    void Cloth::setDampingCoefficient(NxReal damping)
    {
        m_Desc.dampingCoefficient = btClamped(damping, NxReal(0), NxReal(1));
        ApplyConfig();
    }

    void Cloth::setThickness(NxReal thickness)
    {
        m_Desc.thickness = btMax(NxReal(0), thickness);
        ApplyConfig();
    }

    void Cloth::setSelfCollisionThickness(NxReal thickness) { m_Desc.selfCollisionThickness = btMax(NxReal(0), thickness); }

    void Cloth::setFriction(NxReal friction)
    {
        m_Desc.friction = btClamped(friction, NxReal(0), NxReal(1));
        ApplyConfig();
    }

    void Cloth::setPressure(NxReal pressure)
    {
        m_Desc.pressure = btMax(NxReal(0), pressure);
        ApplyConfig();
    }

    void Cloth::setCollisionResponseCoefficient(NxReal coefficient)
    {
        m_Desc.collisionResponseCoefficient = btMax(NxReal(0), coefficient);
    }

    // A factor of at least 1 means that a link at its rest length does not tear.
    void Cloth::setTearFactor(NxReal factor) { m_Desc.tearFactor = btMax(NxReal(1), factor); }
    void Cloth::setAttachmentTearFactor(NxReal factor) { m_Desc.attachmentTearFactor = btMax(NxReal(1), factor); }
    void Cloth::setAttachmentResponseCoefficient(NxReal coefficient)
    {
        // Clamping lets NaN through, as comparisons with it are false. RebuildAnchors would then
        // find the response neither above 0 nor below 1 and would leave each anchored pin without
        // any anchor.
        if (std::isnan(coefficient))
            return;
        m_Desc.attachmentResponseCoefficient = btClamped(coefficient, NxReal(0), NxReal(1));
        RebuildAnchors();
    }

    void Cloth::setExternalAcceleration(const NxVec3& acceleration)
    {
        if (acceleration.isFinite())
            m_Desc.externalAcceleration = acceleration;
    }

    void Cloth::wakeUp(NxReal wakeCounterValue)
    {
        m_WakeCounter = wakeCounterValue;
        m_Sleeping = false;
        UpdateWorldMembership();
    }

    // Clears the velocities, so that the cloth starts from rest when it wakes, and takes the body
    // out of the world. The pins remain, and BeforeSubstep wakes the cloth when one of them has
    // moved away from its particle.
    void Cloth::putToSleep()
    {
        m_Sleeping = true;
        m_WakeCounter = 0;
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
            m_Body->m_nodes[i].m_v.setZero();
        UpdateWorldMembership();
    }

    // Pins each particle that lies inside the shape now, remembering its place in the actor's
    // frame. Later movement of the cloth into the shape adds no pins. If no particle is inside,
    // nothing changes.
    void Cloth::attachToShape(const NxShape* shape, NxU32 attachmentFlags)
    {
        ShapeCore* core = shape ? m_Scene.FindShapeCore(shape) : nullptr;
        if (!core)
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "attachToShape: the shape is not one of this scene's.");
            return;
        }
        Actor* actor = core->actor;
        // A two-way attachment needs a body that can be pulled. With a static or kinematic actor
        // the pin falls back to the plain kind, which sets the particle's position outright.
        const bool anchored = (attachmentFlags & NX_CLOTH_ATTACHMENT_TWOWAY) && actor->isDynamic() && !actor->IsKinematic();
        const btTransform actorPose = actor->ActorPose();
        bool any = false;
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        {
            const btVector3 x = m_Body->m_nodes[i].m_x;
            if (!InsideShape(*core, x, 1e-4f))
                continue;
            // A particle has at most one pin: a new attachment takes the place of an earlier one,
            // even to another actor. Two pins would otherwise compete for the same particle.
            auto same = [&](const Pin& p) { return p.node == i; };
            m_Pins.erase(std::remove_if(m_Pins.begin(), m_Pins.end(), same), m_Pins.end());
            m_Pins.push_back({ i, actor, actorPose.invXform(x), attachmentFlags, anchored });
            any = true;
        }
        if (!any)
            return;
        // The cloth does not push against what holds it.
        if (m_Body->m_collisionDisabledObjects.findLinearSearch(actor->Body()) == m_Body->m_collisionDisabledObjects.size())
            m_Body->m_collisionDisabledObjects.push_back(actor->Body());
        // The order matters: the masses depend on the pins, and the link constants on the masses.
        UpdateMasses();
        RefreshLinkConstants();
        RebuildAnchors();
    }

    void Cloth::DetachActor(const Actor* actor)
    {
        const size_t before = m_Pins.size();
        m_Pins.erase(std::remove_if(m_Pins.begin(), m_Pins.end(), [actor](const Pin& p) { return p.actor == actor; }),
            m_Pins.end());
        m_Body->m_collisionDisabledObjects.remove(actor->Body());
        // Cached distances may name the actor's shapes.
        m_Info.m_sparsesdf.Reset();
        if (m_Pins.size() == before)
        {
            m_StandIns.erase(std::remove_if(m_StandIns.begin(), m_StandIns.end(),
                                 [actor](const StandInBody& s) { return s.body == actor->Body(); }),
                m_StandIns.end());
            return;
        }
        UpdateMasses();
        RefreshLinkConstants();
        RebuildAnchors();
    }

    void Cloth::BeforeSubstep(NxReal)
    {
        // A sleeping cloth wakes when what holds it moved.
        if (m_Sleeping && (m_Desc.flags & NX_CLF_STATIC) == 0)
            for (const Pin& pin : m_Pins)
                if ((pin.actor->ActorPose() * pin.local - m_Body->m_nodes[pin.node].m_x).length2() > 1e-8f)
                {
                    wakeUp(NX_DEFAULT_WAKE_COUNTER);
                    break;
                }
        if (!m_InWorld)
            return;
        SyncStandIns();
        // Bullet divides the pressure by the enclosed volume: an open or flat cloth encloses none.
        m_Body->m_cfg.kPR = 0;
        if ((m_Desc.flags & NX_CLF_PRESSURE) && btFabs(m_Body->getVolume()) > 1e-4f)
            m_Body->m_cfg.kPR = m_Desc.pressure;
        const btVector3 gravity = (m_Desc.flags & NX_CLF_GRAVITY) ? m_Scene.Gravity() : btVector3(0, 0, 0);
        m_Info.m_gravity = gravity + ToBt(m_Desc.externalAcceleration);
        for (const Pin& pin : m_Pins)
        {
            if (pin.anchored)
                continue;
            btSoftBody::Node& node = m_Body->m_nodes[pin.node];
            const btVector3 target = pin.actor->ActorPose() * pin.local;
            node.m_x = target;
            node.m_v.setZero();
        }
    }

    // Finishes a substep. Tearing comes first and rebuilds the links that the next steps read;
    // then pins are released, the stretch is limited, and the position constraints come last, so
    // they have the final say over where particles are. The test for sleep sees the velocities
    // that all this leaves.
    void Cloth::AfterSubstep(NxReal dt)
    {
        if (!m_InWorld)
            return;
        for (const Pin& pin : m_Pins)
            if (!pin.anchored)
            {
                // The actor may have moved during the substep, so the particle is placed again.
                // Otherwise the tear and stretch checks below, and the written results, would use
                // its place from before the step.
                btSoftBody::Node& node = m_Body->m_nodes[pin.node];
                node.m_x = pin.actor->ActorPose() * pin.local;
                node.m_v.setZero();
            }
        // Both the cloth and its mesh must be marked tearable; if either is not, Tear does not
        // run.
        if ((m_Desc.flags & NX_CLF_TEARABLE) && (m_Mesh.getFlags() & NX_CLOTH_MESH_TEARABLE) && Tear())
            Rebuild();
        ReleaseTornPins();
        LimitStretch(dt);
        ApplyConstraints(dt);
        // Bullet's world never dispatches a body's collision with itself (it takes cluster collision alone as
        // its case): its cluster collider runs here, and the contacts it makes are solved in the next substep.
        if ((m_Desc.flags & NX_CLF_SELFCOLLISION) && m_Body->m_clusters.size())
        {
            btSoftColliders::CollideCL_SS collide;
            collide.ProcessSoftSoft(m_Body.get(), m_Body.get());
        }
        m_Info.m_sparsesdf.GarbageCollect();

        // Sleep after the wake counter ran out with every particle slower than the threshold.
        NxReal threshold = m_Desc.sleepLinearVelocity;
        // A negative threshold asks for the scene's default, which is stored squared, hence the
        // root; the comparison below squares it again.
        if (threshold < 0)
            threshold = btSqrt(btMax(NxReal(0), m_Scene.Parameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)));
        bool slow = true;
        for (int i = 0; i < m_Body->m_nodes.size() && slow; ++i)
            slow = m_Body->m_nodes[i].m_v.length2() <= threshold * threshold;
        if (!slow)
        {
            // Movement lifts the counter to at least the default, and a larger value given to
            // wakeUp is kept.
            m_WakeCounter = btMax(m_WakeCounter, NX_DEFAULT_WAKE_COUNTER);
            return;
        }
        // The counter falls just in substeps where all particles are slow. From 0.05 with steps of
        // 0.02 it goes to 0.03, 0.01 and -0.01, and the cloth sleeps after the third.
        m_WakeCounter -= dt;
        if (m_WakeCounter <= 0)
            putToSleep();
    }

    // Splits particles at overstretched links and tells whether any split happened; the caller
    // must then call Rebuild. With a factor of 1.5, a link of rest length 0.2 tears once it is
    // longer than 0.3.
    bool Cloth::Tear()
    {
        const int limit = MaxParticles();
        bool torn = false;
        KitVector<std::pair<int, int>> stretched;
        for (int i = 0; i < m_Body->m_links.size(); ++i)
        {
            const btSoftBody::Link& link = m_Body->m_links[i];
            if (link.m_bbending || !(link.m_rl > 0))
                continue;
            const btScalar length = (link.m_n[0]->m_x - link.m_n[1]->m_x).length();
            // The links are gathered first, as particle indices, because Split adds nodes and may
            // move the array that the links point into. Indices stay valid, since particles are
            // added at the end and none are removed.
            if (length > m_Desc.tearFactor * link.m_rl)
                stretched.push_back({ NodeIndex(link.m_n[0]), NodeIndex(link.m_n[1]) });
        }
        for (const auto& link : stretched)
        {
            if (m_Body->m_nodes.size() >= limit)
                break;
            // When all faces around the first end lie on one side of it, that end cannot be split
            // and the other end is tried.
            if (Split(link.first, link.second) || Split(link.second, link.first))
                torn = true;
        }
        return torn;
    }

    // Splits a particle in two across the link: faces whose centre lies on the side of the other
    // end go to a new particle, the rest stay with the old one. The links are not touched here.
    // Returns false and changes nothing if the faces cannot be divided.
    bool Cloth::Split(int node, int other)
    {
        const btVector3 x = m_Body->m_nodes[node].m_x;
        const btVector3 toward = m_Body->m_nodes[other].m_x - x;
        // The faces on the other particle's side go to the new particle.
        KitVector<size_t> moved;
        size_t around = 0;
        for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        {
            const NxU32* tri = &m_Triangles[t];
            if (tri[0] != NxU32(node) && tri[1] != NxU32(node) && tri[2] != NxU32(node))
                continue;
            ++around;
            const btVector3 centre = (m_Body->m_nodes[int(tri[0])].m_x + m_Body->m_nodes[int(tri[1])].m_x +
                                         m_Body->m_nodes[int(tri[2])].m_x) / 3;
            if ((centre - x).dot(toward) > 0)
                moved.push_back(t);
        }
        // Each half needs at least one face. If none or all of the faces would move, one of the
        // two particles would be left without any.
        if (moved.empty() || moved.size() == around)
            return false;
        const int added = m_Body->m_nodes.size();
        // Taken by value: appendNode may move the node array, and a reference to the old node
        // would then dangle.
        const btSoftBody::Node copy = m_Body->m_nodes[node];
        m_Body->appendNode(copy.m_x, copy.m_im > 0 ? 1 / copy.m_im : 0);
        btSoftBody::Node& fresh = m_Body->m_nodes[added];
        fresh.m_v = copy.m_v;
        fresh.m_q = copy.m_q;
        fresh.m_n = copy.m_n;
        // The rest shape and the parent list grow in step with the nodes. The parent is the
        // particle split just now, which may itself come from a tear: if 4 gave 9 and 9 gives 12,
        // the parent of 12 is 9, not 4.
        m_Rest.push_back(m_Rest[size_t(node)]);
        m_Parents.push_back(NxU32(node));
        for (size_t t : moved)
            for (int k = 0; k < 3; ++k)
                if (m_Triangles[t + size_t(k)] == NxU32(node))
                    m_Triangles[t + size_t(k)] = NxU32(added);
        return true;
    }

    // Lets go of tearable pins whose particle has a non-bending link stretched beyond
    // attachmentTearFactor times its rest length. A freed particle needs its mass back, hence the
    // updates at the end.
    void Cloth::ReleaseTornPins()
    {
        bool released = false;
        for (size_t p = 0; p < m_Pins.size();)
        {
            const Pin& pin = m_Pins[p];
            bool tear = false;
            if (pin.flags & NX_CLOTH_ATTACHMENT_TEARABLE)
                for (int i = 0; i < m_Body->m_links.size() && !tear; ++i)
                {
                    const btSoftBody::Link& link = m_Body->m_links[i];
                    if (link.m_bbending || (NodeIndex(link.m_n[0]) != pin.node && NodeIndex(link.m_n[1]) != pin.node))
                        continue;
                    const btScalar length = (link.m_n[0]->m_x - link.m_n[1]->m_x).length();
                    tear = length > m_Desc.attachmentTearFactor * link.m_rl;
                }
            if (tear)
            {
                // The next pin moves into slot p, so p is advanced just when nothing was erased.
                m_Pins.erase(m_Pins.begin() + ptrdiff_t(p));
                released = true;
            }
            else
                ++p;
        }
        if (!released)
            return;
        UpdateMasses();
        RefreshLinkConstants();
        RebuildAnchors();
    }

    // Pulls overlong links back to the hard limit after Bullet's solve. Shortening one link can
    // stretch its neighbour, so several passes are made, and some excess may remain. A factor
    // below 1, or NaN, turns the limit off.
    void Cloth::LimitStretch(NxReal dt)
    {
        const btScalar factor = m_Desc.hardStretchLimitationFactor;
        if (!(factor >= 1))
            return;
        const int passes = int(btMax<NxU32>(1, m_Desc.solverIterations));
        for (int pass = 0; pass < passes; ++pass)
            for (int i = 0; i < m_Body->m_links.size(); ++i)
            {
                btSoftBody::Link& link = m_Body->m_links[i];
                if (link.m_bbending)
                    continue;
                btSoftBody::Node& a = *link.m_n[0];
                btSoftBody::Node& b = *link.m_n[1];
                const btScalar w = a.m_im + b.m_im;
                // With both ends fixed there is nothing to move, and the division by w below would
                // fail.
                if (!(w > 0))
                    continue;
                const btVector3 d = b.m_x - a.m_x;
                const btScalar length = d.length();
                const btScalar limit = factor * link.m_rl;
                if (length <= limit || !(length > 0))
                    continue;
                // The excess is shared by inverse mass, so a fixed end stays put. With both
                // inverse masses 1, length 3 and limit 2.4, w is 2 and the scale 0.6 / 6 = 0.1.
                // Each end moves by 0.3, which leaves a length of 2.4.
                const btVector3 correction = d * ((length - limit) / (length * w));
                a.m_x += correction * a.m_im;
                b.m_x -= correction * b.m_im;
                if (dt > 0)
                {
                    // The velocities change by the same shift over the step; otherwise the
                    // particles would keep the speed that overstretched the link.
                    a.m_v += correction * (a.m_im / dt);
                    b.m_v -= correction * (b.m_im / dt);
                }
            }
    }

    namespace
    {
        template<class T>
        T ReadAt(const void* base, NxU32 stride, size_t index)
        {
            T value;
            // The caller's stride need not keep values aligned for T, so the bytes are copied
            // rather than read through a cast pointer.
            std::memcpy(&value, static_cast<const unsigned char*>(base) + index * stride, sizeof value);
            return value;
        }
    }

    // Copies one position per particle, so the caller's buffer must cover the current particle
    // count, with those added by tearing. A null pointer or a stride below the 12 bytes of three
    // floats clears the positions, and with them the constraints.
    void Cloth::setConstrainPositions(const void* positions, NxU32 byteStride)
    {
        m_ConstrainPositions.clear();
        if (!positions || byteStride < 12)
            return;
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
            m_ConstrainPositions.push_back(ToBt(ReadAt<NxVec3>(positions, byteStride, size_t(i))));
    }

    void Cloth::setConstrainNormals(const void* normals, NxU32 byteStride)
    {
        m_ConstrainNormals.clear();
        if (!normals || byteStride < 12)
            return;
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
            m_ConstrainNormals.push_back(ToBt(ReadAt<NxVec3>(normals, byteStride, size_t(i))));
    }

    void Cloth::setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, NxU32 byteStride)
    {
        m_Coefficients.clear();
        if (!coefficients || byteStride < sizeof(NxClothConstrainCoefficients))
            return;
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
            m_Coefficients.push_back(ReadAt<NxClothConstrainCoefficients>(coefficients, byteStride, size_t(i)));
    }

    void Cloth::setPositions(const void* positions, NxU32 byteStride)
    {
        if (!positions || byteStride < 12)
            return;
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        {
            btSoftBody::Node& node = m_Body->m_nodes[i];
            // The previous position is set as well, and the velocity cleared, so the jump is not
            // taken for movement.
            node.m_x = node.m_q = ToBt(ReadAt<NxVec3>(positions, byteStride, size_t(i)));
            node.m_v.setZero();
        }
        m_Body->updateBounds();
    }

    void Cloth::ApplyConstraints(NxReal dt)
    {
        const size_t count = size_t(m_Body->m_nodes.size());
        // Positions and coefficients are both needed, one for each particle. After a tear the
        // counts no longer match, and the constraints rest until the caller sets the arrays again.
        if (m_ConstrainPositions.size() != count || m_Coefficients.size() != count)
            return;
        const bool normals = m_ConstrainNormals.size() == count;
        for (size_t i = 0; i < count; ++i)
        {
            btSoftBody::Node& node = m_Body->m_nodes[int(i)];
            const NxClothConstrainCoefficients& c = m_Coefficients[i];
            const btVector3 n = normals ? m_ConstrainNormals[i] : btVector3(0, 0, 0);
            btVector3 x = node.m_x;
            // Keeps the particle within a ball around its constrain position, shifted along the
            // normal by the bias. A negative maxDistance means no such limit; 0 holds the particle
            // at the centre.
            if (c.maxDistance >= 0)
            {
                const btVector3 centre = m_ConstrainPositions[i] + n * c.maxDistanceBias;
                const btVector3 d = x - centre;
                const btScalar length = d.length();
                if (length > c.maxDistance)
                    x = length > 0 ? centre + d * (c.maxDistance / length) : centre;
            }
            if (normals && c.collisionSphereRadius > 0)
            {
                // The sphere lies behind the position, against the normal, and its surface is
                // collisionSphereDistance away. At position 0 with normal +y, radius 10 and
                // distance 0.5, the centre is y = -10.5 and the top y = -0.5. A particle at y =
                // -0.8 is 9.7 from the centre and is pushed out to -0.5.
                const btVector3 centre = m_ConstrainPositions[i] - n * (c.collisionSphereRadius + c.collisionSphereDistance);
                const btVector3 d = x - centre;
                const btScalar length = d.length();
                if (length < c.collisionSphereRadius && length > 0)
                    x = centre + d * (c.collisionSphereRadius / length);
            }
            if (dt > 0)
                node.m_v += (x - node.m_x) / dt;
            node.m_x = x;
        }
    }

    // Copies the particles into the buffers of the descriptor's mesh data, each optional and with
    // its own stride in bytes. Positions, normals, triangles and parents share one numbering, so
    // an index written here refers to the vertex in the same slot.
    void Cloth::WriteResults()
    {
        const NxMeshData& data = m_Desc.meshData;
        m_Body->updateNormals();
        const NxU32 count = NxU32(m_Body->m_nodes.size());
        // If the buffer holds fewer vertices than there are particles, the rest are left out, and
        // the index loop below skips the triangles that use them.
        const NxU32 vertices = std::min(count, data.maxVertices);
        if (data.verticesPosBegin)
            for (NxU32 i = 0; i < vertices; ++i)
            {
                const NxVec3 x = ToNx(m_Body->m_nodes[int(i)].m_x);
                std::memcpy(static_cast<unsigned char*>(data.verticesPosBegin) + size_t(i) * data.verticesPosByteStride, &x, 12);
            }
        if (data.verticesNormalBegin)
            for (NxU32 i = 0; i < vertices; ++i)
            {
                const NxVec3 n = ToNx(m_Body->m_nodes[int(i)].m_n);
                std::memcpy(static_cast<unsigned char*>(data.verticesNormalBegin) + size_t(i) * data.verticesNormalByteStride,
                    &n, 12);
            }
        if (data.numVerticesPtr)
            *data.numVerticesPtr = data.verticesPosBegin ? vertices : 0;
        const bool small = (data.flags & NX_MDF_16_BIT_INDICES) != 0;
        auto put = [small](void* begin, NxU32 stride, NxU32 at, NxU32 value) {
            unsigned char* p = static_cast<unsigned char*>(begin) + size_t(at) * stride;
            if (small)
            {
                const NxU16 v = NxU16(value);
                std::memcpy(p, &v, 2);
            }
            else
                std::memcpy(p, &value, 4);
        };
        if (data.indicesBegin)
        {
            // Whole triangles only, and only those whose particles were written.
            NxU32 written = 0;
            // Space for a whole triangle is checked in advance: with maxIndices 8, two triangles
            // go out as 6 indices and the last two slots stay untouched.
            for (size_t t = 0; t + 2 < m_Triangles.size() && written + 3 <= data.maxIndices; t += 3)
            {
                if (m_Triangles[t] >= vertices || m_Triangles[t + 1] >= vertices || m_Triangles[t + 2] >= vertices)
                    continue;
                for (int k = 0; k < 3; ++k)
                    put(data.indicesBegin, data.indicesByteStride, written++, m_Triangles[t + size_t(k)]);
            }
            if (data.numIndicesPtr)
                *data.numIndicesPtr = written;
        }
        else if (data.numIndicesPtr)
            *data.numIndicesPtr = 0;
        if (data.parentIndicesBegin)
        {
            const NxU32 parents = std::min(vertices, data.maxParentIndices);
            for (NxU32 i = 0; i < parents; ++i)
                put(data.parentIndicesBegin, data.parentIndicesByteStride, i, m_Parents[i]);
            if (data.numParentIndicesPtr)
                *data.numParentIndicesPtr = parents;
        }
        else if (data.numParentIndicesPtr)
            *data.numParentIndicesPtr = 0;
    }

    // ---- Scene -----------------------------------------------------------------------------------

    NxCloth* Scene::createCloth(const NxClothDesc& desc)
    {
        // The mesh must be known to this SDK before the cast to ClothMesh below, which checks
        // nothing itself.
        if (!desc.isValid() || !m_SDK.OwnsClothMesh(desc.clothMesh))
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createCloth: the cloth descriptor is invalid.");
            return nullptr;
        }
        Cloth* cloth = new Cloth(*this, *static_cast<ClothMesh*>(desc.clothMesh), desc);
        // The two lists hold the same cloths in the same order; releaseCloth relies on this when
        // it erases one index from both.
        m_Cloths.push_back(cloth);
        m_ClothList.push_back(cloth);
        return cloth;
    }

    void Scene::releaseCloth(NxCloth& cloth)
    {
        for (size_t i = 0; i < m_Cloths.size(); ++i)
            if (m_Cloths[i] == &cloth)
            {
                delete m_Cloths[i];
                m_Cloths.erase(m_Cloths.begin() + ptrdiff_t(i));
                m_ClothList.erase(m_ClothList.begin() + ptrdiff_t(i));
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseCloth: the cloth is not one of this scene's.");
    }

    // Called with after false before a substep and true behind it, so that each cloth can set up
    // its forces and pins and then tidy up the result.
    void Scene::StepCloths(NxReal dt, bool after)
    {
        for (Cloth* cloth : m_Cloths)
        {
            if (after)
                cloth->AfterSubstep(dt);
            else
                cloth->BeforeSubstep(dt);
        }
    }

    void Scene::WriteClothResults()
    {
        for (Cloth* cloth : m_Cloths)
            cloth->WriteResults();
    }

    void Scene::DetachCloths(const Actor* actor)
    {
        for (Cloth* cloth : m_Cloths)
            cloth->DetachActor(actor);
    }

    void Scene::ReleaseCloths()
    {
        for (Cloth* cloth : m_Cloths)
            delete cloth;
        m_Cloths.clear();
        m_ClothList.clear();
    }

    // Searches by comparing pointers and does not look into the given shape, so a shape from
    // elsewhere simply yields null.
    ShapeCore* Scene::FindShapeCore(const NxShape* shape) const
    {
        for (Actor* actor : m_Actors)
            for (ShapeCore* core : actor->Shapes())
                if (core->shape == shape)
                    return core;
        return nullptr;
    }

    // ---- SDK -------------------------------------------------------------------------------------

    NxClothMesh* SDK::createClothMesh(const NxStream& stream)
    {
        KitVector<NxVec3> vertices;
        KitVector<NxU32> triangles;
        NxU32 flags = 0;
        if (!ReadClothStream(stream, vertices, triangles, flags))
            return nullptr;
        // The new mesh starts out owned by the SDK's list; cloths add references but do not delete
        // it.
        ClothMesh* mesh = new ClothMesh(std::move(vertices), std::move(triangles), flags);
        m_ClothMeshes.push_back(mesh);
        return mesh;
    }

    void SDK::releaseClothMesh(NxClothMesh& mesh)
    {
        for (size_t i = 0; i < m_ClothMeshes.size(); ++i)
            if (m_ClothMeshes[i] == &mesh)
            {
                // Deleting a mesh in use would leave its cloths with a dangling reference, so the
                // call is refused and the mesh stays in the list.
                if (mesh.getReferenceCount() != 0)
                {
                    NX_KIT_REPORT(NXE_INVALID_OPERATION, "releaseClothMesh: a cloth still uses the mesh.");
                    return;
                }
                delete m_ClothMeshes[i];
                m_ClothMeshes.erase(m_ClothMeshes.begin() + ptrdiff_t(i));
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseClothMesh: the mesh is not one of this SDK's.");
    }

    bool SDK::OwnsClothMesh(const NxClothMesh* mesh) const
    {
        // Compares addresses without reading the mesh, so null or an unknown pointer gives false.
        return std::find(m_ClothMeshes.begin(), m_ClothMeshes.end(), mesh) != m_ClothMeshes.end();
    }

    void SDK::ReleaseClothMeshes()
    {
        // The scenes went first, so no cloth uses them any more.
        for (ClothMesh* mesh : m_ClothMeshes)
            delete mesh;
        m_ClothMeshes.clear();
    }
}

using namespace nxbullet;

bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream)
{
    if (!CookingStarted())
        return false;
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookClothMesh: the cloth mesh description is invalid.");
        return false;
    }
    const bool small = (desc.flags & NX_MF_16_BIT_INDICES) != 0;
    stream.storeDword(kClothFormat);
    stream.storeDword(kVersion);
    stream.storeDword(desc.numVertices);
    stream.storeDword(desc.numTriangles);
    stream.storeDword(desc.flags);
    // Three floats per vertex and three indices per triangle, at four bytes each: 4 vertices and 2
    // triangles make (12 + 6) * 4 = 72 bytes. The header and the end word are not counted.
    stream.storeDword((desc.numVertices * 3 + desc.numTriangles * 3) * 4);
    const unsigned char* points = static_cast<const unsigned char*>(desc.points);
    // Points are picked out by the caller's stride and stored packed, 12 bytes each. The index is
    // widened before the multiplication, so large meshes do not wrap the offset.
    for (NxU32 v = 0; v < desc.numVertices; ++v)
        stream.storeBuffer(points + size_t(v) * desc.pointStrideBytes, 12);
    // IndexAt is told the source width, and each index is stored as 32 bits, so a reader needs
    // just one layout whatever the flags say.
    for (NxU32 t = 0; t < desc.numTriangles; ++t)
        for (int corner = 0; corner < 3; ++corner)
            stream.storeDword(nxread::IndexAt(desc.triangles, desc.triangleStrideBytes, small, t, corner));
    stream.storeDword(kEndWord);
    return true;
}
