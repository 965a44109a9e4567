using NerraEngine;

// Starts the effect at a random world rotation between the two sets of Euler angles.
public class RandomStartRotation : MonoBehaviour
{
    public Vector3 minimum = Vector3.zero;
    public Vector3 maximum = new Vector3(0, 360, 0);

    public void Start()
    {
        transform.eulerAngles = new Vector3(Random.Range(minimum.x, maximum.x), Random.Range(minimum.y, maximum.y),
            Random.Range(minimum.z, maximum.z));
    }
}
