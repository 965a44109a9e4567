using System;
using System.Collections.Generic;
using NerraEngine;

// One pair of the character icon list: the x of its two icons and the sprite showing the pair's style.
[Serializable]
public class CharacterSlotLayout
{
    public UISpriteWidget classSprite;
    public float firstX;
    public float secondX;
}

// The row of the six character icons in three pairs: each marked owned, picked, not owned or obtainable from
// the owned characters; a tap on a pickable icon picks its character and reports it once.
public class CharacterIconList : ShowHideItem
{
    public CharacterSlotLayout pairLayout1;
    public CharacterSlotLayout pairLayout2;
    public CharacterSlotLayout pairLayout3;
    [NonSerialized]
    public List<GameSelectionCharIcon> icons;
    public GameObject iconPrefab;
    public GameObject iconParent;
    public InfoBubble infoBubble;
    [NonSerialized]
    public GameSelectionCharIcon selectedIcon;
    [NonSerialized]
    public Action<CharacterData> onCharacterPicked;
    public float markerDelayStep = 1.0f;
    // False: only owned icons (states 1 and 2) can be picked.
    public bool allowAnyPick = true;
    // True: a pick shows the owned character's power in the bubble.
    public bool showInfoBubble;

    public override void Initialize()
    {
        icons = null;
        if (infoBubble != null)
            infoBubble.Initialize();
    }

    public void Build(List<CharacterInformation> owned, CharacterInformation selected, bool highlight,
        Action<CharacterData> picked)
    {
        if (icons == null || icons.Count == 0)
        {
            icons = new List<GameSelectionCharIcon>(CharacterDatabase.Get().Count);
            AddIcon(CharacterType.Fighter2, pairLayout1, true);
            AddIcon(CharacterType.Fighter4, pairLayout1, false);
            AddIcon(CharacterType.Fighter3, pairLayout2, true);
            AddIcon(CharacterType.Fighter1, pairLayout2, false);
            AddIcon(CharacterType.Fighter5, pairLayout3, true);
            AddIcon(CharacterType.Fighter6, pairLayout3, false);
        }
        onCharacterPicked = picked;
        UpdateIcons(owned, selected, highlight);
    }

    void AddIcon(CharacterType type, CharacterSlotLayout layout, bool first)
    {
        GameSelectionCharIcon icon = UITools.AddChild(iconParent, iconPrefab).GetComponent<GameSelectionCharIcon>();
        icon.Setup(type, OnIconClicked, layout, first ? layout.firstX : layout.secondX);
        icons.Add(icon);
    }

    // Null owned: every icon owned, the picks untouched. Empty: nothing owned, nothing picked.
    public void UpdateIcons(List<CharacterInformation> owned, CharacterInformation selected, bool highlight)
    {
        if (icons == null)
            return;
        foreach (GameSelectionCharIcon icon in icons)
        {
            if (owned == null)
            {
                icon.SetState(1);
                continue;
            }
            int newState;
            bool picked = false;
            if (owned.Count == 0)
                newState = 5;
            else
            {
                newState = highlight ? 4 : 3;
                CharacterType type = icon.GetCharacterData().Type;
                CharacterInformation match = owned.Find(c => TypeOf(c) == type);
                if (match != null)
                {
                    newState = 2;
                    picked = selected != null && TypeOf(selected) == type;
                    if (picked)
                        selectedIcon = icon;
                    else
                        newState = 1;
                }
            }
            icon.SetState(newState);
            icon.SetSelected(picked);
        }
    }

    public void Refresh(List<CharacterInformation> owned, CharacterInformation selected, bool highlight)
    {
        UpdateIcons(owned, selected, highlight);
    }

    public void SetHighlight(bool on)
    {
        if (icons == null)
            return;
        int from = on ? 3 : 4;
        foreach (GameSelectionCharIcon icon in icons)
        {
            if (icon.GetState() == from)
                icon.SetState(on ? 4 : 3);
        }
    }

    public bool CanPick(GameSelectionCharIcon icon)
    {
        int s = icon.GetState();
        return allowAnyPick || s == 1 || s == 2;
    }

    public void OnIconClicked(GameSelectionCharIcon icon)
    {
        if (!CanPick(icon))
            return;
        if (showInfoBubble && infoBubble != null)
        {
            CharacterType type = icon.GetCharacterData().Type;
            UserInformation user = UserManager.CurrentUser;
            CharacterInformation match = user != null && user.Characters != null ?
                user.Characters.Find(c => TypeOf(c) == type) : null;
            if (match != null)
                infoBubble.ShowAt(match.GetTotalPower().ToString(System.Globalization.CultureInfo.InvariantCulture),
                    icon.GetTopAnchor());
            else
                infoBubble.Hide();
        }
        if (icon != selectedIcon)
        {
            if (selectedIcon != null)
                selectedIcon.SetSelected(false);
            selectedIcon = icon;
            icon.SetSelected(true);
            GameUtils.InvokeIfSet(onCharacterPicked, icon.GetCharacterData());
        }
    }

    public override void Show()
    {
        base.Show();
        if (icons == null)
            return;
        foreach (GameSelectionCharIcon icon in icons)
        {
            CharacterSlotLayout layout = icon.GetLayoutData();
            RockPaperScissorsData style = icon.GetCharacterData().Style;
            if (layout != null && layout.classSprite != null && style != null)
                layout.classSprite.spriteName = style.GetSpriteName(0);
        }
    }

    public override void Hide()
    {
        base.Hide();
        if (infoBubble != null)
            infoBubble.Hide();
        HideMarkers();
    }

    // The markers one after another, markerDelayStep seconds apart, the first at once.
    public void ShowMarkers()
    {
        if (icons == null)
            return;
        float delay = 0.0f;
        foreach (GameSelectionCharIcon icon in icons)
        {
            IconMarker marker = icon.GetMarker();
            if (marker != null)
            {
                marker.SetDelay(delay);
                marker.Show();
            }
            delay += markerDelayStep;
        }
    }

    public void HideMarkers()
    {
        if (icons == null)
            return;
        foreach (GameSelectionCharIcon icon in icons)
        {
            if (icon.HasMarker())
                icon.GetMarker().HideObject();
        }
    }

    // A character without a description matches no icon.
    static CharacterType TypeOf(CharacterInformation character)
    {
        return character != null && character.characterData != null ? character.characterData.Type : CharacterType.None;
    }
}
