using NerraEngine;

// Asks the sample camera's GUI layer what lies under two screen points, draws a texture without one, then
// asks the player to quit.
public class GuiLayerReport : MonoBehaviour
{
    void Update()
    {
        GameObject eye = GameObject.Find("Camera");
        GUILayer layer = eye != null ? eye.GetComponent<GUILayer>() : null;
        if (layer == null)
        {
            Debug.Log("GuiLayerReport: no layer");
        }
        else
        {
            GUIElement centre = layer.HitTest(new Vector3(320, 568, 0));
            GUIElement outside = layer.HitTest(new Vector3(-5, 20, 0));
            Debug.Log("GuiLayerReport: centre " + (centre == null ? "null" : centre.name) + ", outside " +
                      (outside == null ? "null" : outside.name));
        }
        InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
        arguments.screenRect = new Rect(0, 0, 10, 10);
        arguments.sourceRect = new Rect(0, 0, 1, 1);
        Graphics.DrawTexture(ref arguments);
        Application.Quit();
    }
}
