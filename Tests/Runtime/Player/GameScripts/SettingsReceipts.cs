using NerraEngine;

// Adds one numbered receipt to the settings' pending receipts, sets the user id, saves, logs both and asks the
// player to quit.
public class SettingsReceipts : MonoBehaviour
{
    void Update()
    {
        string receipts = GameSettings.Instance.Get<string>(Data.PendingReceipts);
        int number = receipts.Split(new[] { ';' }, System.StringSplitOptions.RemoveEmptyEntries).Length + 1;
        GameSettings.Instance.Set(Data.UserId, "player-9");
        GameSettings.Instance.Set(Data.PendingReceipts, receipts + "r" + number + ";");
        GameSettings.Save();
        Debug.Log("SettingsReceipts: user " + GameSettings.Instance.Get<string>(Data.UserId) + " receipts " +
                  GameSettings.Instance.Get<string>(Data.PendingReceipts));
        Application.Quit();
    }
}
