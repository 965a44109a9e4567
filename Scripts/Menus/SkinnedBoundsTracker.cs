using NerraEngine;

// Keeps a skinned renderer's culling box large enough for a point tied to its skeleton: each frame the box grows
// by half the change of worldOffset as the root bone sees it (or shrinks; nothing clamps it). Logs the world and
// local boxes every frame.
public class SkinnedBoundsTracker : MonoBehaviour
{
    SkinnedMeshRenderer skinnedRenderer;
    Transform rootBone;
    public Vector3 worldOffset;
    Vector3 lastLocalOffset;

    void Start()
    {
        skinnedRenderer = GetComponent<SkinnedMeshRenderer>();
        rootBone = skinnedRenderer.rootBone;
    }

    void Update()
    {
        Bounds world = skinnedRenderer.bounds;
        Bounds local = skinnedRenderer.localBounds;
        Debug.Log("world centre " + world.center + " world extents " + world.extents + " local centre " +
                  local.center + " local extents " + local.extents);
        Vector3 v = rootBone.worldToLocalMatrix.MultiplyVector(worldOffset);
        local.Expand(v - lastLocalOffset);
        lastLocalOffset = v;
        skinnedRenderer.localBounds = local;
    }
}
