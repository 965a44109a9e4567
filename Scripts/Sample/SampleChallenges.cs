using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The challenges screen demo: the menus started as the game starts them, a UI camera whose one unit is one
// pixel (screen centre at 0) over layer 25, and the challenges screen of the rivals for user "u-1" past the
// tutorial: its captions at y 420, the log-in button at y 350 and the list (clip 600 x 600 below y 300) of the
// shipped challenge rows. The game server is the service settings' "GameServerAddress". The rows (opponent and
// status, with their second button's window point), the open choice popup (its text and buttons' points) and
// the loading indicator are logged when they change.
public class SampleChallenges : MonoBehaviour
{
    public const int Layer = 25;
    ChallengesScreen screen;
    string lastState = string.Empty;
    int frames;

    static UITextWidget Label(GameObject go)
    {
        UITextWidget label = go.AddComponent<UITextWidget>();
        label.SetSize(200, 30);
        return label;
    }

    void Start()
    {
        if (ServiceObjectStartup.Instance == null)
            ServiceObjectStartup.Initialize();
        ServiceObjectStartup.ScreenManager.Popups.ShowBlocker(false, true, true, null);
        SampleDemoParts.UseSettingsServer();
        UserManager.CurrentUser = new UserInformation("u-1", string.Empty, string.Empty, 0, new List<CharacterInformation>(),
            new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 99, new List<ExtendedTutorialManager.Tips>(), false);

        SampleDemoParts.MakePixelCamera("SampleChallenges camera", Layer, new Color(0.2f, 0.1f, 0.1f, 1), 5);

        GameObject root = new GameObject("SampleChallenges root");
        root.layer = Layer;
        root.AddComponent<UIPanel>();
        GameObject holder = SampleDemoParts.Child(root, "Screen", Vector3.zero);
        holder.SetActive(false);
        UIWidget size = SampleDemoParts.Child(holder, "Size", Vector3.zero).AddComponent<UIWidget>();
        size.SetSize(640, 800);
        GameObject logIn = SampleDemoParts.Child(holder, "LogIn", new Vector3(0, 350, 0));
        logIn.AddComponent<BoxCollider>().size = new Vector3(200, 60, 1);

        GameObject listObject = SampleDemoParts.Child(holder, "List", new Vector3(0, 300, 0));
        UIPanel clip = listObject.AddComponent<UIPanel>();
        clip.clipping = UIPanel.PanelClipping.SoftEdges;
        clip.clipSoftness = Vector2.zero;
        clip.clipRegion = new Vector4(0, -300, 600, 600);
        listObject.AddComponent<RecyclingListScroller>();
        RecyclingList list = listObject.AddComponent<RecyclingList>();
        list.Axis = 0;
        list.PullHeaderEnabled = true;

        GameObject header = SampleDemoParts.Child(holder, "Header", new Vector3(0, -2000, 0));
        UIWidget headerWidget = header.AddComponent<UIWidget>();
        headerWidget.SetSize(200, 60);
        ChallengeListHeader pull = header.AddComponent<ChallengeListHeader>();
        pull.widget = headerWidget;
        pull.spinner = SampleDemoParts.Child(header, "Spinner", Vector3.zero);
        pull.arrow = SampleDemoParts.Child(header, "Arrow", Vector3.zero);

        screen = holder.AddComponent<ChallengesScreen>();
        screen.listView = list;
        screen.sizeSource = size;
        screen.logInButton = logIn;
        screen.captionA = Label(SampleDemoParts.Child(holder, "CaptionA", new Vector3(-200, 420, 0)));
        screen.captionB = Label(SampleDemoParts.Child(holder, "CaptionB", new Vector3(0, 420, 0)));
        screen.captionC = Label(SampleDemoParts.Child(holder, "CaptionC", new Vector3(200, 420, 0)));
        screen.headerPrefab = header;
        screen.Initialize();
        screen.Show(ChallengeCategory.Second);
        Debug.Log("SampleChallenges: ready");
    }

    // Window pixels, y down from the top.
    static string OnScreen(GameObject target)
    {
        UICamera input = UICamera.FindCameraForLayer(target.layer);
        if (input == null || input.boundCamera == null)
            return "?";
        Vector3 p = input.boundCamera.WorldToScreenPoint(target.transform.position);
        return Mathf.RoundToInt(p.x) + "," + Mathf.RoundToInt(Screen.height - p.y);
    }

    void Update()
    {
        ++frames;
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        if (screen == null || menus == null)
            return;
        System.Text.StringBuilder state = new System.Text.StringBuilder();
        state.Append("loading ").Append(menus.GetOverlay().gameObject.activeSelf ? "shown" : "hidden").Append(" rows");
        foreach (Container cell in screen.listView.VisibleSlots())
        {
            GameSelectionChallengeRow row = (GameSelectionChallengeRow)cell.View;
            Challenge shown = row.GetChallengeObject().GetChallenge();
            state.Append(" ").Append(shown.Participant.UserId).Append(" ").Append((int)shown.Status).Append(" second button at ")
                .Append(OnScreen(row.secondButton));
        }
        foreach (Transform popup in menus.popupHolder.Root.transform)
        {
            if (!popup.gameObject.activeInHierarchy || popup.GetComponent<ChoicePopup>() == null)
                continue;
            ChoicePopup choice = popup.GetComponent<ChoicePopup>();
            state.Append(" choice '").Append(choice.messageLabel.text).Append("' confirm at ").Append(OnScreen(choice.button))
                .Append(" cancel at ").Append(OnScreen(choice.secondButton));
        }
        string now = state.ToString();
        if (now != lastState)
        {
            lastState = now;
            Debug.Log("SampleChallenges: frame " + frames + " " + now);
        }
    }
}
