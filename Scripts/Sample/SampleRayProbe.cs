using NerraEngine;

// A check run of the scene's ray casts: casts through the middle of the sample camera's view in the first
// Update, logs the collider hit and how far along the ray it lies, then the player quits.
public class SampleRayProbe : MonoBehaviour
{
    void Update()
    {
        GameObject eye = GameObject.Find("Camera");
        Camera view = eye != null ? eye.GetComponent<Camera>() : null;
        if (view == null)
        {
            Debug.Log("SampleRayProbe: no camera");
            Application.Quit();
            return;
        }
        Ray ray = view.ScreenPointToRay(new Vector3(Screen.width * 0.5f, Screen.height * 0.5f, 0));
        RaycastHit hit;
        if (Physics.Raycast(ray, out hit, 100.0f))
            Debug.Log(string.Format("SampleRayProbe: hit {0} at {1:F4}", hit.collider.gameObject.name,
                                    Vector3.Distance(ray.origin, hit.point)));
        else
            Debug.Log("SampleRayProbe: nothing hit");
        Application.Quit();
    }
}
