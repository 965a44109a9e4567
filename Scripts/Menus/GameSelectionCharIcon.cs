using System;
using System.Collections;
using NerraEngine;

// One character of the character icon list: a background in the colour of the character's style, its portrait,
// a look per ownership state, a selection frame and a marker that pulses while the character can be obtained.
// States: 1 owned, 2 owned and picked, 3 not owned, 4 not owned and obtainable, 5 nothing owned at all.
public class GameSelectionCharIcon : MonoBehaviour
{
    // The child holding the icon's IconMarker.
    public const string MarkerChildName = "IconMarker";
    public const string PulseRoutine = "PulseAvailableMarker";
    // Radians of the pulse's sine per second of game time.
    public const float PulseRate = 6.0f;

    public UIWidget backgroundWidget;
    public Behaviour normalLook;
    public Behaviour lockedLook;
    public Behaviour availableLook;
    public UISpriteWidget portraitSprite;
    public Behaviour selectionFrame;
    public UIWidget availableMarker;
    [NonSerialized]
    IconMarker marker;
    [NonSerialized]
    Action<GameSelectionCharIcon> onClicked;
    [NonSerialized]
    GameObject cachedGameObject;
    [NonSerialized]
    CharacterSlotLayout layoutData;
    [NonSerialized]
    CharacterData characterData;
    [NonSerialized]
    int state;

    public GameObject CachedGameObject
    {
        get
        {
            if ((object)cachedGameObject == null)
                cachedGameObject = gameObject;
            return cachedGameObject;
        }
    }

    public CharacterSlotLayout GetLayoutData()
    {
        return layoutData;
    }

    public void Setup(CharacterType type, Action<GameSelectionCharIcon> clicked, CharacterSlotLayout layout, float x)
    {
        characterData = CharacterDatabase.Get()[type];
        onClicked = clicked;
        layoutData = layout;
        transform.localPosition = new Vector3(x, 0.0f, 0.0f);
        // Before the game data gives the character its style the background keeps its colour.
        if (characterData.Style != null)
        {
            Color32 c = characterData.Style.Color;
            SetColor(new Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
        }
        if (portraitSprite != null)
            portraitSprite.spriteName = characterData.IconSpriteName;
    }

    public void SetColor(Color color)
    {
        if (backgroundWidget != null)
            backgroundWidget.SetColor(color);
    }

    public CharacterData GetCharacterData()
    {
        return characterData;
    }

    public void SetCharacterData(CharacterData data)
    {
        characterData = data;
    }

    public int GetState()
    {
        return state;
    }

    // Values outside 1 to 5 are only stored.
    public void SetState(int value)
    {
        if (value == state)
            return;
        state = value;
        if (value < 1 || value > 5)
            return;
        Enable(normalLook, value == 1 || value == 2 || value == 5);
        Enable(lockedLook, value == 3);
        Enable(availableLook, value == 4);
        if (availableMarker != null)
            availableMarker.gameObject.SetActive(value == 4);
        if (value == 4 && CachedGameObject.activeInHierarchy)
            StartCoroutine(PulseRoutine);
    }

    // The frame replaces the normal look of an owned icon; a not-owned icon keeps its state's look.
    public void SetSelected(bool selected)
    {
        Enable(selectionFrame, selected);
        if (state != 3 && state != 4)
            Enable(normalLook, !selected);
    }

    public bool HasMarker()
    {
        return marker != null;
    }

    public IconMarker GetMarker()
    {
        if (marker == null)
            marker = GameUtils.FindInChild<IconMarker>(MarkerChildName, CachedGameObject);
        return marker;
    }

    // The top centre of the background in world space (half the height in whole units).
    public Vector3 GetTopAnchor()
    {
        Transform t = backgroundWidget.transform;
        Vector3 p = t.localPosition;
        int half = backgroundWidget.height / 2;
        return t.TransformPoint(new Vector3(p.x, p.y + half, p.z));
    }

    void Start()
    {
        RegisterInput();
    }

    void OnEnable()
    {
        OnEnabled();
    }

    public void RegisterInput()
    {
        UIInputHooks hooks = UIInputHooks.FindOrAdd(CachedGameObject);
        hooks.onSignal2 += OnClick;
        hooks.onPressed += OnPress;
    }

    // A deactivated object loses its coroutines: the pulse starts again.
    public void OnEnabled()
    {
        if (state == 4)
            StartCoroutine(PulseRoutine);
    }

    public void OnClick(GameObject clicked)
    {
        GameUtils.InvokeIfSet(onClicked, this);
    }

    public void OnPress(GameObject pressedObject, bool pressed)
    {
        if (pressed && VolumeSettings.SoundVolume > 0.0f)
            UISounds.PlayButtonSound();
    }

    // The marker's alpha follows (sin t + 1) / 2 with t in game time, one step a frame, while the state is 4.
    IEnumerator PulseAvailableMarker()
    {
        float t = 0.0f;
        while (state == 4)
        {
            if (availableMarker != null)
            {
                Color c = availableMarker.color;
                c.a = (Mathf.Sin(t) + 1.0f) / 2.0f;
                availableMarker.SetColor(c);
            }
            t += PulseRate * GameSpeedManager.DeltaTime;
            yield return null;
        }
    }

    static void Enable(Behaviour behaviour, bool on)
    {
        if (behaviour != null)
            behaviour.enabled = on;
    }
}
