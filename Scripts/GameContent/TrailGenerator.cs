using System;
using NerraEngine;

// A fading ribbon behind the object it sits on: the emitter's world position is sampled at a fixed interval
// into a ring of segments, and each frame one world-space mesh on an object of its own is rebuilt from them,
// three vertices a segment across the motion, width and colour by age. Emission fades in and out when it
// starts or stops and pauses while the emitter stands still. The arrays are made at reset and reused.
// Main thread only.
public class TrailGenerator : MonoBehaviour
{
    public const string ObjectSuffix = " trail";

    public struct Segment
    {
        public Vector3 position;
        public Vector3 normal;
        public float time;
    }

    public Color[] colors;
    public Material material;
    public float startWidth;
    public float endWidth;
    public float lifeTime;
    public int maxSegments;
    public float minVelocity;
    public float fadeTime;
    public bool emit;

    bool stationary;
    float stateChangeTime;
    Segment[] segments;
    int firstIndex;
    int lastIndex;
    int allocatedSegments;
    float appliedLifeTime;
    float segmentInterval;
    float lastSegmentTime;
    Vector3 lastPosition;
    Vector3 lastNormal;
    Vector3[] vertices;
    Vector2[] uvs;
    Color[] meshColors;
    int[] triangles;
    GameObject trailObject;
    Mesh mesh;
    MeshRenderer meshRenderer;
    Material appliedMaterial;

    public TrailGenerator()
    {
        colors = new Color[0];
        startWidth = 0.05f;
        endWidth = 0.0f;
        lifeTime = 0.3f;
        maxSegments = 40;
        minVelocity = 0.1f;
        fadeTime = 2.0f;
        emit = true;
        stationary = true;
    }

    public bool Emit
    {
        get { return emit; }
        set
        {
            if (value == emit)
                return;
            bool before = IsEmitting;
            emit = value;
            if (IsEmitting != before)
                stateChangeTime = Time.time;
        }
    }

    public bool Stationary
    {
        get { return stationary; }
        set
        {
            if (value == stationary)
                return;
            bool before = IsEmitting;
            stationary = value;
            if (IsEmitting != before)
                stateChangeTime = Time.time;
        }
    }

    public bool IsEmitting
    {
        get { return emit && !stationary; }
    }

    public GameObject TrailObject { get { return trailObject; } }
    public Mesh TrailMesh { get { return mesh; } }
    public Vector3[] Vertices { get { return vertices; } }
    public Vector2[] Uvs { get { return uvs; } }
    public Color[] MeshColors { get { return meshColors; } }
    public int[] Triangles { get { return triangles; } }
    public Segment[] Segments { get { return segments; } }
    public int FirstIndex { get { return firstIndex; } }
    public int LastIndex { get { return lastIndex; } }

    public int NextIndex(int i)
    {
        return i + 1 >= segments.Length ? 0 : i + 1;
    }

    public int PreviousIndex(int i)
    {
        return i - 1 < 0 ? segments.Length - 1 : i - 1;
    }

    public int SegmentCount()
    {
        if (firstIndex < 0)
            return 0;
        if (lastIndex >= firstIndex)
            return lastIndex - firstIndex + 1;
        return segments.Length - (firstIndex - lastIndex) + 1;
    }

    public Color EvaluateColor(float t)
    {
        if (colors == null || colors.Length == 0)
            return new Color(1.0f, 1.0f, 1.0f, 1.0f - t);
        if (colors.Length == 1 || t <= 0.0f)
            return colors[0];
        if (t >= 1.0f)
            return colors[colors.Length - 1];
        float f = t * (colors.Length - 1);
        int i = (int)Math.Floor(f);
        return Color.Lerp(colors[i], colors[i + 1], f - i);
    }

    // A standing emitter keeps the last side direction.
    public Vector3 ComputeNormal(Vector3 direction)
    {
        if (direction != Vector3.zero)
        {
            Vector3 up = transform.rotation * Vector3.up;
            lastNormal = Vector3.Cross(direction, up).normalized;
        }
        return lastNormal;
    }

    public Segment MakeSegment(Vector3 direction)
    {
        Segment segment;
        segment.position = transform.position;
        segment.normal = ComputeNormal(direction);
        segment.time = Time.time;
        return segment;
    }

    void Start()
    {
        CreateTrailObject();
        if (trailObject != null)
            ResetTrail();
    }

    void Update()
    {
        if (trailObject != null)
            UpdateTrail();
    }

    void OnDestroy()
    {
        if (trailObject != null)
            Destroy(trailObject);
    }

    // A bad setting leaves the component inert: no object, nothing allocated, no per-frame work.
    public void CreateTrailObject()
    {
        if (maxSegments <= 1)
        {
            Debug.LogError("TrailGenerator: maxSegments must be 2 or more");
            return;
        }
        if (material == null)
        {
            Debug.LogError("TrailGenerator: no material for the trail");
            return;
        }
        trailObject = new GameObject(name + ObjectSuffix);
        trailObject.layer = gameObject.layer;
        mesh = new Mesh();
        trailObject.AddComponent<MeshFilter>().mesh = mesh;
        meshRenderer = trailObject.AddComponent<MeshRenderer>();
        appliedMaterial = material;
        meshRenderer.material = material;
    }

