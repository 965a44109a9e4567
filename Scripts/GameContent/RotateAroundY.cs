using NerraEngine;

// Turns its object about the local y axis at 30 degrees a second of engine time, paused or not.
public class RotateAroundY : MonoBehaviour
{
    const float DegreesPerSecond = 30.0f;

    void Update()
    {
        transform.Rotate(new Vector3(0, DegreesPerSecond * Time.deltaTime, 0));
    }
}
