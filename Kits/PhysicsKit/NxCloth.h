#pragma once
// Cloth of the physics kit: the cooker turns a triangle list into a cloth-mesh stream, the SDK makes a
// cloth mesh from such a stream, and a scene makes cloths over a cloth mesh from a descriptor. A cloth is
// a set of particles joined by the mesh's edges; it collides with the scene's shapes, may be pinned to
// them and may tear. At every fetch of its scene the kit writes the particles into the receive buffers
// that the descriptor named (NxMeshData), never beyond their maxima.
// Included by NxPhysics.h.

class NxScene;
class NxShape;
class NxClothMesh;

enum NxClothFlag
{
    NX_CLF_PRESSURE = 0x1,              // a closed cloth keeps its volume by the pressure
    NX_CLF_STATIC = 0x2,                // not simulated
    NX_CLF_DISABLE_COLLISION = 0x4,     // touches no shape
    NX_CLF_SELFCOLLISION = 0x8,
    NX_CLF_GRAVITY = 0x20,
    NX_CLF_BENDING = 0x40,              // bending stiffness applies
    NX_CLF_DAMPING = 0x100,             // damping coefficient applies
    NX_CLF_COLLISION_TWOWAY = 0x200,    // contacts push the shapes' bodies back
    NX_CLF_TEARABLE = 0x1000,
};

enum NxClothAttachmentFlag
{
    NX_CLOTH_ATTACHMENT_TWOWAY = 0x1,
    NX_CLOTH_ATTACHMENT_TEARABLE = 0x2,
};

// Cloth-mesh flags beyond NX_MF_16_BIT_INDICES (2).
enum NxClothMeshFlags
{
    NX_CLOTH_MESH_TEARABLE = 0x100,
};

// Receive-buffer flags.
enum NxMeshDataFlags
{
    NX_MDF_16_BIT_INDICES = 1,
};

// How far a particle may leave its constraint position: within maxDistance of the position moved by
// maxDistanceBias along the constraint normal, and outside the sphere of collisionSphereRadius whose centre
// lies collisionSphereRadius + collisionSphereDistance behind the position (against the normal; only with
// constraint normals and a radius above 0). 16 bytes each.
struct NxClothConstrainCoefficients
{
    NxReal maxDistance = 0;
    NxReal maxDistanceBias = 0;
    NxReal collisionSphereRadius = 0;
    NxReal collisionSphereDistance = 0;
};

// A triangle list for the cloth cooker; per-vertex masses and flags are not supported (must be null).
struct NxClothMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
    NxU32 vertexMassStrideBytes = 0;
    const void* vertexMasses = nullptr;
    NxU32 vertexFlagStrideBytes = 0;
    const void* vertexFlags = nullptr;

    // At least 3 finite points and one triangle, strides that hold their values, indices below the count.
    bool isValid() const;
};

// Where the kit writes a cloth's particles: positions and normals (three floats at their strides),
// triangle indices and parent indices (16-bit with NX_MDF_16_BIT_INDICES, else 32-bit), each count
// written to its pointer. A null begin or pointer leaves that part out.
struct NxMeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    NxU32 verticesPosByteStride = 0;
    NxU32 verticesNormalByteStride = 0;
    NxU32 maxVertices = 0;
    NxU32* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    NxU32 indicesByteStride = 0;
    NxU32 maxIndices = 0;
    NxU32* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    NxU32 parentIndicesByteStride = 0;
    NxU32 maxParentIndices = 0;
    NxU32* numParentIndicesPtr = nullptr;
    NxU32* dirtyBufferFlagsPtr = nullptr;
    NxU32 flags = 0;
    const char* name = nullptr;
};

struct NxClothDesc
{
    NxMat34 globalPose;
    NxClothMesh* clothMesh = nullptr;
    NxReal thickness = 0.01f;
    NxReal selfCollisionThickness = 0.2f;
    NxReal density = 1;
    NxReal bendingStiffness = 1;
    NxReal stretchingStiffness = 1;
    NxReal hardStretchLimitationFactor = 1;
    NxReal dampingCoefficient = 0.5f;
    NxReal friction = 0.5f;
    NxReal pressure = 1;
    NxReal tearFactor = 1.5f;
    NxReal collisionResponseCoefficient = 0.2f;
    NxReal attachmentResponseCoefficient = 0.2f;
    NxReal attachmentTearFactor = 1.5f;
    NxReal toFluidResponseCoefficient = 1;
    NxReal fromFluidResponseCoefficient = 1;
    NxReal minAdhereVelocity = 1;
    NxU32 solverIterations = 5;
    NxU32 hierarchicalSolverIterations = 2;
    NxVec3 externalAcceleration;
    NxVec3 windAcceleration;
    NxReal wakeUpCounter = NX_DEFAULT_WAKE_COUNTER;
    NxReal sleepLinearVelocity = -1;  // -1: the global value (parameter 2)
    NxMeshData meshData;
    NxU16 collisionGroup = 0;
    NxU32 groupsMask[4] = { 0, 0, 0, 0 };
    NxU16 forceFieldMaterial = 0;
    NxBounds3 validBounds;
    NxReal relativeGridSpacing = 0.25f;
    NxU32 flags = NX_CLF_GRAVITY;
    void* userData = nullptr;
    const char* name = nullptr;
    void* compartment = nullptr;

