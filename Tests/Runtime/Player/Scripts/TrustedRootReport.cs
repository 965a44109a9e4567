using NerraEngine;

// Logs the name and first line of each root certificate the data folder ships, then asks the player to quit.
public class TrustedRootReport : MonoBehaviour
{
    void Update()
    {
        TextAsset[] roots = Resources.LoadAll<TextAsset>("TrustedRoots");
        Debug.Log("TrustedRootReport: count " + roots.Length);
        foreach (TextAsset root in roots)
            Debug.Log("TrustedRootReport: " + root.name + " " + root.text.Split('\n')[0]);
        Application.Quit();
    }
}
