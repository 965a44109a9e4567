using System.Collections.Generic;
using NerraEngine;

// Enables the first list's behaviours while the check control on this object is checked and the second
// list's while it is not.
public class UICheckEnabler : MonoBehaviour
{
    public List<Behaviour> enableWhenChecked = new List<Behaviour>();
    public List<Behaviour> disableWhenChecked = new List<Behaviour>();
    public Behaviour legacyTarget;
    public bool legacyInverse;

    public void Awake()
    {
        if (legacyTarget != null)
        {
            if (enableWhenChecked.Count == 0 && disableWhenChecked.Count == 0)
            {
                if (legacyInverse)
                    disableWhenChecked.Add(legacyTarget);
                else
                    enableWhenChecked.Add(legacyTarget);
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

    // Missing entries are skipped.
    private void OnStateChange()
    {
        if (!enabled || UICheckControl.announcing == null)
            return;
        bool state = UICheckControl.announcing.value;
        for (int i = 0; i < enableWhenChecked.Count; ++i)
        {
            if (enableWhenChecked[i] != null)
                enableWhenChecked[i].enabled = state;
        }
        for (int i = 0; i < disableWhenChecked.Count; ++i)
        {
            if (disableWhenChecked[i] != null)
                disableWhenChecked[i].enabled = !state;
        }
    }
}
