using System.Collections;
using NerraEngine;

// Once the object's particles, its children's included, have all died, deactivates the object (a pooled
// copy) or destroys it.
public class ParticleAutoRelease : MonoBehaviour
{
    public const string WaitRoutine = "WaitUntilDead";
    private const float CheckInterval = 0.5f;

    public bool onlyDeactivate;

    public void OnEnable()
    {
        StartCoroutine(WaitRoutine);
    }

    // Waits half a second at least, even for a system that died sooner.
    private IEnumerator WaitUntilDead()
    {
        do
        {
            yield return new WaitForSeconds(CheckInterval);
        }
        while (particleSystem != null && particleSystem.IsAlive(true));
        if (onlyDeactivate)
            gameObject.SetActive(false);
        else
            Destroy(gameObject);
    }
}
