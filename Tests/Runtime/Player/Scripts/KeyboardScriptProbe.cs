using NerraEngine;

// Opens a one-line keyboard on its first frame and logs, once each, the text it ends with and whether it was
// done ("KeyboardScriptProbe: frame F done 'TEXT'").
public class KeyboardScriptProbe : MonoBehaviour
{
    TouchScreenKeyboard keyboard;
    bool reported;

    void Start()
    {
        keyboard = TouchScreenKeyboard.Open("", KeyboardType.Default, false, false, false);
        Debug.Log("KeyboardScriptProbe: opened");
    }

    void Update()
    {
        if (keyboard == null || reported || !keyboard.done)
            return;
        reported = true;
        Debug.Log("KeyboardScriptProbe: frame " + Time.frameCount + " done '" + keyboard.text + "'" +
            (keyboard.wasCanceled ? " cancelled" : ""));
    }
}
