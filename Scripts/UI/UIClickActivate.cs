using NerraEngine;

// Activates or deactivates another object when this object is clicked.
public class UIClickActivate : MonoBehaviour
{
    public GameObject target;
    public bool activeState = true;

    public void NotifyClick()
    {
        if (target != null)
            UITools.SetActive(target, activeState);
    }
}
