using NerraEngine;

// A behaviour base with five values that scenes and subclasses set; it reads none of them. The defaults are
// set before the base constructor runs.
public class ConfigurableBehaviourBase : MonoBehaviour
{
    public Object referenceValue;
    public int intValue = 300;
    public Vector3 firstVector = new Vector3(0.0f, 0.0f, 0.0f);
    public Vector3 secondVector = new Vector3(1.0f, 1.0f, 1.0f);
    public Color colourValue = new Color(0.0f, 0.0f, 0.0f, 1.0f);
}
