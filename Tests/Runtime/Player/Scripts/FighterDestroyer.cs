using NerraEngine;

// On the sample level's root: destroys the child its Animation moves after ten updates, then reports
// whether the Animation still plays after twenty.
public class FighterDestroyer : MonoBehaviour
{
    private int updates;

    void Update()
    {
        ++updates;
        if (updates == 10)
        {
            Object.Destroy(transform.GetChild(0).gameObject);
            Debug.Log("FighterDestroyer: destroyed");
        }
        if (updates == 20)
            Debug.Log("FighterDestroyer: children=" + transform.childCount + " playing=" + GetComponent<Animation>().isPlaying);
    }
}
