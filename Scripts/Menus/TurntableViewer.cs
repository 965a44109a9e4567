using NerraEngine;

// Turns a model about its own up axis while the fire button is held and the mouse moves sideways, feeds the
// light's position to a material every frame, and in a debug build draws a button that quits.
public class TurntableViewer : MonoBehaviour
{
    public const string DragButton = "Fire1";
    public const string LightProperty = "_LightPosition";
    public const string QuitCaption = "Quit";

    public Transform target;
    public Transform lightSource;
    public Component shadedObject;
    public bool dragging = false;
    public Vector3 lastMousePosition;
    public float dragSpeed = 0.5f;

    void Update()
    {
        if (lightSource != null && shadedObject != null)
        {
            Vector3 light = lightSource.position;
            shadedObject.renderer.material.SetVector(LightProperty, new Vector4(light.x, light.y, light.z, 1.0f));
        }
        if (Input.GetButtonDown(DragButton))
        {
            dragging = true;
            lastMousePosition = Input.mousePosition;
        }
        if (Input.GetButtonUp(DragButton))
            dragging = false;
        if (!dragging)
            return;
        Vector3 mouse = Input.mousePosition;
        // A stopped clock turns nothing (the division would give no number).
        if (Time.timeScale != 0)
        {
            float angle = (lastMousePosition.x - mouse.x) * Time.deltaTime / Time.timeScale * dragSpeed;
            target.Rotate(Vector3.up, angle);
        }
        lastMousePosition = mouse;
    }

    void OnGUI()
    {
        if (Debug.isDebugBuild && GUI.Button(new Rect(10, 10, 100, 50), QuitCaption))
            Application.Quit();
    }
}
