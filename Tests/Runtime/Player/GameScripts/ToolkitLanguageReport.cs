using NerraEngine;

// Logs the UI toolkit's languages as the data folder ships them, switches to French, logs a text of it
// and asks the player to quit.
public class ToolkitLanguageReport : MonoBehaviour
{
    void Update()
    {
        Debug.Log("ToolkitLanguageReport: languages " + string.Join(",", LocalizationTable.languageNames));
        LocalizationTable.currentLanguage = "French";
        Debug.Log("ToolkitLanguageReport: " + LocalizationTable.currentLanguage + " '" +
                  LocalizationTable.Lookup("Tap to continue") + "'");
        Application.Quit();
    }
}
