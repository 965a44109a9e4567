using NerraEngine;

// Asks the player to quit in its second Update.
public class QuitOnSecondUpdate : MonoBehaviour
{
    private int updates;

    void Update()
    {
        ++updates;
        Debug.Log("QuitOnSecondUpdate: Update " + updates);
        if (updates == 2)
            Application.Quit();
    }

    void OnApplicationQuit()
    {
        Debug.Log("QuitOnSecondUpdate: OnApplicationQuit");
    }
}
