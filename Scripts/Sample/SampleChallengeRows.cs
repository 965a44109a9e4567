using System.Collections.Generic;
using NerraEngine;

// The challenge rows demo: the menus started as the game starts them, a UI camera whose one unit is one pixel
// (screen centre at 0) over layer 25, and a vertical challenge list (clip 600 x 600 at the centre) of five
// challenges shown in rows of the "Panels/ChallengeRow" prefab. The rows' tweens run on the real clock. Opening or closing a row
// logs the entry and its state; a button tap logs the challenge and its action code; the input overlay's
// changes are logged with the frame.
public class SampleChallengeRows : MonoBehaviour
{
    public const int RowLayer = 25;
    public const string PrefabPath = "Panels/ChallengeRow";
    ChallengeListAdapter adapter;
    bool blocked;
    int frames;

    void Start()
    {
        if (ServiceObjectStartup.Instance == null)
            ServiceObjectStartup.Initialize();
        // The overlay is made on its first request; nothing is held at the start.
        ServiceObjectStartup.ScreenManager.Popups.ShowBlocker(false, true, true, null);
        SampleDemoParts.MakePixelCamera("SampleChallengeRows camera", RowLayer, new Color(0.1f, 0.1f, 0.2f, 1), 60);

        GameObject root = new GameObject("SampleChallengeRows root");
        root.layer = RowLayer;
        root.AddComponent<UIPanel>();
        GameObject prefab = Resources.Load(PrefabPath) as GameObject;
        if (prefab == null)
        {
            Debug.LogError("SampleChallengeRows: no prefab " + PrefabPath);
            return;
        }
        GameObject template = UITools.AddChild(root, prefab);
        template.SetActive(false);
        GameUtils.SetLayerRecursively(template, RowLayer);

        GameObject holder = new GameObject("SampleChallengeRows list holder");
        holder.layer = RowLayer;
        holder.transform.parent = root.transform;
        GameObject go = new GameObject("SampleChallengeRows list");
        go.layer = RowLayer;
        go.transform.parent = holder.transform;
        UIPanel clip = go.AddComponent<UIPanel>();
        clip.clipping = UIPanel.PanelClipping.SoftEdges;
        clip.clipSoftness = Vector2.zero;
        clip.clipRegion = new Vector4(0, 0, 600, 600);
        go.AddComponent<RecyclingListScroller>();
        RecyclingList list = go.AddComponent<RecyclingList>();
        list.Axis = 0;

        int[] statuses = { 2, 0, 1, -2, 4 };
        List<Challenge> challenges = new List<Challenge>();
        for (int i = 0; i < statuses.Length; ++i)
        {
            challenges.Add(new Challenge("sample-" + i, (ChallengeStatus)statuses[i],
                new ChallengeOpponent("opponent-" + i, "Player " + i, i), null, null));
        }
        System.Action<Challenge, int> onAction = (challenge, code) =>
            Debug.Log("SampleChallengeRows: frame " + frames + " action " + challenge.Id + " " + code);
        adapter = new ChallengeListAdapter(null, template, list, onAction);
        adapter.SetItems(GameSelectionChallenges.ChallengeObject.CreateList(challenges, adapter));
        foreach (GameSelectionChallenges.ChallengeObject entry in adapter.GetItems())
        {
            GameSelectionChallenges.ChallengeObject shown = entry;
            shown.SelectedChanged += open =>
                Debug.Log("SampleChallengeRows: frame " + frames + " " + shown.GetChallenge().Id + " open " + open);
        }
        list.SetSource(adapter);
        Debug.Log("SampleChallengeRows: ready, " + list.VisibleSlots().Count + " rows shown");
    }

    void Update()
    {
        ++frames;
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        if (menus == null || adapter == null)
            return;
        bool now = menus.GetOverlay().gameObject.activeSelf;
        if (now != blocked)
        {
            blocked = now;
            Debug.Log("SampleChallengeRows: frame " + frames + " input overlay " + (now ? "shown" : "hidden"));
        }
        if (frames % 20 == 0)
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            foreach (Container cell in adapter.listView.VisibleSlots())
                text.Append(text.Length > 0 ? ", " : "").Append(cell.Item.name).Append(" y ").Append(cell.ItemTransform.localPosition.y);
            Debug.Log("SampleChallengeRows: frame " + frames + " rows " + text);
        }
    }
}
