using System.Collections.Generic;
using NerraEngine;

// One draw of UI geometry: the quads of consecutive widgets of a panel that share a material, texture and
// shader, in one mesh with a material instance carrying the shader variant for the panel's clipping. The
// panel fills the buffers and uploads them; the batch sets the clipping values before each render.
// Batches and their objects are pooled while playing and survive level loads.
public class UIRenderBatch : MonoBehaviour
{
    public delegate void RenderCallback(Material material);

    private const string DefaultShaderName = "UI/Toolkit Tinted";
    // Older content names the tinted shader so.
    private const string ReplacedShaderText = "Legacy UI/";
    private const string ReplacingShaderText = "UI/";
    // Marks a clipping variant; exactly 7 characters.
    public const string ClipPrefix = "Hidden/";
    public const string LevelSeparator = " ";
    public const string OffsetClipSuffix = " (Offset Clip)";
    public const string TextureMaskSuffix = " (Mask)";
    private const string MeshPrefix = "UI batch for ";
    private const string DefaultMeshName = "UI batch";
    private const string MaterialPrefix = "UI batch material ";
    private const string ClipTextureName = "_ClipMask";
    private const string SharpnessName = "_ClipSharpness";
    private static readonly string[] ClipRangeNames = { "_ClipRange0", "_ClipRange1", "_ClipRange2", "_ClipRange3" };
    private static readonly string[] ClipArgsNames = { "_ClipArgs0", "_ClipArgs1", "_ClipArgs2", "_ClipArgs3" };

    // A mesh index is 16 bits: larger batches are not drawn.
    public const int MaxVertices = 65000;

    public UIPanel ownerPanel;
    public UIPanel panel;
    public Texture clipMask;

    public readonly BetterList<Vector3> positions = new BetterList<Vector3>();
    public readonly BetterList<Vector3> normals = new BetterList<Vector3>();
    public readonly BetterList<Vector4> tangents = new BetterList<Vector4>();
    public readonly BetterList<Vector2> texCoords = new BetterList<Vector2>();
    public readonly BetterList<Color32> colors = new BetterList<Color32>();

    private Material mRequestedMaterial;
    private Texture mMainTexture;
    private Shader mShader;
    private Transform mTransform;
    private Mesh mesh;
    private MeshFilter meshFilter;
    private MeshRenderer meshRenderer;
    private Material materialInstance;
    private int[] indices;

    public RenderCallback beforeRender;
    public int batchedWidgets;
    public int minDepth = int.MaxValue;
    public int maxDepth = int.MinValue;
    public bool skipBoundsUpdate;

    private int clipLevels;
    private bool materialDirty = true;
    private bool offsetClipFallback;
    private int mRenderQueue = 3000;
    private int mTriangles;

    // Set and read by the panel only.
    public bool panelDirty;

    private bool textureMaskClip;

    // A material instance a disabled batch made, kept to be taken again by a batch that would make the same
    // one: the requested material, the shader and the clipping it was made for, and what making it chose.
    private struct SpareMaterial
    {
        public Material requested;
        public Shader requestedShader;
        public int clipLevels;
        public bool textureMask;
        public Shader chosenShader;
        public bool offsetClipFallback;
        public Material instance;
    }

    // Kept materials, oldest first; at most MaxSpareMaterials.
    private const int MaxSpareMaterials = 32;
    private static readonly List<SpareMaterial> spareMaterials = new List<SpareMaterial>(MaxSpareMaterials);
    private static readonly Material[] noMaterials = new Material[0];
    private static readonly Material[] oneMaterial = new Material[1];
    // What the batch's material instance was made for; spare is false when making it logged an error.
    private Material madeForMaterial;
    private Shader madeForShader;
    private Shader madeWithShader;
    private bool spareable;

    private static readonly BetterList<UIRenderBatch> batchesInUse = new BetterList<UIRenderBatch>();
    private static readonly BetterList<UIRenderBatch> batchPool = new BetterList<UIRenderBatch>();
    private static readonly List<int[]> indexBufferCache = new List<int[]>(10);
    private static int[] clipRectIds;
    private static int[] clipParamIds;

