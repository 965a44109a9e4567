using System;
using System.Text;
using NerraEngine;

// Loads the game's prefabs and resources by name from the folder of their category or group.
public class PrefabLoader
{
    // LoadPrefab's folders by category: 1 to 5, one shared by 6, 7 and 8, 9 and 10; any other category takes
    // the name as the whole path.
    public const string ScreenFolder = "Screens/";
    public const string PopupFolder = "Popups/";
    public const string PanelFolder = "Panels/";
    public const string EffectFolder = "Effects/";
    public const string FighterFolder = "Fighters/";
    public const string PropFolder = "Props/";
    public const string ErrorPopupFolder = "ErrorPopups/";
    public const string CachedPopupFolder = "CachedPopups/";

    // The folders of LoadAsset's groups 0 and 1; any other group takes the name as the whole path.
    public const string AssetFolder0 = "GearMaterials/";
    public const string AssetFolder1 = "BodyMaterials/";

    // The message of a missing resource: MissingPrefix + path + MissingSuffix.
    public const string MissingPrefix = "The resource \"";
    public const string MissingSuffix = "\" does not exist";

    // Every prefab load asks the engine for an object of this type.
    public static readonly Type gameObjectType;

    static PrefabLoader()
    {
        gameObjectType = typeof(GameObject);
    }

    public PrefabLoader()
    {
    }

    public static string CategoryFolder(int category)
    {
        switch (category)
        {
        case 1: return ScreenFolder;
        case 2: return PopupFolder;
        case 3: return PanelFolder;
        case 4: return EffectFolder;
        case 5: return FighterFolder;
        case 6:
        case 7:
        case 8: return PropFolder;
        case 9: return ErrorPopupFolder;
        case 10: return CachedPopupFolder;
        default: return "";
        }
    }

    // The resource path of a prefab name in a category's folder.
    public static string PrefabPath(string name, int category)
    {
        StringBuilder path = new StringBuilder();
        path.Append(CategoryFolder(category));
        path.Append(name);
        return path.ToString();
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

    // The game object at the category's path; a missing one, or a resource of another kind, raises, naming
    // the path. Nothing is cached: the next call looks again.
    public static GameObject LoadPrefab(string name, int category)
    {
        string path = PrefabPath(name, category);
        GameObject loaded = Resources.Load(path, gameObjectType) as GameObject;
        if (loaded == null)
            throw new Exception(MissingPrefix + path + MissingSuffix);
        return loaded;
    }

    // The engine object at the group's path, whatever its type (the character table loads materials
    // through it); a missing one raises, naming the path. Nothing is cached.
    public static NerraEngine.Object LoadAsset(string name, int group)
    {
        string path = AssetPath(name, group);
        NerraEngine.Object loaded = Resources.Load(path);
        if (loaded == null)
            throw new Exception(MissingPrefix + path + MissingSuffix);
        return loaded;
    }
}

// The fighter prefabs the character pool loads up front: the character table's prefab names of the types
// 1, 6, 3, 5, 2 and 4, in this order.
public static class CharacterPreloadList
{
    public static readonly PoolObject[] Entries;

    static CharacterPreloadList()
    {
        Entries = new PoolObject[]
        {
            new PoolObject(CharacterDatabase.PrefabNameOf(CharacterType.Fighter1)),
            new PoolObject(CharacterDatabase.PrefabNameOf(CharacterType.Fighter6)),
            new PoolObject(CharacterDatabase.PrefabNameOf(CharacterType.Fighter3)),
            new PoolObject(CharacterDatabase.PrefabNameOf(CharacterType.Fighter5)),
            new PoolObject(CharacterDatabase.PrefabNameOf(CharacterType.Fighter2)),
            new PoolObject(CharacterDatabase.PrefabNameOf(CharacterType.Fighter4)),
        };
    }
}
