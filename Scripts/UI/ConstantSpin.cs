using NerraEngine;

// Spins the object in its own space.
public class ConstantSpin : MonoBehaviour
{
    public Vector3 rate = new Vector3(0, 40, 0);

    public void Update()
    {
        transform.Rotate(rate * Time.deltaTime, RelativeSpace.Local);
    }
}
