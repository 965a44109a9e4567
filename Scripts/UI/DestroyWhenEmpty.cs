using NerraEngine;

// Removes a holder object once all its children are gone.
public class DestroyWhenEmpty : MonoBehaviour
{
    public void Update()
    {
        if (transform.childCount == 0)
            Destroy(gameObject);
    }
}
