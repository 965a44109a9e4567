using NerraEngine;

// Drifts the effect in a direction chosen at start, in its own space, optionally falling as well.
public class RandomDrift : MonoBehaviour
{
    public float speed = 30;
    public Vector3 offset = Vector3.zero;
    public Vector3 axisScale = new Vector3(0, 0, 1);
    public bool useGravity;
    public Vector3 direction;

    public void Start()
    {
        Vector3 random = new Vector3(Random.Range(0f, 360f), Random.Range(0f, 360f), Random.Range(0f, 360f)).normalized;
        direction = Vector3.Scale(random, axisScale) + offset;
    }

    public void Update()
    {
        float dt = Time.deltaTime;
        transform.Translate(direction * speed * dt);
        if (useGravity)
            transform.Translate(Physics.gravity * dt);
    }
}
