using NerraEngine;

// A layout scroll view of 40 rows in the top left 300 x 300, beside a layout window with one row, all in the
// built-in skin. Logs its first repaint and every scroll position it shows; stores "gui-window.png" at its
// fourth update and quits three updates after the view was scrolled past 100 and no finger is down.
public class GuiScrollWindow : MonoBehaviour
{
    private Vector2 scroll;
    private float shown;
    private bool drawn;
    private int updates;
    private int quitAt;

    void Update()
    {
        ++updates;
        if (updates == 4)
            Application.CaptureScreenshot("gui-window.png");
        if (quitAt == 0 && shown > 100 && Input.touchCount == 0)
            quitAt = updates + 3;
        if (quitAt > 0 && updates == quitAt)
            Application.Quit();
    }

    void OnGUI()
    {
        GUILayout.BeginArea(new Rect(0, 0, 300, 300));
        scroll = GUILayout.BeginScrollView(scroll);
        for (int i = 0; i < 40; ++i)
            GUILayout.Label("Row " + i);
        GUILayout.EndScrollView();
        GUILayout.EndArea();
        GUILayout.Window(1, new Rect(320, 20, 300, 200), id => GUILayout.Label("First row"), "Tools");
        if (Event.current.type != EventType.Repaint)
            return;
        if (!drawn)
        {
            drawn = true;
            Debug.Log("GuiScrollWindow: drawn");
        }
        if (scroll.y != shown)
        {
            shown = scroll.y;
            Debug.Log("GuiScrollWindow: scrolled " + scroll.y);
        }
    }
}
