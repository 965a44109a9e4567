using NerraEngine;

// Does nothing: a placeholder component of the test scenes.
public class IdleBehaviour : MonoBehaviour
{
    void Start()
    {
    }

    void Update()
    {
    }
}
