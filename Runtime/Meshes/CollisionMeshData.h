#pragma once
// The physics-kit meshes a mesh shares with its colliders: a triangle and a convex handle, and whether the
// mesh changed while one existed.

class CollisionMeshData
{
public:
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

    void* GetConvex() const { return m_Convex; }
    void* GetTriangle() const { return m_Triangle; }
    void SetConvex(void* mesh) { m_Convex = mesh; }
    void SetTriangle(void* mesh) { m_Triangle = mesh; }

private:
    void* m_Convex = nullptr;
    void* m_Triangle = nullptr;
    bool m_Dirty = false;
};
