using System;
using NerraEngine;

// Draws a label and a button with the built-in skin and waits for a press: the press logs, changes the label,
// and three updates later the script stores "gui-click.png" and quits. With NERRA_TEST_GUI_LABEL set it starts
// with that label and does the same without a press, for a reference picture.
public class OnGuiClick : MonoBehaviour
{
    private int updates;
    private int shootAt = -1;
    private bool drawn;
    private string label = "Hello";

    void Awake()
    {
        string preset = Environment.GetEnvironmentVariable("NERRA_TEST_GUI_LABEL");
        if (!string.IsNullOrEmpty(preset))
        {
            label = preset;
            shootAt = 4;
        }
    }

    void Update()
    {
        ++updates;
        if (updates == shootAt)
            Application.CaptureScreenshot("gui-click.png");
        if (shootAt > 0 && updates == shootAt + 2)
            Application.Quit();
    }

    void OnGUI()
    {
        GUI.Label(new Rect(10, 10, 200, 30), label);
        if (GUI.Button(new Rect(10, 50, 120, 40), "Press"))
        {
            Debug.Log("OnGuiClick: pressed");
            label = "Pressed";
            shootAt = updates + 3;
        }
        if (Event.current.type == EventType.Repaint && !drawn)
        {
            drawn = true;
            Debug.Log("OnGuiClick: drawn");
        }
    }
}
