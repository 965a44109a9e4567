using System.Collections.Generic;
using NerraEngine;

// Gives the sprite widget on its object a button's feel: the pressed sprite while pressed, the normal one
// otherwise, a click sound on a press while effects are on, and a press that turns into a drag longer than
// DragCancelDistance drops the pressed look. The click's action is other components' business.
public class SpriteSwapButton : MonoBehaviour
{
    public static readonly string[] DefaultClickSounds = { "Sounds/ButtonClickA", "Sounds/ButtonClickB", "Sounds/ButtonClickC" };
    public const float DragCancelSquaredDistance = 1600.0f;

    static RandomCycler<string> clickSoundPicker;

    // Kept for the prefabs that set it; not used here.
    public GameObject linkedObject;
    public string normalSprite;
    public string pressedSprite;
    public AudioClip clickSound;

    UISpriteWidget sprite;
    bool isPressed;
    Vector2 dragDistance;

    public bool IsPressed
    {
        get { return isPressed; }
    }

    public string GetNormalSprite()
    {
        return normalSprite;
    }

    public void SetNormalSprite(string name)
    {
        normalSprite = name;
        if (!isPressed)
            Show(name);
    }

    public string GetPressedSprite()
    {
        return pressedSprite;
    }

    public void SetPressedSprite(string name)
    {
        pressedSprite = name;
        if (isPressed)
            Show(name);
    }

    public UISpriteWidget GetSprite()
    {
        if ((object)sprite == null)
            sprite = GetComponent<UISpriteWidget>();
        return sprite;
    }

    void Start()
    {
        SoundsManager.PreloadClips(new List<string>(DefaultClickSounds));
        UISpriteWidget widget = GetSprite();
        normalSprite = widget != null ? widget.spriteName : null;
        // A prefab without a pressed sprite loads it empty, not null.
        if (string.IsNullOrEmpty(pressedSprite))
            pressedSprite = normalSprite;
        UIInputHooks hooks = UIInputHooks.FindOrAdd(gameObject);
        hooks.onPressed += OnPressed;
        hooks.onDragDelta += OnDragged;
    }

    public void OnPressed(GameObject go, bool pressed)
    {
        if (pressed)
        {
            dragDistance = Vector2.zero;
            Show(pressedSprite);
            PlayClickSound();
        }
        else if (isPressed)
        {
            Show(normalSprite);
        }
        isPressed = pressed;
    }

    public void OnDragged(GameObject go, Vector2 delta)
    {
        dragDistance += delta;
        if (dragDistance.x * dragDistance.x + dragDistance.y * dragDistance.y > DragCancelSquaredDistance)
        {
            isPressed = false;
            Show(normalSprite);
        }
    }

    public void PlayClickSound()
    {
        if (SoundSettings.EffectsVolume <= 0.0f)
            return;
        if (clickSound == null)
            PlayDefaultClickSound();
        else
            SoundsManager.PlayEffect(clickSound);
    }

    public static void PlayDefaultClickSound()
    {
        if (clickSoundPicker == null)
            clickSoundPicker = new RandomCycler<string>(DefaultClickSounds);
        SoundsManager.PlayEffect(clickSoundPicker.Next());
    }

    // A widget missing from the object shows nothing.
    void Show(string name)
    {
        UISpriteWidget widget = GetSprite();
        if (widget != null)
            widget.spriteName = name;
    }
}
