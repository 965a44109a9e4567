using NerraEngine;

// A surface that takes dropped items: they become children of reparentTarget (this object when empty).
public class UIDropContainer : MonoBehaviour
{
    public Transform reparentTarget;

    protected virtual void Start()
    {
        if (reparentTarget == null)
            reparentTarget = transform;
    }
}
