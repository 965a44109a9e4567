using NerraEngine;
using Vintar.Common;

// The start of the game on a level of its own (--first-level TestFightDemo or GameFlowDemo): the sample's
// services, the game server of the service settings, the menus, the main camera and the game flow's start-up;
// then a test fight of the first two characters, or the title. The fight's start, end and winner are logged.
public class SampleGameStart : MonoBehaviour
{
    public const string LogPrefix = "SampleGameStart: ";
    // Frames are 0.05 s.
    protected void Begin()
    {
        Time.captureFramerate = 20;
        // The stages hold no camera: the game's main camera, as the game's start-up makes it, and before the
        // sample start-up, which otherwise makes a rig of its own that draws only into a texture.
        if (MainCameraRig.Instance == null)
            MainCameraRig.Create();
        gameObject.AddComponent<SampleStartup>();
        SampleDemoParts.UseSettingsServer();
        ServiceObjectStartup.Initialize();
        GameFlow.Install();
        BattleReplay.FightStarted += delegate { Debug.Log(LogPrefix + "the fight started"); };
        BattleReplay.FightEnded += delegate { Debug.Log(LogPrefix + "the fight ended"); };
        BattleReplay.FightResult += delegate(Character left, Character right, bool leftWon)
        {
            Debug.Log(LogPrefix + (leftWon ? left.name : right.name) + " won");
        };
    }
}
