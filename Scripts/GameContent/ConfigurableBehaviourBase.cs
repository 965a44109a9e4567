using NerraEngine;

// A behaviour base with five values that scenes and subclasses set; it reads none of them.
public class ConfigurableBehaviourBase : MonoBehaviour
{
    public Object referenceValue;
    public int intValue;
    public Vector3 firstVector;
    public Vector3 secondVector;
    public Color colourValue;

    public ConfigurableBehaviourBase()
    {
        intValue = 300;
        firstVector = new Vector3(0.0f, 0.0f, 0.0f);
        secondVector = new Vector3(1.0f, 1.0f, 1.0f);
        colourValue = new Color(0.0f, 0.0f, 0.0f, 1.0f);
    }
}
