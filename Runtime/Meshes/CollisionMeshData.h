#pragma once
// The physics-kit meshes a mesh shares with its colliders: a triangle and a convex handle, and whether the
// mesh changed while one existed. Between the loading thread's preparation and the awake the handles hold
// cooked streams instead.

class Mesh;

class CollisionMeshData
{
public:
    enum Kind
    {
        kTriangleMesh = 0,
        kConvexMesh = 1,
    };
    // m_MeshUsageFlags bits asking for pre-cooked collision data.
    static constexpr int kPrecookTriangleUsage = 4;
    static constexpr int kPrecookConvexUsage = 2;

    CollisionMeshData() = default;
    ~CollisionMeshData() { Cleanup(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // Releases both kit meshes through the physics module; the dirty flag stays.
    void Cleanup();
    // Dirty when a kit mesh exists.
    void SetDirty()
    {
        if (m_Convex != nullptr || m_Triangle != nullptr)
            m_Dirty = true;
    }
    bool IsDirty() const { return m_Dirty; }

    // The kind's kit mesh, made from the mesh when there is none yet; a null result is asked for again
    // next time.
    void* GetShared(Mesh& mesh, int kind);
    // Loading thread: cooks a stream for each kind the usage flags ask for.
    void PrepareStreams(Mesh& mesh, int usageFlags);
    // Awake with the load mode: bit 0 clear with kit meshes present marks them dirty; bit 1 turns the
    // cooked streams into kit meshes, triangle first.
    void AwakeFromLoad(int awakeMode);

    void* GetConvex() const { return m_Convex; }
    void* GetTriangle() const { return m_Triangle; }
    void SetConvex(void* mesh) { m_Convex = mesh; }
    void SetTriangle(void* mesh) { m_Triangle = mesh; }

private:
    void* m_Convex = nullptr;
    void* m_Triangle = nullptr;
    bool m_Dirty = false;
    bool m_HoldsStreams = false;   // prepared on the loading thread, not yet awoken
};
