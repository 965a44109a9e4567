using System;
using NerraEngine;

// A designer's curve with the range of its key values, worked out at start.
[Serializable]
public class RangedCurve
{
    public AnimationCurve curve;
    public float minValue;
    public float maxValue;
    public float lowerLimit;
    public float upperLimit;

    // Needs two keys; with fewer the range is left as it is.
    public void ComputeRange()
    {
        Keyframe[] keys = curve == null ? null : curve.keys;
        if (keys == null || keys.Length < 2)
        {
            Debug.LogWarning("CurveRangeSet: a curve needs at least two keys to have a range; its range is left unchanged.");
            return;
        }
        minValue = maxValue = keys[0].value;
        for (int i = 1; i < keys.Length; ++i)
        {
            float value = keys[i].value;
            if (value < minValue)
                minValue = value;
            else if (value > maxValue)
                maxValue = value;
        }
    }
}

public class CurveRangeSet : MonoBehaviour
{
    public RangedCurve[] curves;

    void Start()
    {
        if (curves == null)
            return;
        foreach (RangedCurve entry in curves)
            if (entry != null)
                entry.ComputeRange();
    }
}
