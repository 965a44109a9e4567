using System;
using System.Collections.Generic;
using Vintar.Common;

// The player's active missions as the server last sent them; every new list is announced. Main thread.
public static class ActiveMissions
{
    public static event Action<List<ActiveMission>> MissionsChanged;

    // The class's own handler comes first, so later handlers see the new list.
    static ActiveMissions()
    {
        Missions = new List<ActiveMission>();
        MissionsChanged += missions =>
        {
            if (missions != null)
                Missions = new List<ActiveMission>(missions);
        };
        // The notices follow every list from the first one on.
        System.Runtime.CompilerServices.RuntimeHelpers.RunClassConstructor(typeof(ProgressNotices).TypeHandle);
    }

    public static List<ActiveMission> Missions { get; set; }

    public static void RaiseMissionsChanged(List<ActiveMission> missions)
    {
        GameUtils.InvokeIfSet(MissionsChanged, missions);
    }

    // Replaces the mission for its replacement price; the balance and the list change only on success.
    public static void ReplaceMission(ActiveMission mission, Action<DownloadResult> callback)
    {
        int id = mission.mission != null ? mission.mission.Id : 0;
        DataParser.RemoveMission(id, new MissionItemAnswer(mission, callback).OnResult);
    }
}

// The answer of a replaced mission: charged, the list taken and announced as a copy on success; always
// reported.
sealed class MissionItemAnswer
{
    readonly ActiveMission item;
    readonly Action<DownloadResult> callback;

    public MissionItemAnswer(ActiveMission item, Action<DownloadResult> callback)
    {
        this.item = item;
        this.callback = callback;
    }

    public void OnResult(DownloadResult result, List<ActiveMission> missions)
    {
        if (result == DownloadResult.Success && missions != null)
        {
            UserManager.ChangeBalance(-item.difficultyValue1);
            ActiveMissions.Missions = missions;
            ActiveMissions.RaiseMissionsChanged(new List<ActiveMission>(missions));
        }
        GameUtils.InvokeIfSet(callback, result);
    }
}
