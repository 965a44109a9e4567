using NerraEngine;

// Logs the input notifications its object receives, with the scheme of the event, so that a run shows the
// input camera's path from the device to the object.
public class SampleUIDemoButton : MonoBehaviour
{
    void Log(string what)
    {
        Debug.Log("SampleUIDemo: " + name + " " + what + " " + UICamera.currentScheme);
    }

    void NotifyPress(bool pressed)
    {
        Log("press " + pressed);
    }

    void NotifyClick()
    {
        Log("click");
    }

    void NotifySelect(bool selected)
    {
        Log("select " + selected);
    }
}
