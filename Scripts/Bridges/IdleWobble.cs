using System;
using NerraEngine;

// One object of an idle wobble: the running phases of its three oscillations and the pose they move it
// around, taken at start.
[Serializable]
public class WobbleItem
{
    public float[] phases = new float[3];
    public Transform target;
    public Vector3 baseScale;
    public Vector3 basePosition;
    public float scaleAmplitude = 0.1f;
    public float scaleFrequency = 0.1f;
    public float verticalAmplitude = 0.1f;
    public float verticalFrequency = 0.1f;
    public float horizontalAmplitude = 0.1f;
    public float horizontalFrequency = 0.1f;
}

// Makes its objects pulse (wider while flatter in depth) and drift sideways and up and down, at the game
// speed: they freeze where they are while the game stands still.
public class IdleWobble : MonoBehaviour
{
    static readonly Vector3 ScaleAxes = new Vector3(1.0f, 0.0f, -1.0f);

    public WobbleItem[] items;

    void Start()
    {
        if (items == null)
            return;
        foreach (WobbleItem item in items)
        {
            if (item == null)
                continue;
            if (item.phases == null || item.phases.Length < 3)
                item.phases = new float[3];
            for (int i = 0; i < 3; ++i)
                item.phases[i] = NerraEngine.Random.Range(0.0f, 7.0f);
            if (item.target != null)
            {
                item.baseScale = item.target.localScale;
                item.basePosition = item.target.localPosition;
            }
        }
    }

    void Update()
    {
        if (items == null)
            return;
        float step = GameSpeedManager.DeltaTime;
        foreach (WobbleItem item in items)
        {
            if (item == null || item.phases == null || item.phases.Length < 3)
                continue;
            float[] phases = item.phases;
            for (int i = 0; i < 3; ++i)
                phases[i] += step;
            if (item.target == null)
                continue;
            item.target.localScale = item.baseScale
                + ScaleAxes * ((float)Math.Sin(phases[0] * item.scaleFrequency) * item.scaleAmplitude);
            item.target.localPosition = item.basePosition
                + Vector3.right * ((float)Math.Sin(phases[1] * item.horizontalFrequency) * item.horizontalAmplitude)
                + Vector3.up * ((float)Math.Sin(phases[2] * item.verticalFrequency) * item.verticalAmplitude);
        }
    }
}
