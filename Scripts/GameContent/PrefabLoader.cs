using System;
using System.Text;
using NerraEngine;

// Loads the game's resources by name from the folder of their group.
public class PrefabLoader
{
    // The folders of LoadAsset's groups 0 and 1; any other group takes the name as the whole path.
    public const string AssetFolder0 = "GearMaterials/";
    public const string AssetFolder1 = "BodyMaterials/";

    // The message of a missing resource: MissingPrefix + path + MissingSuffix.
    public const string MissingPrefix = "The resource \"";
    public const string MissingSuffix = "\" does not exist";

    public PrefabLoader()
    {
    }

    // The resource path of a name in a group's folder.
    public static string AssetPath(string name, int group)
    {
        StringBuilder path = new StringBuilder();
        if (group == 0)
            path.Append(AssetFolder0);
        else if (group == 1)
            path.Append(AssetFolder1);
        path.Append(name);
        return path.ToString();
    }

    // The engine object at the group's path, whatever its type; a missing one raises, naming the path.
    // Nothing is cached: the next call looks again.
    public static NerraEngine.Object LoadAsset(string name, int group)
    {
        string path = AssetPath(name, group);
        NerraEngine.Object loaded = Resources.Load(path);
        if (loaded == null)
            throw new Exception(MissingPrefix + path + MissingSuffix);
        return loaded;
    }
}
