using NerraEngine;

// A component with two message handlers that do nothing.
public class EmptyBehaviour : MonoBehaviour
{
    void Start()
    {
    }

    void Update()
    {
    }
}
