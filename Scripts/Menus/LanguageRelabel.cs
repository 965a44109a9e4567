using NerraEngine;

// Beside the settings' language list: when the localisation table broadcasts a new language, every started
// localised label that is shown takes it at once (the others take it as they start or are shown again).
public class LanguageRelabel : MonoBehaviour
{
    public void NotifyLanguageChanged()
    {
        UILocalizer[] labels = UITools.FindAllOfType<UILocalizer>();
        for (int i = 0; i < labels.Length; ++i)
        {
            if (labels[i].started && labels[i].enabled && labels[i].gameObject.activeInHierarchy)
                labels[i].Localize();
        }
    }
}
