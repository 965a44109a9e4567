using NerraEngine;

// Where the stages stand in the scene: a stage that places itself on start moves its transform here.
public static class SceneLayout
{
    public static Vector3 StagePosition = new Vector3(0.0f, 0.0f, 0.0f);
}

// The colour the projected shadows are drawn in; the loaded stage or backdrop sets it.
public static class ShadowColor
{
    public static Color Value = new Color(0.0f, 0.0f, 0.0f, 1.0f);
}
