using NerraEngine;

// Circles the effect around the pivot about the world's up axis while orbiting is on for all of them.
public class OrbitAroundPivot : MonoBehaviour
{
    // Shared by every orbiting effect; the showcase switches it.
    public static bool orbitEnabled = true;

    public Transform pivot;
    public float speed = 30;

    public void Update()
    {
        if (orbitEnabled && pivot != null)
            transform.RotateAround(pivot.position, Vector3.up, speed * Time.deltaTime);
    }
}
