using System;

// Marks a configurable value with an optional integer or float range; the two values it carries are only
// stored and handed back. A range is present when either bound differs from its type's extreme.
[AttributeUsage(AttributeTargets.Field | AttributeTargets.Property, AllowMultiple = false)]
public class ConfigValueAttribute : Attribute
{
    readonly string firstValue;
    readonly object secondValue;
    int intMin;
    int intMax;
    float floatMin;
    float floatMax;

    public ConfigValueAttribute(string first)
    {
        ClearBounds();
        firstValue = first;
    }

    public ConfigValueAttribute(object second)
    {
        ClearBounds();
        secondValue = second;
    }

    public ConfigValueAttribute(string first, object second)
    {
        ClearBounds();
        firstValue = first;
        secondValue = second;
    }

    // The integer bounds are also the float bounds.
    public ConfigValueAttribute(string first, int intMin, int intMax)
    {
        ClearBounds();
        firstValue = first;
        SetIntRange(intMin, intMax);
    }

    public ConfigValueAttribute(string first, float floatMin, float floatMax)
    {
        ClearBounds();
        firstValue = first;
        this.floatMin = floatMin;
        this.floatMax = floatMax;
    }

    public ConfigValueAttribute(string first, int intMin, int intMax, object second)
    {
        ClearBounds();
        firstValue = first;
        secondValue = second;
        SetIntRange(intMin, intMax);
    }

    public ConfigValueAttribute(string first, float floatMin, float floatMax, object second)
    {
        ClearBounds();
        firstValue = first;
        secondValue = second;
        this.floatMin = floatMin;
        this.floatMax = floatMax;
    }

    void ClearBounds()
    {
        intMin = int.MinValue;
        intMax = int.MaxValue;
        floatMin = float.MinValue;
        floatMax = float.MaxValue;
    }

    void SetIntRange(int min, int max)
    {
        intMin = min;
        intMax = max;
        floatMin = min;
        floatMax = max;
    }

    public string GetFirstValue() { return firstValue; }
    public object GetSecondValue() { return secondValue; }
    public bool HasIntRange() { return intMin != int.MinValue || intMax != int.MaxValue; }
    public int GetIntMin() { return intMin; }
    public int GetIntMax() { return intMax; }
    public bool HasFloatRange() { return floatMin != float.MinValue || floatMax != float.MaxValue; }
    public float GetFloatMin() { return floatMin; }
    public float GetFloatMax() { return floatMax; }
}
