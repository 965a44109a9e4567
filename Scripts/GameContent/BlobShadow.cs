using System;
using System.Collections.Generic;
using NerraEngine;

// A flat contact shadow under a fighter (its parent): it follows the fighter's centre on the ground and hands
// its shader where the feet and the upper body are, relative to that centre. Hidden while the real-time
// shadows are in use, while the body is so high above it that its height term leaves it no strength (it
// would draw nothing) and while its fighter's screen hides it. Main thread only.
public class BlobShadow : MonoBehaviour
{
    public const string ColorProperty = "_ShadowColor";
    public const string HeightProperty = "_ShadowHeight";
    public const string SpreadProperty = "_ShadowSpread";
    public const string ReachProperty = "_ShadowReach";

    static readonly Color shadowColor = new Color(0.0f, 0.0f, 0.0f, 1.0f);

    public float spreadScale;

    Character fighter;
    Renderer shadowRenderer;
    Material shadowMaterial;
    Transform ownTransform;
    Transform parentTransform;
    Transform partA;
    Transform partB;
    Transform centrePart;
    Transform heightPart;
    readonly List<Action> frameSteps = new List<Action>();
    Action<RTShadows.State> stateChanged;
    bool realTimeShadows;
    bool faded;
    bool hidden;

    public BlobShadow()
    {
        spreadScale = 1.0f;
    }

    public Character GetFighter()
    {
        if (fighter == null)
            fighter = parentTransform.gameObject.GetComponent<Character>();
        return fighter;
    }

    void Awake()
    {
        ownTransform = transform;
        parentTransform = ownTransform.parent;
        shadowRenderer = renderer;
        shadowMaterial = shadowRenderer.material;
        frameSteps.Clear();
        frameSteps.Add(AlignOnce);
        frameSteps.Add(Follow);
    }

    void Start()
    {
        stateChanged = OnShadowStateChanged;
        RTShadows.AddStateChanged(stateChanged);
        OnShadowStateChanged(RTShadows.CurrentState);
        shadowMaterial.SetColor(ColorProperty, shadowColor);
        Character owner = GetFighter();
        partA = owner.GetBodyTransform(2);
        partB = owner.GetBodyTransform(3);
        centrePart = owner.GetBodyTransform(7);
        heightPart = owner.GetBodyTransform(6);
    }

    void OnDestroy()
    {
        if (stateChanged != null)
            RTShadows.RemoveStateChanged(stateChanged);
    }

    void Update()
    {
        // A step may take itself off the list.
        for (int i = 0; i < frameSteps.Count; )
        {
            Action step = frameSteps[i];
            step();
            if (i < frameSteps.Count && frameSteps[i] == step)
                ++i;
        }
    }

    // Hidden where the fighter stands on no ground, as on a menu's stage seen from the front, where the flat
    // shadow lies edge-on to the camera and would draw nothing.
    public bool Hidden
    {
        get { return hidden; }
        set
        {
            hidden = value;
            UpdateShown();
        }
    }

    public void OnShadowStateChanged(RTShadows.State state)
    {
        realTimeShadows = state == RTShadows.State.Ready;
        UpdateShown();
    }

    void UpdateShown()
    {
        if (shadowRenderer != null)
            shadowRenderer.enabled = !realTimeShadows && !faded && !hidden;
    }

    void AlignOnce()
    {
        Vector3 euler = parentTransform.localRotation.eulerAngles;
        ownTransform.localRotation = Quaternion.Euler(euler.x, -euler.y, euler.z);
        frameSteps.Remove(AlignOnce);
    }

    void Follow()
    {
        Vector3 centre = GetFighter().GetBodyTransform(7).position;
        Vector3 own = ownTransform.position;
        ownTransform.position = new Vector3(centre.x, own.y, centre.z);
        float height = 2.0f - (heightPart.position.y - ownTransform.position.y) * 0.5f;
        shadowMaterial.SetFloat(HeightProperty, height);
        // The shader's strength is clamp(height - 1, 0, 1).
        faded = height <= 1.0f;
        UpdateShown();
        Vector3 c = centrePart.position;
        Vector3 a = partA.position;
        Vector3 b = partB.position;
        shadowMaterial.SetVector(SpreadProperty,
            new Vector4(a.x - c.x, a.z - c.z, b.x - c.x, b.z - c.z) * spreadScale);
        Vector3 h = heightPart.position;
        shadowMaterial.SetVector(ReachProperty, new Vector4(h.x - c.x, h.z - c.z, 0.0f, 0.0f));
    }
}
