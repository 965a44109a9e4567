using NerraEngine;

// On the sample level's drop floor and falling ball: counts its fixed steps and logs each collision it enters,
// with the other side's collider and whether that side has a body.
public class SampleContactLogger : MonoBehaviour
{
    private int steps;

    void FixedUpdate()
    {
        ++steps;
    }

    void OnCollisionEnter(Collision collision)
    {
        Debug.Log(string.Format("SampleContactLogger: {0} OnCollisionEnter {1} rigidbody={2} step={3}", name,
            collision.collider != null ? collision.collider.name : "null",
            collision.rigidbody == null ? "null" : "body", steps));
    }
}