    public Material requestedMaterial
    {
        get { return mRequestedMaterial; }
        set
        {
            if (mRequestedMaterial == value)
                return;
            mRequestedMaterial = value;
            materialDirty = true;
        }
    }

    public Shader shader
    {
        get { return mShader; }
        set
        {
            if (mShader == value)
                return;
            mShader = value;
            materialDirty = true;
        }
    }

    public Texture mainTexture
    {
        get { return mMainTexture; }
        set
        {
            mMainTexture = value;
            if (materialInstance != null)
                materialInstance.mainTexture = value;
        }
    }

    public int renderQueue
    {
        get { return mRenderQueue; }
        set
        {
            if (mRenderQueue == value)
                return;
            mRenderQueue = value;
            if (materialInstance != null)
                materialInstance.renderQueue = value;
        }
    }

    public int effectiveRenderQueue
    {
        get { return materialInstance != null ? materialInstance.renderQueue : mRenderQueue; }
    }

    public int sortingOrder
    {
        get { return meshRenderer != null ? meshRenderer.sortingOrder : 0; }
        set
        {
            if (meshRenderer != null && meshRenderer.sortingOrder != value)
                meshRenderer.sortingOrder = value;
        }
    }

    public int triangles
    {
        get { return mesh != null ? mTriangles : 0; }
    }

    public bool hasClipping
    {
        get { return clipLevels != 0; }
    }

    public Transform transformCache
    {
        get
        {
            if (mTransform == null)
                mTransform = transform;
            return mTransform;
        }
    }

    public Material material
    {
        get { return materialInstance; }
    }

    public Mesh batchMesh
    {
        get { return mesh; }
    }

    public static BetterList<UIRenderBatch> activeBatches
    {
        get { return batchesInUse; }
    }

    public static BetterList<UIRenderBatch> inUse
    {
        get { return batchesInUse; }
    }

    public static BetterList<UIRenderBatch> pooled
    {
        get { return batchPool; }
    }

    public void MarkMaterialDirty()
    {
        materialDirty = true;
    }

    private static int RenderQueueMode(UIPanel p)
    {
        return p != null ? (int)p.renderQueueMode : 0;
    }

    // Uploads the buffers into the mesh and empties them (their arrays are kept for the next batch).
    public void UploadGeometry(int widgets)
    {
        batchedWidgets = widgets;
        int n = positions.size;
        if (n > 0 && texCoords.size == n && colors.size == n && n % 4 == 0)
        {
            if (meshFilter == null)
                meshFilter = GetComponent<MeshFilter>();
            if (meshFilter == null)
                meshFilter = gameObject.AddComponent<MeshFilter>();
            if (n < MaxVertices)
            {
                int indexCount = (n >> 1) * 3;
                bool rebuildIndices = indices == null || indices.Length != indexCount;
                if (mesh == null)
                {
                    mesh = new Mesh();
                    mesh.hideFlags = HideFlags.DontSave;
                    mesh.name = mRequestedMaterial != null ? MeshPrefix + mRequestedMaterial.name : DefaultMeshName;
                    mesh.MarkDynamic();
                    rebuildIndices = true;
                }
                int capacity = positions.buffer.Length;
                bool trim = texCoords.buffer.Length != capacity || colors.buffer.Length != capacity
                    || (normals.buffer != null && normals.buffer.Length != capacity)
                    || (tangents.buffer != null && tangents.buffer.Length != capacity);
                if (!trim && RenderQueueMode(panel) != 0)
                    trim = mesh == null || mesh.vertexCount != capacity;
                if (!trim && n * 2 < capacity)
                    trim = true;
                mTriangles = n >> 1;
                if (trim || capacity > MaxVertices)
                {
                    if (trim || mesh.vertexCount != n)
                    {
                        mesh.Clear();
                        rebuildIndices = true;
                    }
                    mesh.vertices = positions.ToArray();
                    mesh.uv = texCoords.ToArray();
                    mesh.colors32 = colors.ToArray();
                    if (normals.buffer != null)
                        mesh.normals = normals.ToArray();
                    if (tangents.buffer != null)
                        mesh.tangents = tangents.ToArray();
                }
                else
                {
                    // The lists' arrays go to the mesh as they are; slots past the count are spare quads.
                    if (mesh.vertexCount != capacity)
                    {
                        mesh.Clear();
                        rebuildIndices = true;
                    }
                    mesh.vertices = positions.buffer;
                    mesh.uv = texCoords.buffer;
                    mesh.colors32 = colors.buffer;
                    if (normals.buffer != null)
                        mesh.normals = normals.buffer;
                    if (tangents.buffer != null)
                        mesh.tangents = tangents.buffer;
                }
                if (rebuildIndices)
                {
                    indices = GenerateIndices(n, indexCount);
                    mesh.triangles = indices;
                }
                if (trim || !skipBoundsUpdate)
                    mesh.RecalculateBounds();
                meshFilter.mesh = mesh;
            }
            else
            {
                mTriangles = 0;
                if (mesh != null)
                    mesh.Clear();
                Debug.LogError("Too many vertices in one UI batch: " + n);
            }
            if (meshRenderer == null)
                meshRenderer = GetComponent<MeshRenderer>();
            if (meshRenderer == null)
                meshRenderer = gameObject.AddComponent<MeshRenderer>();
            RefreshMaterials();
        }
        else
        {
            // The filter only ever holds the batch's own mesh.
            if (mesh != null)
                mesh.Clear();
            Debug.LogError("A UI batch's buffers do not hold whole quads: " + n + " vertices");
        }
        positions.Clear();
        texCoords.Clear();
        colors.Clear();
        normals.Clear();
        tangents.Clear();
    }

