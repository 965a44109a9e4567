using NerraEngine;

// The test fight level: a launcher for the first two characters on the first fight stage.
public class SampleTestFight : SampleGameStart
{
    void Awake()
    {
        Begin();
        GameObject holder = new GameObject("TestFightLauncher");
        TestFightLauncher launcher = holder.AddComponent<TestFightLauncher>();
        launcher.LeftType = CharacterType.Fighter1;
        launcher.RightType = CharacterType.Fighter2;
        launcher.FightScene = FightSceneName.StageDojo;
    }
}
