using System;
using NerraEngine;

// Fades a widget's alpha between 0 and MaxAlpha with its tweener's progress; its colour stays as it is.
public class WidgetAlphaTween : Tweener
{
    public UIWidget Widget;
    public float MaxAlpha = 1.0f;

    protected override void OnStateChanged(InternalState newState)
    {
        if (newState == InternalState.AtStart)
            SetAlpha(0.0f);
        else if (newState == InternalState.AtEnd)
            SetAlpha(MaxAlpha);
    }

    protected override void OnTweenUpdate(InternalState currentState, float value)
    {
        SetAlpha(MaxAlpha * value);
    }

    void SetAlpha(float alpha)
    {
        Color colour = Widget.color;
        colour.a = alpha;
        Widget.SetColor(colour);
    }
}

// Fades a widget or panel with its tweener's progress; the blocker takes input while the element is shown
// or fading in, not while it is hidden or fading out.
public class ElementAlphaTween : Tweener
{
    public UIElement Element;
    public Collider Blocker;

    protected override void OnStateChanged(InternalState newState)
    {
        switch (newState)
        {
        case InternalState.AtStart:
            Element.alpha = 0.0f;
            Blocker.enabled = false;
            break;
        case InternalState.AtEnd:
            Element.alpha = 1.0f;
            Blocker.enabled = true;
            break;
        case InternalState.PlayingForward:
            Blocker.enabled = true;
            break;
        case InternalState.PlayingBackward:
            Blocker.enabled = false;
            break;
        }
    }

    protected override void OnTweenUpdate(InternalState currentState, float value)
    {
        Element.alpha = value;
    }
}

// A badge drawn just above its parent widget, with an extra part shown on request and a gauge.
public class WidgetBadge : ShowHideBehaviour
{
    public UIWidget Widget;
    public UIProgressControl Gauge;
    public GameObject Extra;
    public UIWidget ParentWidget;
    public bool ExtraActive;

    public override void Initialize()
    {
        ParentWidget = GetCachedTransform().parent.GetComponent<UIWidget>();
        Widget.gameObject.layer = ParentWidget.gameObject.layer;
        Widget.SetDepth(ParentWidget.depth + 1);
        Extra.SetActive(ExtraActive);
    }

    public override void Hide()
    {
        base.Hide();
        Extra.SetActive(false);
    }

    public void ShowWithExtra()
    {
        base.Show();
        Extra.SetActive(true);
    }

    public void HideExtra()
    {
        Extra.SetActive(false);
    }

    public void AddDepth(int n)
    {
        Widget.SetDepth(Widget.depth + n);
    }

    public void SetGauge(float v)
    {
        Gauge.value = Mathf.Max(0.0f, v);
    }
}

// An on/off setting kept in the player preferences: 1 is on, anything else (a missing key reads 0) off.
public class StoredSwitch : MonoBehaviour
{
    public const string Key = "StoredSwitchOn";

    public static bool Get()
    {
        return PlayerPrefs.GetInt(Key, 0) == 1;
    }

    public static void Set(bool on)
    {
        PlayerPrefs.SetInt(Key, on ? 1 : 0);
    }
}

// A debug catalogue of names: six fixed lists and 40 generated ones, and a flag that reports every set.
public class NameCatalog : MonoBehaviour
{
    public const string GeneratedPrefix = "Guest";

    [NonSerialized] public Action<bool> FlagChanged;
    public string[] FirstNames = { "Ada", "Ben", "Cleo", "Dario", "Elin", "Femi", "Gus", "Hana", "Ivo", "Jade",
        "Kai", "Lena", "Milo", "Nia", "Oren", "Pia", "Quin", "Rosa", "Sami", "Tess", "Udo", "Vera", "Wes", "Xena",
        "Yuri", "Zoe", "Arlo", "Bea", "Cyrus", "Dina", "Emil", "Faye", "Gino", "Hugo", "Ines", "Joel", "Kira",
        "Leo", "Maya", "Nico", "Olga", "Pavel", "Rhea" };
    public string[] FamilyNames = { "Adler", "Brandt", "Castell", "Dorn", "Ebner", "Falk", "Gruber", "Hahn",
        "Imhof", "Jung", "Keller", "Lang", "Maier", "Noll", "Ott", "Pohl", "Quast", "Roth", "Seidel", "Thal",
        "Uhl", "Vogt", "Wolf", "Xander", "Yilmaz", "Zeller", "Amsel", "Berg", "Claus", "Dietz", "Engel" };
    public string[] Towns = { "Ashford", "Brookvale", "Coldharbour", "Deepwell", "Eastmoor", "Fernhill",
        "Glenrock", "Highcliff", "Ironbridge", "Juniper", "Kingsmere", "Longford", "Millbrook", "Northgate",
        "Oakridge", "Pinehurst" };
    public string[] Colours = { "Amber", "Blue", "Crimson", "Denim", "Emerald", "Fawn", "Gold", "Hazel",
        "Indigo", "Jade", "Khaki", "Lilac", "Maroon", "Navy" };
    public string[] Seasons = { "Spring", "Summer", "Autumn", "Winter" };
    public string[] Ranks = { "Novice", "Pupil", "Adept", "Fighter", "Veteran", "Expert", "Master", "Champion",
        "Legend" };
    public bool Flag;

    // Prefix, then the digits of i and of j, for i = 0..3 and j = 0..9.
    public string[] GeneratedNames()
    {
        string[] names = new string[40];
        for (int i = 0; i < 4; ++i)
        {
            for (int j = 0; j < 10; ++j)
                names[i * 10 + j] = GeneratedPrefix + i + j;
        }
        return names;
    }

    public string[] AllNames()
    {
        string[][] lists = { FirstNames, FamilyNames, Towns, Colours, Seasons, Ranks, GeneratedNames() };
        int count = 0;
        foreach (string[] list in lists)
            count += list.Length;
        string[] all = new string[count];
        int at = 0;
        foreach (string[] list in lists)
        {
            list.CopyTo(all, at);
            at += list.Length;
        }
        return all;
    }

    public bool GetFlag()
    {
        return Flag;
    }

    // Reports every set, also of the value already held.
    public void SetFlag(bool b)
    {
        Flag = b;
        GameUtils.InvokeIfSet(FlagChanged, b);
    }
}

// A debug panel's layout for testing every animation type: half the types plus one columns, rows filling
// nine tenths of the screen height. It draws nothing.
public class AnimationTestPanel : MonoBehaviour
{
    public const string PlayMessage = "PlayTestAnimation";

    public Animations.Type[] Types;
    public int Columns;
    public int RowHeight;
    public bool Shown;

    void Start()
    {
        Types = (Animations.Type[])Enum.GetValues(typeof(Animations.Type));
        Columns = ColumnsFor(Types.Length);
        RowHeight = (int)(Screen.height * 0.9f) / Columns;
    }

    public static int ColumnsFor(int typeCount)
    {
        return typeCount / 2 + 1;
    }

    void OnGUI()
    {
    }

    public void SetShown(bool b)
    {
        Shown = b;
        MenuScreenManager manager = ServiceObjectStartup.ScreenManager;
        if (manager != null)
            manager.SetDebugScreenShown(b);
    }

    public bool IsShown()
    {
        return Shown;
    }

    public void Send(Animations.Type type)
    {
        gameObject.SendMessage(PlayMessage, type, SendMessageOptions.DontRequireReceiver);
    }
}
