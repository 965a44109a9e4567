using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Plugins;

// Duration and easing curve of a menu motion.
[Serializable]
public class EasingSettings
{
    public float duration = 0.5f;
    public int easeType;
    // -1 selects the family's ease-in curve, any other value its ease-out curve.
    public int easeMode = -1;

    public float Evaluate(float t)
    {
        return EasingFunctions.Instance.Evaluate((EaseType)easeType, easeMode == -1 ? EaseDirection.In : EaseDirection.Out, t);
    }
}

// The player's three active missions as stacked rows, and the sequence after completed missions: each
// completed row is stamped, the owner animates its reward, and a spare row with the replacement slides in.
public class MissionsProgress : ShowHideBehaviour
{
    public const string RowPrefabName = "MissionRow";
    public const int RowPrefabCategory = 3;
    public const int RowCount = 3;
    public const int SpareRowSlot = 4;

    public class MissionsDataForAnimation
    {
        public Transform rewardAnchor;
        public Action hideRewards;
        public int rewardAmount;
    }

    public MissionRow[] rows;
    public MissionRow spareRow;
    public Action<MissionsDataForAnimation, Action<Action>, Action> onMissionCompleted;
    public EasingSettings slideEasing = new EasingSettings();
    public Transform rowsParent;
    public AnchorToParent firstAnchorHelper;
    public AnchorToParent secondAnchorHelper;
    public AudioClip[] slideSounds;
    public List<ActiveMission> missions;
    public List<ActiveMission> pendingMissions;
    public event Action<ActiveMission> onMissionTapped;
    public int animatingRow;

    public override void Initialize()
    {
        if (firstAnchorHelper != null)
            firstAnchorHelper.Apply();
        if (secondAnchorHelper != null)
            secondAnchorHelper.Apply();
        GameObject prefab = PrefabLoader.LoadPrefab(RowPrefabName, RowPrefabCategory);
        GameObject parent = rowsParent != null ? rowsParent.gameObject : gameObject;
        rows = new MissionRow[RowCount];
        for (int i = 0; i < RowCount; ++i)
        {
            rows[i] = MakeRow(parent, prefab);
            Park(rows[i], i);
        }
        spareRow = MakeRow(parent, prefab);
        Park(spareRow, SpareRowSlot);
        foreach (MissionRow row in rows)
            row.onMissionTapped += OnRowMissionTapped;
        spareRow.onMissionTapped += OnRowMissionTapped;
    }

    static MissionRow MakeRow(GameObject parent, GameObject prefab)
    {
        GameObject made = UITools.AddChild(parent, prefab);
        MissionRow row = made.GetComponent<MissionRow>();
        row.Initialize();
        return row;
    }

    static void Park(MissionRow row, int slot)
    {
        Vector3 p = row.transform.localPosition;
        row.transform.localPosition = new Vector3(p.x, -slot * RowHeightOf(row), 0);
    }

    static int RowHeightOf(MissionRow row)
    {
        UIWidget widget = row.GetComponent<UIWidget>();
        return widget != null ? widget.height : 0;
    }

    static void SetX(MissionRow row, float x)
    {
        Vector3 p = row.transform.localPosition;
        row.transform.localPosition = new Vector3(x, p.y, p.z);
    }

    // Exactly three missions; any other list changes nothing.
    public void SetMissions(List<ActiveMission> shown, int layoutMode)
    {
        if (shown == null || shown.Count != RowCount || rows == null)
            return;
        missions = shown;
        for (int i = 0; i < RowCount; ++i)
        {
            rows[i].labelLayoutMode = layoutMode;
            rows[i].Show();
            SetX(rows[i], 0);
            rows[i].SetMission(shown[i]);
        }
        spareRow.labelLayoutMode = layoutMode;
        SetX(spareRow, 0);
        Show();
    }

    public void AnimateCompleted(List<ActiveMission> replacements, Action<MissionsDataForAnimation, Action<Action>, Action> completed)
    {
        if (replacements == null || completed == null)
            return;
        pendingMissions = replacements;
        onMissionCompleted = completed;
        Step();
    }

    public void SetButtonsHidden(bool hidden)
    {
        if (rows == null || spareRow == null)
            return;
        foreach (MissionRow row in rows)
            row.SetButtonHidden(hidden);
        spareRow.SetButtonHidden(hidden);
    }

    public void SetButtonsEnabled(bool on)
    {
        if (rows == null || spareRow == null)
            return;
        foreach (MissionRow row in rows)
            row.SetButtonEnabled(on);
        spareRow.SetButtonEnabled(on);
    }

    public void OnRowMissionTapped(ActiveMission mission)
    {
        Action<ActiveMission> handler = onMissionTapped;
        if (handler != null)
            handler(mission);
    }

    public void Step()
    {
        if (gameObject.activeInHierarchy && pendingMissions != null && pendingMissions.Count > 0 && rows != null)
        {
            animatingRow = Mathf.Clamp(pendingMissions[0].slot - 1, 0, RowCount - 1);
            if (onMissionCompleted != null)
            {
                MissionRow row = rows[animatingRow];
                int index = animatingRow;
                row.PlayCompleted(() =>
                {
                    MissionsDataForAnimation data = new MissionsDataForAnimation
                    {
                        rewardAnchor = row.RewardIconTransform,
                        hideRewards = row.StartRewardFade,
                        rewardAmount = missions != null && index < missions.Count && missions[index] != null
                            ? missions[index].DifficultyValue1 : 0,
                    };
                    GameUtils.InvokeIfSet(onMissionCompleted, data, (Action<Action>)ReplaceRow, (Action)Step);
                });
            }
            else
                ReplaceRow(Step);
            return;
        }
        if (pendingMissions != null)
            pendingMissions.Clear();
        Action<MissionsDataForAnimation, Action<Action>, Action> done = onMissionCompleted;
        onMissionCompleted = null;
        GameUtils.InvokeIfSet(done, null, null, null);
    }

    public void ReplaceRow(Action next)
    {
        StartCoroutine(ReplaceRowSteps(next));
    }

    IEnumerator ReplaceRowSteps(Action next)
    {
        int index = animatingRow;
        ActiveMission replacement = pendingMissions[0];
        pendingMissions.RemoveAt(0);
        MissionRow old = rows[index];
        float y = old.transform.localPosition.y;
        // A spare never shown yet is still as its prefab was saved: inactive.
        spareRow.Show();
        spareRow.SetMission(replacement);
        float width = spareRow.RowWidth;
        if (slideSounds != null && slideSounds.Length > 0)
            SoundsManager.PlayEffect(slideSounds[NerraEngine.Random.Range(0, slideSounds.Length)]);
        float duration = slideEasing != null ? slideEasing.duration : 0;
        float t = 0;
        while (t < duration)
        {
            float offset = slideEasing.Evaluate(t / duration) * width;
            spareRow.transform.localPosition = new Vector3(width - offset, y, 0);
            old.transform.localPosition = new Vector3(-offset, y, 0);
            yield return null;
            t += Time.deltaTime;
        }
        spareRow.transform.localPosition = new Vector3(0, y, 0);
        rows[index] = spareRow;
        spareRow = old;
        spareRow.transform.localPosition = new Vector3(0, -SpareRowSlot * RowHeightOf(spareRow), 0);
        GameUtils.InvokeIfSet(next);
    }
}
