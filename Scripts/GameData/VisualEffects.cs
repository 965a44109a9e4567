using System;
using System.Collections;
using NerraEngine;

// Particles sprinkled over a gear item of a fighter, a few bursts when the item is newly shown: each burst
// takes the item's skinned mesh as it is deformed now and emits one particle per chosen vertex, outwards along
// one of ten random directions. The points are worked out on a pool thread from copies; the emission comes
// back to the main thread. One mesh per sparkle is baked into again for every burst.
public class GearSparkle : MonoBehaviour
{
    public const int DirectionCount = 10;

    public GearItemVisual Target;
    public Vector3[] Directions;
    public ParticleSystem ParticleSystem;
    public GameObject Owner;
    public int Bursts = 3;
    public float BurstInterval = 0.2f;
    public float VertexFraction = 1.0f;
    Mesh bakedMesh;

    void Awake()
    {
        Owner = gameObject;
        ParticleSystem = particleSystem;
        if (ParticleSystem == null)
        {
            ParticleSystem[] below = GetComponentsInChildren<ParticleSystem>(true);
            ParticleSystem = below.Length > 0 ? below[0] : null;
        }
        Directions = new Vector3[DirectionCount];
        for (int i = 0; i < DirectionCount; ++i)
        {
            int a = NerraEngine.Random.Range(-10000, 10000);
            int b = NerraEngine.Random.Range(0, 10000);
            int c = NerraEngine.Random.Range(-10000, 10000);
            Directions[i] = new Vector3(a / 10000.0f, b / 10000.0f, c / 10000.0f);
        }
    }

    void OnDestroy()
    {
        if (bakedMesh != null)
            Destroy(bakedMesh);
    }

    // The mesh the bursts bake into; made by the first burst.
    public Mesh BakedMesh
    {
        get { return bakedMesh; }
    }

    public void Play(GearItemVisual target)
    {
        if (!Owner.activeInHierarchy)
            return;
        Target = target;
        StartCoroutine(BurstRoutine(Bursts));
        if (ParticleSystem != null && !ParticleSystem.isPlaying)
            ParticleSystem.Play();
    }

    public void Stop()
    {
        Target = null;
        if (ParticleSystem == null)
            return;
        ParticleSystem.Clear();
        ParticleSystem.Stop();
    }

    public void StopAll()
    {
        StopAllCoroutines();
    }

    IEnumerator BurstRoutine(int bursts)
    {
        float accumulated = BurstInterval;
        int remaining = bursts;
        while (remaining > 0 && Target != null && Target.ItemObject != null && Target.ItemObject.activeSelf)
        {
            if (accumulated >= BurstInterval)
            {
                accumulated -= BurstInterval;
                PrepareBurst(remaining, bursts);
                --remaining;
            }
            accumulated += GameSpeedManager.DeltaTime;
            yield return null;
        }
        Target = null;
    }

    // A skinned item is baked as it is deformed now; a rigid item's own mesh is its shape already (its vertices
    // unscaled). An item with neither, or a sparkle without particles, emits nothing; the burst still counts.
    void PrepareBurst(int remaining, int bursts)
    {
        if (ParticleSystem == null)
            return;
        Transform itemTransform = Target.ItemTransform;
        Vector3[] vertices;
        Vector3 scale;
        SkinnedMeshRenderer skinned = Target.ItemRenderer as SkinnedMeshRenderer;
        if (skinned != null)
        {
            if (bakedMesh == null)
                bakedMesh = new Mesh();
            skinned.BakeMesh(bakedMesh);
            vertices = bakedMesh.vertices;
            scale = itemTransform.lossyScale;
        }
        else
        {
            MeshFilter filter = Target.ItemObject.GetComponent<MeshFilter>();
            if (filter == null)
                return;
            vertices = filter.mesh.vertices;
            scale = Vector3.one;
        }
        BurstPoints points = new BurstPoints();
        points.system = ParticleSystem;
        points.vertices = vertices;
        points.scale = scale;
        points.toWorld = itemTransform.localToWorldMatrix;
        points.directions = (Vector3[])Directions.Clone();
        points.count = (int)(points.vertices.Length * VertexFraction);
        points.startSpeed = ParticleSystem.startSpeed;
        points.startLifetime = ParticleSystem.startLifetime;
        points.startSize = ParticleSystem.startSize;
        points.remaining = remaining;
        points.bursts = bursts;
        ThreadPooling.RunInBackground(points.Build);
    }

    // One burst's copied inputs; Build runs on a pool thread and touches no engine object.
    public class BurstPoints
    {
        public ParticleSystem system;
        public Vector3[] vertices;
        public Vector3 scale;
        public Matrix4x4 toWorld;
        public Vector3[] directions;
        public int count;
        public float startSpeed;
        public float startLifetime;
        public float startSize;
        public int remaining;
        public int bursts;

        public void Build()
        {
            int n = Math.Max(count, 0);
            AfterimageEmission emission = new AfterimageEmission(this, new Vector3[n], new Vector3[n]);
            System.Random random = new System.Random();
            float step = (float)vertices.Length / (n + 1);
            float index = step * remaining / bursts;
            for (int i = 0; i < n; ++i)
            {
                Vector3 vertex = vertices[Math.Min((int)index, vertices.Length - 1)];
                Vector3 unscaled = new Vector3(vertex.x / scale.x, vertex.y / scale.y, vertex.z / scale.z);
                emission.positions[i] = toWorld.MultiplyPointAffine(unscaled);
                emission.velocities[i] = directions[random.Next(0, DirectionCount)] * startSpeed;
                index += step;
            }
            ThreadPooling.QueueOnMainThread(emission.Emit, 0.0f, true);
        }
    }

