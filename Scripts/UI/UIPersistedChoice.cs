using NerraEngine;

// Keeps the choice of the drop-down list or the check control on this object, or which toggle of the
// group below it is on, in the player preferences, and restores it whenever the object is enabled.
public class UIPersistedChoice : MonoBehaviour
{
    // Stored keys start with this when no key is given; changing it would lose every stored choice.
    public const string KeyPrefix = "UI Choice ";

    public string key = string.Empty;

    [System.NonSerialized]
    private UIDropDownList list;

    [System.NonSerialized]
    private UICheckControl toggle;

    private string preferenceKey
    {
        get { return string.IsNullOrEmpty(key) ? KeyPrefix + name : key; }
    }

    public void Awake()
    {
        list = GetComponent<UIDropDownList>();
        toggle = GetComponent<UICheckControl>();
    }

    public void OnEnable()
    {
        if (list != null)
            UIEventCallback.Add(list.onChange, SaveSelection);
        if (toggle != null)
            UIEventCallback.Add(toggle.onStateChange, SaveState);

        if (list != null)
        {
            string stored = PlayerPrefs.GetString(preferenceKey);
            if (!string.IsNullOrEmpty(stored))
                list.value = stored;
            return;
        }
        if (toggle != null)
        {
            toggle.value = PlayerPrefs.GetInt(preferenceKey, 1) != 0;
            return;
        }
        string chosen = PlayerPrefs.GetString(preferenceKey);
        UICheckControl[] toggles = GetComponentsInChildren<UICheckControl>(true);
        for (int i = 0; i < toggles.Length; ++i)
            toggles[i].value = toggles[i].name == chosen;
    }

    public void OnDisable()
    {
        if (list != null)
            UIEventCallback.Remove(list.onChange, SaveSelection);
        if (toggle != null)
            UIEventCallback.Remove(toggle.onStateChange, SaveState);
        if (list != null || toggle != null)
            return;
        UICheckControl[] toggles = GetComponentsInChildren<UICheckControl>(true);
        for (int i = 0; i < toggles.Length; ++i)
        {
            if (toggles[i].value)
            {
                PlayerPrefs.SetString(preferenceKey, toggles[i].name);
                break;
            }
        }
    }

    private void SaveSelection()
    {
        if (UIDropDownList.current != null)
            PlayerPrefs.SetString(preferenceKey, UIDropDownList.current.value);
    }

    private void SaveState()
    {
        if (UICheckControl.announcing != null)
            PlayerPrefs.SetInt(preferenceKey, UICheckControl.announcing.value ? 1 : 0);
    }
}
