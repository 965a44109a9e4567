#pragma once
// Collision meshes and height fields of the physics kit: the cooker turns a point cloud or a triangle
// list into a stream in the kit's own format, the SDK makes convex and triangle meshes from such a stream
// and height fields from a descriptor of samples, and shapes of those kinds hold them. A mesh or height
// field is shared by the shapes made from it and cannot be released while one of them lives.
// Included by NxPhysics.h.

class NxConvexMesh;
class NxTriangleMesh;
class NxHeightField;
class NxStream;

// Flags of the cooker's mesh descriptions.
enum NxMeshFlags
{
    NX_MF_FLIPNORMALS = 1,      // triangles: every triangle's winding is reversed
    NX_MF_16_BIT_INDICES = 2,   // triangles: three 16-bit indices per triangle (else 32-bit)
    NX_CF_COMPUTE_CONVEX = 4,   // convex: the hull of the points is computed
};

// Flags of convex, triangle-mesh and height-field shapes.
enum NxMeshShapeFlag
{
    NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1,
    NX_MESH_DOUBLE_SIDED = 2,  // ray casts also hit the back of the faces
};

enum NxHeightFieldAxis
{
    NX_X = 0,
    NX_Y = 1,
    NX_Z = 2,
    NX_NOT_HEIGHTFIELD = 255,
};

// A point cloud for the convex cooker.
struct NxConvexMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;

    // At least 3 finite points of a stride of 12 bytes or more; with NX_CF_COMPUTE_CONVEX no triangles.
    bool isValid() const;
};

// A triangle list for the triangle-mesh cooker.
struct NxTriangleMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
    NxU32 materialIndexStride = 0;
    const void* materialIndices = nullptr;
    NxHeightFieldAxis heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
    NxReal heightFieldVerticalExtent = 0;
    void* pmap = nullptr;
    NxReal convexEdgeThreshold = 0.001f;

    // At least 3 finite points and one triangle, strides that hold their values, indices below the count.
    bool isValid() const;
};

// The one sample format: a signed 16-bit height, a 7-bit material for each of the cell's two triangles
// and, in bit 23, the tessellation flag (set: the cell's diagonal runs from (row, column) to
// (row + 1, column + 1), else from (row + 1, column) to (row, column + 1)).
enum NxHeightFieldFormat
{
    NX_HF_S16_TM = 1,
};

struct NxHeightFieldSample
{
    static NxI32 Height(NxU32 word) { return NxI32(int16_t(word & 0xFFFF)); }
    static NxU32 Material0(NxU32 word) { return (word >> 16) & 0x7F; }
    static NxU32 TessFlag(NxU32 word) { return (word >> 23) & 1; }
    static NxU32 Material1(NxU32 word) { return (word >> 24) & 0x7F; }
};

struct NxHeightFieldDesc
{
    NxU32 nbRows = 0;
    NxU32 nbColumns = 0;
    NxHeightFieldFormat format = NX_HF_S16_TM;
    NxU32 sampleStride = 0;
    const void* samples = nullptr;
    NxReal verticalExtent = 0;
    NxReal thickness = 0;
    NxReal convexEdgeThreshold = 0;
    NxU32 flags = 0;

    // At least 2 x 2 samples of the one format, a stride of 4 bytes or more, samples present.
    bool isValid() const;
};

class NxConvexMesh
{
public:
    virtual NxU32 getCount(NxU32 submesh, int what) const = 0;  // what: 0 vertices, 1 triangles
    virtual const NxVec3* getVertices() const = 0;
    virtual const NxU32* getTriangles() const = 0;  // three indices each, wound outwards
    virtual NxU32 getReferenceCount() const = 0;

protected:
    virtual ~NxConvexMesh() {}
};

class NxTriangleMesh
{
public:
    virtual NxU32 getCount(NxU32 submesh, int what) const = 0;  // what: 0 vertices, 1 triangles
    virtual const NxVec3* getVertices() const = 0;
    virtual const NxU32* getTriangles() const = 0;  // three indices each
    virtual NxU32 getReferenceCount() const = 0;

protected:
    virtual ~NxTriangleMesh() {}
};

class NxHeightField
{
public:
    // Takes new samples of the same kind in place; the shapes made from the field see them.
    virtual bool loadFromDesc(const NxHeightFieldDesc& desc) = 0;
    virtual NxU32 getNbRows() const = 0;
    virtual NxU32 getNbColumns() const = 0;
    // The raw sample word at (row, column); 0 outside.
    virtual NxU32 getSample(NxU32 row, NxU32 column) const = 0;
    virtual NxU32 getReferenceCount() const = 0;

protected:
    virtual ~NxHeightField() {}
};

struct NxConvexShapeDesc : NxShapeDesc
{
    NxConvexMesh* meshData = nullptr;
    NxU32 meshFlags = 0;

    NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
    bool isValid() const override;
};

struct NxTriangleMeshShapeDesc : NxShapeDesc
{
    NxTriangleMesh* meshData = nullptr;
    NxU32 meshFlags = 0;

    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    bool isValid() const override;
};

// Rows run along the shape's x axis, columns along z; sample (r, c) lies at (r * rowScale,
// height * heightScale, c * columnScale). A sample whose triangle material is holeMaterial is a hole.
struct NxHeightFieldShapeDesc : NxShapeDesc
{
    NxHeightField* heightField = nullptr;
    NxReal heightScale = 1;
    NxReal rowScale = 1;
    NxReal columnScale = 1;
    NxMaterialIndex materialIndexHighBits = 0;
    NxMaterialIndex holeMaterial = 0;
    NxU32 meshFlags = 0;

    NxHeightFieldShapeDesc() : NxShapeDesc(NX_SHAPE_HEIGHTFIELD) {}
    bool isValid() const override;
};

class NxConvexShape : public NxShape
{
public:
    virtual NxConvexMesh& getConvexMesh() const = 0;
    virtual void saveToDesc(NxConvexShapeDesc& desc) const = 0;
};

class NxTriangleMeshShape : public NxShape
{
public:
    virtual NxTriangleMesh& getTriangleMesh() const = 0;
    virtual void saveToDesc(NxTriangleMeshShapeDesc& desc) const = 0;
};

class NxHeightFieldShape : public NxShape
{
public:
    virtual NxHeightField& getHeightField() const = 0;
    virtual void saveToDesc(NxHeightFieldShapeDesc& desc) const = 0;
    // The surface height in the shape's frame at local (x, z); false outside the field or over a hole.
    virtual bool getHeightAt(NxReal x, NxReal z, NxReal& height) const = 0;
};

// The cooking library's cookers: write the mesh into the stream in the kit's format; false (and nothing
// usable written) when the description is refused or cooking was not started.
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