    // The emission of one burst's points, on the main thread; a system stopped meanwhile skips its points.
    public class AfterimageEmission
    {
        public readonly Vector3[] positions;
        public readonly Vector3[] velocities;
        readonly BurstPoints routine;

        public AfterimageEmission(BurstPoints routine, Vector3[] positions, Vector3[] velocities)
        {
            this.routine = routine;
            this.positions = positions;
            this.velocities = velocities;
        }

        public void Emit()
        {
            Color32 white = new Color32(255, 255, 255, 255);
            for (int i = 0; i < positions.Length; ++i)
            {
                if (routine.system != null && !routine.system.isStopped)
                    routine.system.Emit(positions[i], velocities[i], routine.startSize, routine.startLifetime, white);
            }
        }
    }
}

// Makes its UI widget swell to half as big again and back, from the size it had at start-up.
public class PulsingWidget : MonoBehaviour
{
    public const float Rate = 4.311337f;

    public UIWidget Widget;
    public int BaseWidth;
    public int BaseHeight;
    public float Speed = 0.5f;

    void Awake()
    {
        Widget = GetComponent<UIWidget>();
        BaseWidth = Widget.width;
        BaseHeight = Widget.height;
    }

    void Update()
    {
        Pulse(Time.time);
    }

    // Between 1 and 1.5.
    public float FactorAt(float t)
    {
        return 1.0f + ((float)Math.Sin(t * Speed * Rate) * 0.5f + 0.5f) * 0.5f;
    }

    public void Pulse(float t)
    {
        float factor = FactorAt(t);
        Widget.SetHeight((int)(factor * BaseHeight));
        Widget.SetWidth((int)(factor * BaseWidth));
    }
}

// The curve that a tagged-material animator plays on every tagged object, and its time span.
[Serializable]
public class MaterialCurve
{
    public AnimationCurve Curve;
    public float Scale;
    public float StartTime;
    public float EndTime;
    public float Duration;

    public float GetStartTime() { return StartTime; }
    public float GetEndTime() { return EndTime; }
    public float GetDuration() { return Duration; }

    // A scale that is not positive becomes 0; the span comes from the first and last keys of a curve of two
    // keys or more, and must be longer than 0.
    public bool Validate()
    {
        if (!(Scale > 0.0f))
            Scale = 0.0f;
        if (Curve == null || Curve.length <= 1)
            return false;
        Keyframe[] keys = Curve.keys;
        StartTime = keys[0].time;
        EndTime = keys[keys.Length - 1].time;
        Duration = EndTime - StartTime;
        return Duration > 0.0f;
    }
}

// One object a tagged-material animator drives: its renderer's own material, at its place on the curve.
public class MaterialCurveTarget
{
    // Set once to half the renderer's height, downwards; then the curve's value, scaled, every frame.
    public const string BaseProperty = "_CurveBase";
    public const string ValueProperty = "_CurveValue";

    public MaterialCurve Settings;
    public Material Material;
    public Renderer Renderer;
    public float Time;

    public MaterialCurveTarget(MaterialCurve settings, Component component, float phase)
    {
        if (phase < 0.0f)
            phase = 0.0f;
        Settings = settings;
        if (component != null && component.renderer != null)
        {
            Renderer = component.renderer;
            if (Renderer.sharedMaterial != null)
                Material = Renderer.material;
        }
        Time = settings.GetStartTime() + phase % 1.0f * settings.GetDuration();
        if (Material != null)
            Material.SetFloat(BaseProperty, Renderer.bounds.size.y * -0.5f);
    }

    // At most one duration is taken off per call.
    public void Advance(float delta)
    {
        Time += delta;
        if (Time > Settings.GetEndTime())
            Time -= Settings.GetDuration();
        if (Renderer != null && Renderer.isVisible && Material != null)
            Material.SetFloat(ValueProperty, Settings.Curve.Evaluate(Time) * Settings.Scale);
    }
}

// Plays one curve on a float of the materials of every object tagged AnimatedTag, each object shifted by its
// share of the curve's span; it runs on game time.
public class TaggedMaterialAnimator : MonoBehaviour
{
    public const string AnimatedTag = "CurveAnimated";
    public const string DisabledWarning = "TaggedMaterialAnimator: no tagged objects or no valid curve; disabled";

    public NerraEngine.Object Reference;
    public MaterialCurve Settings;
    public MaterialCurveTarget[] Targets;

    void Start()
    {
        GameObject[] tagged = GameObject.FindGameObjectsWithTag(AnimatedTag);
        if (tagged != null && tagged.Length > 0 && Settings != null && Settings.Validate())
        {
            Targets = new MaterialCurveTarget[tagged.Length];
            for (int i = 0; i < tagged.Length; ++i)
                Targets[i] = new MaterialCurveTarget(Settings, tagged[i].transform, (float)i / tagged.Length);
            return;
        }
        enabled = false;
        Debug.LogWarning(DisabledWarning);
    }

    void Update()
    {
        if (Targets == null)
            return;
        float delta = GameSpeedManager.DeltaTime;
        for (int i = 0; i < Targets.Length; ++i)
            Targets[i].Advance(delta);
    }
}

// A marker that scenes place; it has no state and does nothing.
public class SceneMarker : MonoBehaviour
{
}
