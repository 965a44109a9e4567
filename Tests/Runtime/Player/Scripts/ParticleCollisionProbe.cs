using NerraEngine;

// Logs each collision message as "particle collision <own object> <other object> <frame>".
public class ParticleCollisionProbe : MonoBehaviour
{
    void OnParticleCollision(GameObject other)
    {
        Debug.Log("particle collision " + gameObject.name + " " + other.name + " " + Time.frameCount);
    }
}

// Destroys its own game object at once on the first collision message.
public class ParticleCollisionDestroyer : MonoBehaviour
{
    void OnParticleCollision(GameObject other)
    {
        Object.DestroyImmediate(gameObject);
    }
}
