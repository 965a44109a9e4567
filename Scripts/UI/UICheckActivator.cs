using System.Collections.Generic;
using NerraEngine;

// Activates the first list's objects while the check control on this object is checked and the second
// list's while it is not.
public class UICheckActivator : MonoBehaviour
{
    public List<GameObject> activateWhenChecked = new List<GameObject>();
    public List<GameObject> deactivateWhenChecked = new List<GameObject>();
    public GameObject legacyTarget;
    public bool legacyInverse;

    public void Awake()
    {
        if (legacyTarget != null)
        {
            if (activateWhenChecked.Count == 0 && deactivateWhenChecked.Count == 0)
            {
                if (legacyInverse)
                    deactivateWhenChecked.Add(legacyTarget);
                else
                    activateWhenChecked.Add(legacyTarget);
            }
            else
            {
                legacyTarget = null;
            }
        }
        UICheckControl control = GetComponent<UICheckControl>();
        if (control != null)
            UIEventCallback.Add(control.onStateChange, OnStateChange);
    }

    private void OnStateChange()
    {
        if (!enabled || UICheckControl.announcing == null)
            return;
        bool state = UICheckControl.announcing.value;
        for (int i = 0; i < activateWhenChecked.Count; ++i)
        {
            if (activateWhenChecked[i] != null)
                UITools.SetActive(activateWhenChecked[i], state);
        }
        for (int i = 0; i < deactivateWhenChecked.Count; ++i)
        {
            if (deactivateWhenChecked[i] != null)
                UITools.SetActive(deactivateWhenChecked[i], !state);
        }
    }
}