    public void ResetTrail()
    {
        lastPosition = transform.position;
        firstIndex = -1;
        lastIndex = 0;
        allocatedSegments = maxSegments;
        appliedLifeTime = lifeTime;
        segmentInterval = appliedLifeTime / allocatedSegments;
        segments = new Segment[allocatedSegments];
        int n = 3 * allocatedSegments + 2;
        vertices = new Vector3[n];
        meshColors = new Color[n];
        uvs = new Vector2[n];
        uvs[0] = new Vector2(0.0f, 0.0f);
        uvs[1] = new Vector2(1.0f, 0.0f);
        for (int i = 2; i < n; i += 3)
        {
            uvs[i] = new Vector2(0.0f, 0.0f);
            uvs[i + 1] = new Vector2(0.5f, 0.0f);
            uvs[i + 2] = new Vector2(1.0f, 0.0f);
        }
        if (mesh != null)
            mesh.Clear();
    }

    public void ClearTrail()
    {
        TeleportTo(transform.position);
    }

    // The ribbon restarts at the new place, without a streak from the old one.
    public void TeleportTo(Vector3 position)
    {
        lastPosition = position;
        transform.position = position;
        firstIndex = -1;
        lastIndex = 0;
        if (mesh != null)
            mesh.Clear();
    }

    public void UpdateTrail()
    {
        float now = Time.time;
        Vector3 p = transform.position;
        Vector3 delta = lastPosition - p;
        lastPosition = p;

        // With no time passed the speed is not a number, the test false, and the emitter moving.
        Vector3 velocity = delta / Time.deltaTime;
        Stationary = velocity.magnitudeSquared < minVelocity * minVelocity;

        float fade = 1.0f;
        if (fadeTime > 0.0f)
            fade = Mathf.Clamp((now - stateChangeTime) / fadeTime, 0.0f, 1.0f);
        if (!IsEmitting)
            fade = 1.0f - fade;
        if (fade <= 0.0f)
        {
            if (trailObject.activeSelf)
                trailObject.SetActive(false);
            return;
        }

        // A changed material goes to the trail's own renderer.
        if (material != appliedMaterial)
        {
            appliedMaterial = material;
            meshRenderer.material = material;
        }
        if (allocatedSegments != maxSegments || appliedLifeTime != lifeTime)
            ResetTrail();

        float visibleLifeTime = appliedLifeTime * fade;
        if (firstIndex >= 0)
        {
            // The newest expired segment stays as the tail's end; expiry never empties the ring.
            float cutoff = now - visibleLifeTime;
            while (segments[firstIndex].time < cutoff)
            {
                if (firstIndex == lastIndex)
                    break;
                int next = NextIndex(firstIndex);
                if (!(segments[next].time < cutoff))
                    break;
                firstIndex = next;
            }
        }

        mesh.Clear();
        int count = SegmentCount();
        bool haveHead = false;
        Segment head = default(Segment);
        if (count >= 1)
        {
            trailObject.SetActive(true);
            float hs = startWidth / 2.0f;
            float he = endWidth / 2.0f;
            head = MakeSegment(delta);
            haveHead = true;
            Vector3 off = head.normal * hs;
            vertices[0] = head.position - off;
            vertices[1] = head.position + off;
            Color headColor = EvaluateColor(1.0f - fade);
            meshColors[0] = headColor;
            meshColors[1] = headColor;
            int v = 2;
            int index = lastIndex;
            while (true)
            {
                Segment s = segments[index];
                float t = (now - s.time) / visibleLifeTime;
                Color c = EvaluateColor(t);
                meshColors[v] = c;
                meshColors[v + 1] = c;
                meshColors[v + 2] = c;
                float w = Mathf.Lerp(hs, he, t);
                off = s.normal * w;
                vertices[v] = s.position - off;
                vertices[v + 1] = s.position;
                vertices[v + 2] = s.position + off;
                v += 3;
                if (index == firstIndex)
                    break;
                index = PreviousIndex(index);
            }
            mesh.vertices = vertices;
            mesh.uv = uvs;
            mesh.colors = meshColors;
            int needed = count * 9;
            if (triangles == null || triangles.Length != needed)
            {
                triangles = new int[needed];
                triangles[0] = 2; triangles[1] = 0; triangles[2] = 3;
                triangles[3] = 3; triangles[4] = 0; triangles[5] = 1;
                triangles[6] = 1; triangles[7] = 4; triangles[8] = 3;
                for (int k = 9, b = 2; k < needed; k += 9, b += 3)
                {
                    triangles[k] = b + 3; triangles[k + 1] = b; triangles[k + 2] = b + 4;
                    triangles[k + 3] = b + 4; triangles[k + 4] = b; triangles[k + 5] = b + 2;
                    triangles[k + 6] = b + 2; triangles[k + 7] = b + 5; triangles[k + 8] = b + 4;
                }
            }
            mesh.triangles = triangles;
        }
        else if (trailObject.activeSelf)
        {
            trailObject.SetActive(false);
        }

        // A difference that is not a number is not due.
        if (now - lastSegmentTime >= segmentInterval)
        {
            lastSegmentTime = now;
            if (firstIndex < 0)
            {
                firstIndex = 0;
                lastIndex = 0;
            }
            else
            {
                lastIndex = NextIndex(lastIndex);
                if (lastIndex == firstIndex)
                {
                    Debug.LogWarning("TrailGenerator: the segment ring is full at " + now);
                    firstIndex = NextIndex(firstIndex);
                }
            }
            if (!haveHead)
                head = MakeSegment(delta);
            segments[lastIndex] = head;
        }
    }
}
