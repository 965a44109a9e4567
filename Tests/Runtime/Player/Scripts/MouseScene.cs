using NerraEngine;

// Logs the seven mouse messages its object receives, with the object's name.
public class MouseMessageLogger : MonoBehaviour
{
    void Note(string message)
    {
        Debug.Log("Mouse: " + gameObject.name + " " + message);
        if (gameObject.name == "Flat" && message == "OnMouseUp")
            MouseScene.quitSoon = true;
    }

    void OnMouseDown() { Note("OnMouseDown"); }
    void OnMouseUpAsButton() { Note("OnMouseUpAsButton"); }
    void OnMouseUp() { Note("OnMouseUp"); }
    void OnMouseDrag() { Note("OnMouseDrag"); }
    void OnMouseOver() { Note("OnMouseOver"); }
    void OnMouseExit() { Note("OnMouseExit"); }
    void OnMouseEnter() { Note("OnMouseEnter"); }
}

// Puts three objects in front of the level's camera, each with a logger: a cube with a box collider, a cube
// on layer 2 (which casts ignore) and a flat 2D box; logs where each lies in the window (origin top left) and
// quits three updates after the flat box's mouse-up.
public class MouseScene : MonoBehaviour
{
    public static bool quitSoon;
    private int updates;
    private int quitAt = -1;

    GameObject Place(string name, Camera camera, float x, float y)
    {
        GameObject placed = new GameObject(name);
        placed.transform.position = camera.ViewportToWorldPoint(new Vector3(x, y, 6));
        placed.transform.rotation = camera.transform.rotation;
        placed.AddComponent<MouseMessageLogger>();
        Vector3 screen = camera.WorldToScreenPoint(placed.transform.position);
        Debug.Log("MouseScene: " + name + " at " + (int)screen.x + " " + (int)(Screen.height - screen.y));
        return placed;
    }

    void Start()
    {
        Camera[] cameras = new Camera[Camera.allCamerasCount];
        Camera.GetAllCameras(cameras);
        Camera camera = cameras[cameras.Length - 1];
        Place("Cube", camera, 0.25f, 0.6f).AddComponent<BoxCollider>();
        GameObject ignored = Place("Ignored", camera, 0.75f, 0.6f);
        ignored.AddComponent<BoxCollider>();
        ignored.layer = 2;
        Place("Flat", camera, 0.5f, 0.35f).AddComponent<BoxCollider2D>();
        Debug.Log("MouseScene: ready");
    }

    void Update()
    {
        ++updates;
        if (quitSoon && quitAt < 0)
            quitAt = updates + 3;
        if (updates == quitAt)
            Application.Quit();
    }
}
