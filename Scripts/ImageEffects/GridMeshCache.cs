using NerraEngine;

// The cell layout of a grid cache: how many cells fit one mesh under the 16-bit index limit, the first texture
// coordinates of a cell's vertices and its triangles over them.
sealed class GridCellShape
{
    public readonly int cellsPerMesh;
    public readonly Vector2[] corners;
    public readonly int[] triangles;

    public GridCellShape(int cellsPerMesh, Vector2[] corners, int[] triangles)
    {
        this.cellsPerMesh = cellsPerMesh;
        this.corners = corners;
        this.triangles = triangles;
    }
}

// One grid cache's state and operations: a grid of cells split over meshes, every vertex of a cell at the
// cell's lower-left corner in -1..1 with the cell's place in 0..1 as second texture coordinates.
sealed class GridMeshCache
{
    readonly GridCellShape shape;
    Mesh[] cachedMeshes;
    int cachedCellCount;

    public GridMeshCache(GridCellShape shape)
    {
        this.shape = shape;
    }

    public int CellCount { get { return cachedCellCount; } }

    public Mesh[] GetMeshes(int width, int height)
    {
        if (HasMeshes() && cachedCellCount == width * height)
            return cachedMeshes;
        cachedCellCount = width * height;
        // The old meshes are never saved: destroyed here, or each rebuild would leave them behind for the run.
        Release(cachedMeshes);
        cachedMeshes = Build(width, height, shape);
        return cachedMeshes;
    }

    public bool HasMeshes()
    {
        return HasMeshes(cachedMeshes);
    }

    public void ReleaseMeshes()
    {
        Release(cachedMeshes);
        cachedMeshes = null;
    }

    public Mesh BuildMesh(int count, int first, int width, int height)
    {
        return BuildMesh(count, first, width, height, shape);
    }

    static bool HasMeshes(Mesh[] meshes)
    {
        if (meshes == null)
            return false;
        foreach (Mesh mesh in meshes)
            if (mesh == null)
                return false;
        return true;
    }

    static void Release(Mesh[] meshes)
    {
        if (meshes == null)
            return;
        for (int i = 0; i < meshes.Length; ++i)
        {
            if (meshes[i] != null)
                NerraEngine.Object.DestroyImmediate(meshes[i]);
            meshes[i] = null;
        }
    }

    static Mesh[] Build(int width, int height, GridCellShape shape)
    {
        int cells = width * height;
        int limit = shape.cellsPerMesh;
        Mesh[] meshes = new Mesh[(int)System.Math.Ceiling((float)cells / (float)limit)];
        int next = 0;
        for (int start = 0; start < cells; start += limit)
            meshes[next++] = BuildMesh(Mathf.Clamp(cells - start, 0, limit), start, width, height, shape);
        return meshes;
    }

    static Mesh BuildMesh(int count, int first, int width, int height, GridCellShape shape)
    {
        Mesh mesh = new Mesh();
        mesh.hideFlags = HideFlags.DontSave;
        int perCell = shape.corners.Length;
        Vector3[] positions = new Vector3[count * perCell];
        Vector2[] corners = new Vector2[count * perCell];
        Vector2[] places = new Vector2[count * perCell];
        int[] triangles = new int[count * shape.triangles.Length];
        for (int k = 0; k < count; ++k)
        {
            int i = first + k;
            float x = (float)(i % width) / width, y = (float)(i / width) / height;
            int v = k * perCell;
            for (int corner = 0; corner < perCell; ++corner)
            {
                positions[v + corner] = new Vector3(2.0f * x - 1.0f, 2.0f * y - 1.0f, 1.0f);
                corners[v + corner] = shape.corners[corner];
                places[v + corner] = new Vector2(x, y);
            }
            for (int t = 0; t < shape.triangles.Length; ++t)
                triangles[k * shape.triangles.Length + t] = v + shape.triangles[t];
        }
        mesh.vertices = positions;
        mesh.triangles = triangles;
        mesh.uv = corners;
        mesh.uv2 = places;
        return mesh;
    }
}

// Four vertices and two triangles per cell; the grid effects draw these. Static state only.
public class QuadGridMeshCache : MonoBehaviour
{
    static readonly GridMeshCache cache = new GridMeshCache(new GridCellShape(10833,
        new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) },
        new[] { 0, 1, 2, 1, 2, 3 }));

    public static int cachedCellCount { get { return cache.CellCount; } }
    public static Mesh[] GetMeshes(int width, int height) { return cache.GetMeshes(width, height); }
    public static bool HasMeshes() { return cache.HasMeshes(); }
    public static void ReleaseMeshes() { cache.ReleaseMeshes(); }
    public static Mesh BuildMesh(int count, int first, int width, int height) { return cache.BuildMesh(count, first, width, height); }
}

// Three vertices and one triangle per cell. Static state only.
public class TriangleGridMeshCache : MonoBehaviour
{
    static readonly GridMeshCache cache = new GridMeshCache(new GridCellShape(21666,
        new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1) }, new[] { 0, 1, 2 }));

    public static int cachedCellCount { get { return cache.CellCount; } }
    public static Mesh[] GetMeshes(int width, int height) { return cache.GetMeshes(width, height); }
    public static bool HasMeshes() { return cache.HasMeshes(); }
    public static void ReleaseMeshes() { cache.ReleaseMeshes(); }
    public static Mesh BuildMesh(int count, int first, int width, int height) { return cache.BuildMesh(count, first, width, height); }
}
