using NerraEngine;

// Turns about its own z axis at 20 degrees a second.
public class LocalZSpinner : MonoBehaviour
{
    void Update()
    {
        transform.Rotate(new Vector3(0, 0, 20 * Time.deltaTime), RelativeSpace.Local);
    }
}
