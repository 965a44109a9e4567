using System.Globalization;
using NerraEngine;

// Logs, per frame, the touches the player's input shows ("InputScriptProbe: frame F touch ID PHASE X Y TAPS"),
// Escape going down and up, and the mouse button the touches emulate. Paints the top left 100 x 100 points
// red until a touch has ended, then green.
public class InputScriptProbe : MonoBehaviour
{
    Texture2D red;
    Texture2D green;
    bool touched;

    static Texture2D Solid(Color color)
    {
        Texture2D texture = new Texture2D(1, 1);
        texture.SetPixel(0, 0, color);
        texture.Apply();
        return texture;
    }

    void Start()
    {
        red = Solid(new Color(1, 0, 0, 1));
        green = Solid(new Color(0, 1, 0, 1));
    }

    void Update()
    {
        int frame = Time.frameCount;
        for (int i = 0; i < Input.touchCount; ++i)
        {
            Touch touch = Input.GetTouch(i);
            Debug.Log(string.Format(CultureInfo.InvariantCulture, "InputScriptProbe: frame {0} touch {1} {2} {3:F1} {4:F1} {5}",
                frame, touch.touchId, touch.phase, touch.position.x, touch.position.y, touch.tapCount));
            if (touch.phase == TouchPhase.Ended)
                touched = true;
        }
        if (Input.GetKeyDown(KeyCode.Escape))
            Debug.Log("InputScriptProbe: frame " + frame + " escape down");
        if (Input.GetKeyUp(KeyCode.Escape))
            Debug.Log("InputScriptProbe: frame " + frame + " escape up");
        if (Input.GetMouseButtonDown(0))
            Debug.Log("InputScriptProbe: frame " + frame + " mouse down");
    }

    void OnGUI()
    {
        if (Event.current.type == EventType.Repaint && red != null)
            GUI.DrawTexture(new Rect(0, 0, 100, 100), touched ? green : red);
    }
}
