using NerraEngine;

// Gives the target's own material the direction from the world origin to source, (x, y, z, 0).
public class DirectionToMaterial : MonoBehaviour
{
    public Transform source;
    public Component target;

    void Start()
    {
    }

    void Update()
    {
        Vector3 d = source.position.normalized;
        target.renderer.material.SetVector(EffectProperties.Direction, new Vector4(d.x, d.y, d.z, 0));
    }
}
