using NerraEngine;

// Turns the drop-down list on this object into a chooser of the localization table's languages.
public class UILanguageSelection : MonoBehaviour
{
    [System.NonSerialized]
    private UIDropDownList list;

    public void Start()
    {
        list = GetComponent<UIDropDownList>();
        if (list == null)
            return;
        string[] names = LocalizationTable.languageNames;
        if (names != null)
        {
            list.items.Clear();
            for (int i = 0; i < names.Length; ++i)
                list.items.Add(names[i]);
            // Runs the list's callbacks before this handler is among them.
            list.value = LocalizationTable.currentLanguage;
        }
        UIEventCallback.Add(list.onChange, OnLanguagePicked);
    }

    private void OnLanguagePicked()
    {
        if (UIDropDownList.current != null)
            LocalizationTable.currentLanguage = UIDropDownList.current.value;
    }
}