    // Two triangles per quad; arrays of one length are shared through a cache of the 11 latest.
    public static int[] GenerateIndices(int vertexCount, int indexCount)
    {
        for (int i = 0; i < indexBufferCache.Count; ++i)
        {
            int[] cached = indexBufferCache[i];
            if (cached != null && cached.Length == indexCount)
                return cached;
        }
        int[] made = new int[indexCount];
        int index = 0;
        for (int i = 0; i < vertexCount && index + 6 <= indexCount; i += 4)
        {
            made[index++] = i;
            made[index++] = i + 1;
            made[index++] = i + 2;
            made[index++] = i + 2;
            made[index++] = i + 3;
            made[index++] = i;
        }
        if (indexBufferCache.Count > 10)
            indexBufferCache.RemoveAt(0);
        indexBufferCache.Add(made);
        return made;
    }

    public static int cachedIndexArrays
    {
        get { return indexBufferCache.Count; }
    }

    private int panelClipCount
    {
        get { return panel != null ? panel.GetClipCount() : 0; }
    }

    private bool panelMasks
    {
        get { return panel != null && panel.clipping == UIPanel.PanelClipping.MaskTexture; }
    }

    public void RefreshMaterials()
    {
        if (materialDirty || materialInstance == null || clipLevels != panelClipCount || textureMaskClip != panelMasks)
        {
            RenewMaterial();
            materialDirty = false;
        }
        else if (meshRenderer != null && meshRenderer.sharedMaterial != materialInstance)
        {
            SetOnlyMaterial(materialInstance);
        }
    }

    // The renderer's materials become the one given (the renderer copies the array).
    private void SetOnlyMaterial(Material only)
    {
        oneMaterial[0] = only;
        meshRenderer.sharedMaterials = oneMaterial;
        oneMaterial[0] = null;
    }

    public Material RenewMaterial()
    {
        UITools.DestroyNow(materialInstance);
        materialInstance = null;
        MakeMaterial();
        if (materialInstance == null)
            return null;
        materialInstance.renderQueue = mRenderQueue;
        if (mMainTexture != null)
            materialInstance.mainTexture = mMainTexture;
        if (meshRenderer != null)
            SetOnlyMaterial(materialInstance);
        return materialInstance;
    }

    // The shader's base name, without an earlier clip-level suffix, the clipping prefix or the suffixes.
    public static string BaseShaderName(string name)
    {
        name = name.Replace(ReplacedShaderText, ReplacingShaderText);
        int n = name.Length;
        if (n > 2 && name[n - 2] == ' ' && name[n - 1] > '0' && name[n - 1] <= '9')
            name = name.Substring(0, n - 2);
        if (name.StartsWith(ClipPrefix, System.StringComparison.Ordinal))
            name = name.Substring(ClipPrefix.Length);
        return name.Replace(OffsetClipSuffix, "").Replace(TextureMaskSuffix, "");
    }

