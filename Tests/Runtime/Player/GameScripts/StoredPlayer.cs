using NerraEngine;

// Stores the fixtures' player "u-1" as the signed-in player of an earlier run, saves and asks the player to quit.
public class StoredPlayer : MonoBehaviour
{
    void Update()
    {
        UserManager.StoredUserId = "u-1";
        GameSettings.Save();
        Debug.Log("StoredPlayer: stored " + UserManager.StoredUserId);
        Application.Quit();
    }
}