    // A cloth mesh, finite values in their ranges (thickness and density above 0, stiffnesses in 0..1,
    // tear factors above 1), at least one solver iteration.
    bool isValid() const;
};

class NxClothMesh
{
public:
    virtual NxU32 getNbVertices() const = 0;
    virtual NxU32 getNbTriangles() const = 0;
    virtual NxU32 getFlags() const = 0;
    // How many cloths use it.
    virtual NxU32 getReferenceCount() const = 0;

protected:
    virtual ~NxClothMesh() {}
};

class NxCloth
{
public:
    virtual NxScene& getScene() const = 0;
    virtual NxClothMesh* getClothMesh() const = 0;

    virtual void setFlags(NxU32 flags) = 0;
    virtual NxU32 getFlags() const = 0;
    virtual void setBendingStiffness(NxReal stiffness) = 0;
    virtual NxReal getBendingStiffness() const = 0;
    virtual void setStretchingStiffness(NxReal stiffness) = 0;
    virtual NxReal getStretchingStiffness() const = 0;
    virtual void setDampingCoefficient(NxReal damping) = 0;
    virtual NxReal getDampingCoefficient() const = 0;
    virtual void setThickness(NxReal thickness) = 0;
    virtual NxReal getThickness() const = 0;
    virtual void setSelfCollisionThickness(NxReal thickness) = 0;
    virtual NxReal getSelfCollisionThickness() const = 0;
    virtual void setFriction(NxReal friction) = 0;
    virtual NxReal getFriction() const = 0;
    // The density is fixed at creation.
    virtual NxReal getDensity() const = 0;
    virtual void setPressure(NxReal pressure) = 0;
    virtual NxReal getPressure() const = 0;
    virtual void setCollisionResponseCoefficient(NxReal coefficient) = 0;
    virtual NxReal getCollisionResponseCoefficient() const = 0;
    virtual void setTearFactor(NxReal factor) = 0;
    virtual NxReal getTearFactor() const = 0;
    virtual void setAttachmentTearFactor(NxReal factor) = 0;
    virtual NxReal getAttachmentTearFactor() const = 0;
    virtual void setAttachmentResponseCoefficient(NxReal coefficient) = 0;
    virtual NxReal getAttachmentResponseCoefficient() const = 0;
    virtual void setGroup(NxU16 group) = 0;
    virtual NxU16 getGroup() const = 0;
    // Added to gravity on every particle until changed.
    virtual void setExternalAcceleration(const NxVec3& acceleration) = 0;
    virtual NxVec3 getExternalAcceleration() const = 0;

    virtual void wakeUp(NxReal wakeCounterValue = NX_DEFAULT_WAKE_COUNTER) = 0;
    virtual void putToSleep() = 0;
    virtual bool isSleeping() const = 0;

    // Pins every particle inside the shape (its world pose now) to the shape's actor; flags are
    // NxClothAttachmentFlag bits. A one-way attachment moves the particles with the actor only.
    virtual void attachToShape(const NxShape* shape, NxU32 attachmentFlags) = 0;
    virtual NxU32 getNumberOfParticles() const = 0;
    // One value per particle at the byte stride, copied: where the constraints hold the particles after each
    // step (the constraint coefficients apply only once positions are given), and the particles' positions now.
    virtual void setConstrainPositions(const void* positions, NxU32 byteStride) = 0;
    virtual void setConstrainNormals(const void* normals, NxU32 byteStride) = 0;
    virtual void setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, NxU32 byteStride) = 0;
    virtual void setPositions(const void* positions, NxU32 byteStride) = 0;
    // The receive buffers of the next fetches.
    virtual void setMeshData(const NxMeshData& meshData) = 0;
    virtual NxMeshData getMeshData() const = 0;

    void* userData = nullptr;
    const char* name = nullptr;

protected:
    virtual ~NxCloth() {}
};

// The cooking library's cloth cooker: writes the mesh into the stream in the kit's format; false (and
// nothing usable written) when the description is refused or cooking was not started.
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream);