    public void MakeMaterial()
    {
        textureMaskClip = false;
        offsetClipFallback = false;
        clipLevels = panelClipCount;
        madeForMaterial = mRequestedMaterial;
        madeForShader = mShader;
        spareable = false;
        if (TakeSpareMaterial())
            return;
        string name;
        if (mShader != null)
            name = mShader.name;
        else if (mRequestedMaterial != null && mRequestedMaterial.shader != null)
            name = mRequestedMaterial.shader.name;
        else
            name = DefaultShaderName;
        name = BaseShaderName(name);

        if (panelMasks)
        {
            textureMaskClip = true;
            shader = Shader.Find(ClipPrefix + name + TextureMaskSuffix);
        }
        else if (clipLevels != 0)
        {
            shader = Shader.Find(ClipPrefix + name + LevelSeparator + clipLevels);
            if (mShader == null)
                shader = Shader.Find(name + LevelSeparator + clipLevels);
            if (mShader == null && clipLevels == 1)
            {
                offsetClipFallback = true;
                shader = Shader.Find(name + OffsetClipSuffix);
            }
        }
        else
        {
            shader = Shader.Find(name);
        }

        if (mRequestedMaterial != null)
        {
            materialInstance = new Material(mRequestedMaterial);
            materialInstance.name = MaterialPrefix + mRequestedMaterial.name;
            materialInstance.hideFlags = HideFlags.DontSave | HideFlags.NotEditable;
            materialInstance.CopyPropertiesFromMaterial(mRequestedMaterial);
            string[] keywords = mRequestedMaterial.shaderKeywords;
            if (keywords != null)
            {
                for (int i = 0; i < keywords.Length; ++i)
                    materialInstance.EnableKeyword(keywords[i]);
            }
            if (mShader != null)
                materialInstance.shader = mShader;
            else if (clipLevels != 0)
                Debug.LogError(name + " has no clipping variant for " + clipLevels + " clipping panels");
            spareable = mShader != null || clipLevels == 0;
        }
        else if (mShader != null)
        {
            materialInstance = new Material(mShader);
            materialInstance.name = MaterialPrefix + mShader.name;
            materialInstance.hideFlags = HideFlags.DontSave | HideFlags.NotEditable;
            spareable = true;
        }
        else
        {
            // Without a material or a shader there is nothing to draw with.
            Debug.LogError("No shader named " + name + " for a UI batch");
        }
        madeWithShader = mShader;
    }

    // Takes a kept material made for what this batch would make it for, as making it would leave it: the
    // requested material's properties copied again, the same shader chosen. False when none is kept.
    private bool TakeSpareMaterial()
    {
        bool masks = panelMasks;
        for (int i = spareMaterials.Count - 1; i >= 0; --i)
        {
            SpareMaterial spare = spareMaterials[i];
            if (!ReferenceEquals(spare.requested, mRequestedMaterial) || !ReferenceEquals(spare.requestedShader, mShader)
                || spare.clipLevels != clipLevels || spare.textureMask != masks)
                continue;
            spareMaterials.RemoveAt(i);
            Material instance = spare.instance;
            Shader chosen = spare.chosenShader;
            textureMaskClip = spare.textureMask;
            offsetClipFallback = spare.offsetClipFallback;
            if (instance == null || (mRequestedMaterial == null && chosen == null))
            {
                UITools.DestroyNow(instance);
                return false;
            }
            shader = chosen;
            if (mRequestedMaterial != null)
                instance.CopyPropertiesFromMaterial(mRequestedMaterial);
            if (chosen != null)
                instance.shader = chosen;
            materialInstance = instance;
            madeWithShader = chosen;
            spareable = true;
            return true;
        }
        return false;
    }

