using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The user search demo: the menus started as the game starts them, a UI camera whose one unit is one pixel
// (screen centre at 0) over layer 25, and the user search screen: its name field (400 x 60 at y 300), the
// status line at y 200 and the result list (clip 600 x 300 around y 0) of 600 x 80 rows. The game server is
// the service settings' "GameServerAddress". The field's value, the status line, the loading indicator, the
// listed rows and the rows' actions are logged when they change.
public class SampleUserSearch : MonoBehaviour
{
    public const int Layer = 25;
    UserSearchScreen screen;
    string lastState = string.Empty;
    int frames;

    static UITextWidget Label(GameObject go, int width)
    {
        UITextWidget label = go.AddComponent<UITextWidget>();
        label.SetSize(width, 40);
        return label;
    }

    void Start()
    {
        if (ServiceObjectStartup.Instance == null)
            ServiceObjectStartup.Initialize();
        ServiceObjectStartup.ScreenManager.Popups.ShowBlocker(false, true, true, null);
        SampleDemoParts.UseSettingsServer();

        SampleDemoParts.MakePixelCamera("SampleUserSearch camera", Layer, new Color(0.1f, 0.2f, 0.1f, 1), 60);

        GameObject root = new GameObject("SampleUserSearch root");
        root.layer = Layer;
        root.AddComponent<UIPanel>();
        GameObject holder = SampleDemoParts.Child(root, "Screen", Vector3.zero);
        holder.SetActive(false);
        GameObject input = SampleDemoParts.Child(holder, "Input", new Vector3(0, 300, 0));
        input.AddComponent<BoxCollider>().size = new Vector3(400, 60, 1);
        UITextWidget inputLabel = Label(SampleDemoParts.Child(input, "InputLabel", new Vector3(-200, 0, 0)), 400);
        inputLabel.maxLineCount = 1;
        UITextInput field = input.AddComponent<UITextInput>();
        field.label = inputLabel;
        UITextWidget status = Label(SampleDemoParts.Child(holder, "Status", new Vector3(0, 200, 0)), 400);

        GameObject listObject = SampleDemoParts.Child(holder, "List", Vector3.zero);
        UIPanel clip = listObject.AddComponent<UIPanel>();
        clip.clipping = UIPanel.PanelClipping.SoftEdges;
        clip.clipSoftness = Vector2.zero;
        clip.clipRegion = new Vector4(0, 0, 600, 300);
        listObject.AddComponent<RecyclingListScroller>();
        RecyclingList list = listObject.AddComponent<RecyclingList>();
        list.Axis = 0;

        GameObject row = SampleDemoParts.Child(holder, "Row", Vector3.zero);
        row.AddComponent<BoxCollider>().size = new Vector3(600, 80, 1);
        UIWidget back = row.AddComponent<UIWidget>();
        back.SetSize(600, 80);
        UserRow user = row.AddComponent<UserRow>();
        user.nameLabel = Label(SampleDemoParts.Child(row, "Name", Vector3.zero), 400);
        row.SetActive(false);

        screen = holder.AddComponent<UserSearchScreen>();
        screen.nameInput = field;
        screen.rowPrefab = row;
        screen.resultList = list;
        screen.statusLabel = status;
        screen.inputLabel = inputLabel;
        screen.onRowAction = (found, action) =>
            Debug.Log("SampleUserSearch: frame " + frames + " action " + found.UserId + " " + action);
        screen.Initialize();
        screen.Show();
        Debug.Log("SampleUserSearch: ready");
    }

    void Update()
    {
        ++frames;
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        if (screen == null || menus == null)
            return;
        System.Text.StringBuilder state = new System.Text.StringBuilder();
        state.Append("value '").Append(screen.nameInput.value).Append("' status ")
            .Append(screen.statusLabel.gameObject.activeSelf ? "'" + screen.statusLabel.text + "'" : "hidden")
            .Append(" loading ").Append(menus.GetOverlay().gameObject.activeSelf ? "shown" : "hidden").Append(" rows");
        foreach (Container cell in screen.resultList.VisibleSlots())
        {
            UserRow shown = (UserRow)cell.View;
            state.Append(" ").Append(shown.User.UserId).Append(" '").Append(shown.nameLabel.text).Append("' markup ")
                .Append(shown.nameLabel.encodingEnabled ? "on" : "off");
        }
        string now = state.ToString();
        if (now != lastState)
        {
            lastState = now;
            Debug.Log("SampleUserSearch: frame " + frames + " " + now);
        }
    }
}
