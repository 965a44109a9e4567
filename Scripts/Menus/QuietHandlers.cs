using NerraEngine;

// Message handlers that do nothing.
public class QuietHandlers : MonoBehaviour
{
    void Start()
    {
    }

    void Update()
    {
    }

    void OnSwipe(Vector2 direction)
    {
    }
}