    // Keeps the batch's material for a later batch instead of destroying it (the oldest kept one goes when
    // too many are kept).
    private void KeepOrDestroyMaterial()
    {
        if (materialInstance == null)
            return;
        if (!spareable || !Application.isPlaying)
        {
            UITools.DestroyNow(materialInstance);
            return;
        }
        if (spareMaterials.Count >= MaxSpareMaterials)
        {
            UITools.DestroyNow(spareMaterials[0].instance);
            spareMaterials.RemoveAt(0);
        }
        SpareMaterial spare;
        spare.requested = madeForMaterial;
        spare.requestedShader = madeForShader;
        spare.clipLevels = clipLevels;
        spare.textureMask = textureMaskClip;
        spare.chosenShader = madeWithShader;
        spare.offsetClipFallback = offsetClipFallback;
        spare.instance = materialInstance;
        spareMaterials.Add(spare);
    }

    // Every kept material is destroyed.
    public static void DestroySpareMaterials()
    {
        for (int i = 0; i < spareMaterials.Count; ++i)
            UITools.DestroyNow(spareMaterials[i].instance);
        spareMaterials.Clear();
    }

    public static int spareMaterialCount
    {
        get { return spareMaterials.Count; }
    }

    private static void EnsurePropertyIds()
    {
        if (clipRectIds != null)
            return;
        int[] ranges = new int[ClipRangeNames.Length];
        int[] args = new int[ClipArgsNames.Length];
        for (int i = 0; i < ranges.Length; ++i)
        {
            ranges[i] = Shader.PropertyToID(ClipRangeNames[i]);
            args[i] = Shader.PropertyToID(ClipArgsNames[i]);
        }
        clipParamIds = args;
        clipRectIds = ranges;
    }

    public void OnWillRenderObject()
    {
        RefreshMaterials();
        if (beforeRender != null)
            beforeRender(materialInstance != null ? materialInstance : mRequestedMaterial);
        if (materialInstance == null || clipLevels == 0 || panel == null)
            return;
        EnsurePropertyIds();
        if (textureMaskClip)
        {
            Vector4 cr = panel.batchClipRange;
            materialInstance.SetVector(clipRectIds[0], new Vector4(-cr.x / cr.z, -cr.y / cr.w, 1 / cr.z, 1 / cr.w));
            materialInstance.SetTexture(ClipTextureName, clipMask);
            return;
        }
        if (offsetClipFallback)
        {
            Vector4 cr = panel.batchClipRange;
            Vector2 s = panel.clipSoftness;
            materialInstance.mainTextureOffset = new Vector2(-cr.x / cr.z, -cr.y / cr.w);
            materialInstance.mainTextureScale = new Vector2(1 / cr.z, 1 / cr.w);
            Vector2 sharpness = new Vector2(1000, 1000);
            if (s.x > 0)
                sharpness.x = cr.z / s.x;
            if (s.y > 0)
                sharpness.y = cr.w / s.y;
            materialInstance.SetVector(SharpnessName, new Vector4(sharpness.x, sharpness.y, 0, 0));
            return;
        }
        int index = 0;
        for (UIPanel p = panel; p != null; p = p.parentPanel)
        {
            if (!p.hasClipping)
                continue;
            Vector4 cr = p.batchClipRange;
            float angle = 0;
            if (p != panel)
            {
                Vector3 q = p.transform.InverseTransformPoint(panel.transform.position);
                cr.x -= q.x;
                cr.y -= q.y;
                Vector3 e = p.transform.rotation.eulerAngles - panel.transform.rotation.eulerAngles;
                e.x = UIMath.NormalizeAngle180(e.x);
                e.y = UIMath.NormalizeAngle180(e.y);
                e.z = UIMath.NormalizeAngle180(e.z);
                if (Mathf.Abs(e.x) > 0.001f || Mathf.Abs(e.y) > 0.001f)
                    Debug.LogWarning("A clipping panel turned out of the screen's plane clips only by its turn about z",
                        panel);
                angle = e.z;
            }
            WriteClipParams(index, cr, p.clipSoftness, angle);
            ++index;
        }
    }

