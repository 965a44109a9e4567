using NerraEngine;

// What the shadow system keeps per caster: the shape drawn into the shadow texture, the caster's skinned
// mesh, and the body whose world bounds are projected along the light.
public class ShadowCasterRecord
{
    public const string StrengthProperty = "_Strength";
    public const string HeightsProperty = "_Heights";

    static readonly int heightsId = Shader.PropertyToID(HeightsProperty);

    readonly Renderer shadowRenderer;
    readonly SkinnedMeshRenderer skinnedMesh;
    readonly Renderer body;
    readonly int ownerId;
    // (left x, far z, right x, near z).
    Vector4 projectedBounds;

    // Grows the skinned mesh's local bounds so that it is not culled while its shadow is needed.
    public ShadowCasterRecord(Renderer shadowRenderer, SkinnedMeshRenderer skinnedMesh, Renderer body, int ownerId)
    {
        this.shadowRenderer = shadowRenderer;
        this.skinnedMesh = skinnedMesh;
        this.body = body;
        this.ownerId = ownerId;
        Bounds bounds = skinnedMesh.localBounds;
        bounds.Expand(new Vector3(1000.0f, 1000.0f, 1000.0f));
        skinnedMesh.localBounds = bounds;
    }

    // None for a caster without a body, without a skinned mesh or with a skinned mesh without a root bone.
    public static ShadowCasterRecord Create(BlobShadowCaster owner)
    {
        if (owner == null || owner.body == null)
            return null;
        SkinnedMeshRenderer skinned = owner.GetComponent<SkinnedMeshRenderer>();
        if (skinned == null || skinned.rootBone == null)
            return null;
        return new ShadowCasterRecord(owner.GetComponent<Renderer>(), skinned, owner.body, owner.GetInstanceID());
    }

    public int OwnerId
    {
        get { return ownerId; }
    }

    public Renderer ShadowRenderer
    {
        get { return shadowRenderer; }
    }

    public SkinnedMeshRenderer SkinnedMesh
    {
        get { return skinnedMesh; }
    }

    public void SetStrength(float strength)
    {
        shadowRenderer.sharedMaterial.SetFloat(StrengthProperty, strength);
    }

    public void UpdateMaterial(float span, float minHeight)
    {
        shadowRenderer.sharedMaterial.SetVector(heightsId,
            new Vector4(span, span * 2.0f / 3.0f, span / 3.0f, minHeight));
    }

    public void Show()
    {
        shadowRenderer.enabled = true;
    }

    public void Hide()
    {
        shadowRenderer.enabled = false;
    }

    // The body's lowest and highest world y.
    public Vector2 GetHeightRange()
    {
        Bounds bounds = body.bounds;
        return new Vector2(bounds.min.y, bounds.max.y);
    }

    // The body's box with the shadow of its top swept along the light down to the ground height, as
    // (left x, far z, right x, near z). A light that does not point downwards (a level one included, which
    // never reaches the ground) keeps the last answer.
    public Vector4 GetProjectedBounds(Vector3 light, float groundHeight)
    {
        if (light.y >= 0.0f)
            return projectedBounds;
        Bounds bounds = body.bounds;
        Vector3 min = bounds.min;
        Vector3 max = bounds.max;
        float tTop = System.Math.Min(groundHeight - max.y, 0.0f) / light.y;
        float tBottom = System.Math.Min(groundHeight - min.y, 0.0f) / light.y;
        float left, right, far, near;
        if (light.x <= 0.0f)
        {
            left = min.x + tTop * light.x;
            right = max.x + tBottom * light.x;
        }
        else
        {
            left = min.x + tBottom * light.x;
            right = max.x + tTop * light.x;
        }
        if (light.z <= 0.0f)
        {
            far = max.z + tBottom * light.z;
            near = min.z + tTop * light.z;
        }
        else
        {
            far = max.z + tTop * light.z;
            near = min.z + tBottom * light.z;
        }
        projectedBounds = new Vector4(left, far, right, near);
        return projectedBounds;
    }
}
