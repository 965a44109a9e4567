using NerraEngine;

// Draws a label and a button with the built-in skin, stores a screenshot in its fourth Update and quits in its
// sixth; a press of the button logs and changes the label.
public class OnGuiHello : MonoBehaviour
{
    private int updates;
    private bool repainted;
    private string label = "Hello";

    void Update()
    {
        ++updates;
        if (updates == 4)
            Application.CaptureScreenshot("gui.png");
        if (updates == 6)
            Application.Quit();
    }

    void OnGUI()
    {
        if (Event.current.type == EventType.Repaint && !repainted)
        {
            repainted = true;
            Debug.Log("OnGuiHello: first repaint with skin " + GUI.skin.name);
        }
        GUI.Label(new Rect(10, 10, 200, 30), label);
        if (GUI.Button(new Rect(10, 50, 120, 40), "Press"))
        {
            Debug.Log("OnGuiHello: pressed");
            label = "Pressed";
        }
    }
}
