using System;
using NerraEngine;

// A stretchable effect strip: sized by two factors of its initial size, it grows from its minimum-x,
// minimum-y corner (for a strip whose pivot is its centre), and the particle systems under it emit in
// proportion to its overall scale so that their density stays the same. The systems are gathered once at
// start; systems added later are not scaled.
public class ParticleStripScaler : MonoBehaviour
{
    [NonSerialized] public float[] baseEmission;
    [NonSerialized] public ParticleSystem[] systems;
    [NonSerialized] public float scaleMagnitude;
    [NonSerialized] public Vector3 initialScale;
    [NonSerialized] public Vector3 initialPosition;

    bool ready;

    // A SetScale before Start measures the strip first.
    void Start()
    {
        if (!ready)
            Measure();
    }

    void Measure()
    {
        ready = true;
        Transform own = transform;
        initialScale = own.localScale;
        initialPosition = own.localPosition;
        systems = GetComponentsInChildren<ParticleSystem>();
        baseEmission = new float[systems.Length];
        float length = initialScale.magnitude;
        // A strip of no size has nothing to keep the density of.
        for (int i = 0; i < systems.Length; ++i)
            baseEmission[i] = length > 0.0f ? systems[i].emissionRate / length : 0.0f;
    }

    public void SetScale(float x, float y)
    {
        if (!ready)
            Measure();
        Transform own = transform;
        own.localScale = new Vector3(x * initialScale.x, y * initialScale.y, initialScale.z);
        own.localPosition = initialPosition - new Vector3((initialScale.x - initialScale.x * x) * 0.5f,
            (initialScale.y - initialScale.y * y) * 0.5f, 0.0f);
    }

    void Update()
    {
        if (systems == null)
            return;
        scaleMagnitude = transform.localScale.magnitude;
        for (int i = 0; i < systems.Length; ++i)
        {
            if (systems[i] != null)
                systems[i].emissionRate = baseEmission[i] * scaleMagnitude;
        }
    }
}
