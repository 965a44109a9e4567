using NerraEngine;

// The debug build's opener of its developer tools, beside the debug state panel's buttons: its button shows a
// column of buttons, one a tool; pressing one hides the column and places that tool's prefab (one tool at a
// time), and the close button takes it away again.
public class DebugToolMenu : MonoBehaviour
{
    public const string MenuCaption = "Tools";
    public const string CloseCaption = "Close";
    public const string LogPrefix = "DebugToolMenu: ";
    public const float Left = 250;
    public const float ButtonWidth = 110;
    public const float ButtonHeight = 40;

    // Set in the scene: the tools' prefabs and their captions, in the same order.
    public GameObject[] tools = new GameObject[0];
    public string[] captions = new string[0];
    public bool open;
    public int openedIndex = -1;
    public GameObject opened;

    void OnGUI()
    {
        float h = Screen.height;
        if (GUI.Button(new Rect(Left, 0.9f * h, ButtonWidth, 0.1f * h), MenuCaption))
        {
            open = !open;
            Debug.Log(LogPrefix + (open ? "shown" : "hidden"));
        }
        if (opened != null &&
            GUI.Button(new Rect(Left + ButtonWidth + 4, 0.9f * h, ButtonWidth, 0.1f * h), CloseCaption))
            Close();
        if (!open)
            return;
        int count = Mathf.Min(tools.Length, captions.Length);
        for (int i = 0; i < count; ++i)
        {
            Rect place = new Rect(Left, 0.9f * h - (i + 1) * (ButtonHeight + 4), ButtonWidth, ButtonHeight);
            if (GUI.Button(place, captions[i]))
                Open(i);
        }
    }

    public void Open(int index)
    {
        Close();
        if (index < 0 || index >= tools.Length || tools[index] == null)
            return;
        // The column goes, so that it covers nothing of the tool.
        open = false;
        opened = (GameObject)Instantiate(tools[index]);
        openedIndex = index;
        Debug.Log(LogPrefix + "opened " + captions[index]);
    }

    public void Close()
    {
        if (opened == null)
            return;
        Destroy(opened);
        opened = null;
        Debug.Log(LogPrefix + "closed " + captions[openedIndex]);
        openedIndex = -1;
    }
}
