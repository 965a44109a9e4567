using NerraEngine;

// Turns a model: placed by Euler angles, spun in game time so that it slows and stops with the game, with a
// tenth of the speed on the engine's frame time while the game's speed factor is 0.
public class ModelRotator : MonoBehaviour
{
    // The model whose transform turns.
    public Transform model;

    // The model's world rotation from Euler angles in degrees.
    public void SetRotation(Vector3 eulerAngles)
    {
        model.rotation = Quaternion.Euler(eulerAngles);
    }

    // Degrees per second of game time: first about the model's own forward axis, then about world up.
    public void Spin(float speed)
    {
        float angle = GameSpeed.Factor != 0.0f ? GameSpeed.DeltaTime * speed : Time.deltaTime * 0.1f * speed;
        model.Rotate(Vector3.forward, angle, RelativeSpace.Local);
        model.Rotate(Vector3.up, angle, RelativeSpace.World);
    }
}

// Holds references set in a prefab for the code that finds it.
public class ReferenceHolder : MonoBehaviour
{
    public NerraEngine.Object reference;
    public GameObject target;
}
