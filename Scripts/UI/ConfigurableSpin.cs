using NerraEngine;

// Spins the object in the world's or its own space.
public class ConfigurableSpin : MonoBehaviour
{
    public Vector3 rate = Vector3.zero;
    public RelativeSpace space = RelativeSpace.World;

    public void Update()
    {
        transform.Rotate(rate * Time.deltaTime, space);
    }
}