    public void WriteClipParams(int index, Vector4 cr, Vector2 softness, float angle)
    {
        float a = angle * -0.017453292f;
        Vector2 sharpness = new Vector2(1000, 1000);
        if (softness.x > 0)
            sharpness.x = cr.z / softness.x;
        if (softness.y > 0)
            sharpness.y = cr.w / softness.y;
        EnsurePropertyIds();
        if (index >= clipRectIds.Length || materialInstance == null)
            return;
        materialInstance.SetVector(clipRectIds[index], new Vector4(-cr.x / cr.z, -cr.y / cr.w, 1 / cr.z, 1 / cr.w));
        materialInstance.SetVector(clipParamIds[index], new Vector4(sharpness.x, sharpness.y, Mathf.Sin(a), Mathf.Cos(a)));
    }

    public static UIRenderBatch Acquire(string name)
    {
        if (batchPool.size > 0)
        {
            UIRenderBatch pooledBatch = batchPool.Pop();
            batchesInUse.Add(pooledBatch);
            if (name != null)
                pooledBatch.name = name;
            UITools.SetActive(pooledBatch.gameObject, true);
            return pooledBatch;
        }
        GameObject go = new GameObject(name);
        DontDestroyOnLoad(go);
        UIRenderBatch batch = go.AddComponent<UIRenderBatch>();
        batchesInUse.Add(batch);
        return batch;
    }

    public static UIRenderBatch Acquire(UIPanel panel, Material material, Texture texture, Shader shader)
    {
        return Acquire(null, panel, material, texture, shader);
    }

    public static UIRenderBatch Acquire(string name, UIPanel panel, Material material, Texture texture, Shader shader)
    {
        UIRenderBatch batch = Acquire(name);
        batch.gameObject.layer = panel.gameObject.layer;
        batch.requestedMaterial = material;
        batch.mainTexture = texture;
        batch.shader = shader;
        batch.renderQueue = panel.startRenderQueue;
        batch.sortingOrder = panel.sortingOrder;
        batch.ownerPanel = panel;
        return batch;
    }

    public static void Release(UIRenderBatch batch)
    {
        if (batch == null)
            return;
        batch.beforeRender = null;
        if (Application.isPlaying)
        {
            if (batchesInUse.Remove(batch))
            {
                UITools.SetActive(batch.gameObject, false);
                batchPool.Add(batch);
            }
        }
        else
        {
            batchesInUse.Remove(batch);
            UITools.DestroyNow(batch.gameObject);
        }
    }

    // The batches in use stop drawing; they are not pooled.
    public static void DeactivateAll()
    {
        for (int i = batchesInUse.size - 1; i >= 0; --i)
        {
            UIRenderBatch batch = batchesInUse[i];
            if (batch == null)
                continue;
            if (Application.isPlaying)
                UITools.SetActive(batch.gameObject, false);
            else
                UITools.DestroyNow(batch.gameObject);
        }
        batchesInUse.Clear();
    }

    public static void DestroyPooled()
    {
        for (int i = batchPool.size - 1; i >= 0; --i)
        {
            UIRenderBatch batch = batchPool[i];
            if (batch != null)
                UITools.DestroyNow(batch.gameObject);
        }
        batchPool.Clear();
        DestroySpareMaterials();
    }

    // Every batch object goes, those in use too: they survive level loads and would otherwise live on.
    public static void DestroyAll()
    {
        for (int i = batchesInUse.size - 1; i >= 0; --i)
        {
            UIRenderBatch batch = batchesInUse[i];
            if (batch != null)
                UITools.DestroyNow(batch.gameObject);
        }
        batchesInUse.Clear();
        DestroyPooled();
    }

    public static int CountForPanel(UIPanel owner)
    {
        int count = 0;
        for (int i = 0; i < batchesInUse.size; ++i)
        {
            if (batchesInUse[i] != null && batchesInUse[i].ownerPanel == owner)
                ++count;
        }
        return count;
    }

    public void OnDisable()
    {
        minDepth = int.MaxValue;
        maxDepth = int.MinValue;
        panel = null;
        ownerPanel = null;
        mRequestedMaterial = null;
        mMainTexture = null;
        clipMask = null;
        if (meshRenderer != null)
            meshRenderer.sharedMaterials = noMaterials;
        KeepOrDestroyMaterial();
        materialInstance = null;
    }

    public void OnDestroy()
    {
        UITools.DestroyNow(mesh);
        mesh = null;
    }
}
