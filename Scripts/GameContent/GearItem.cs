using System;
using System.Globalization;
using NerraEngine;

// One row of a fighter's gear list: the gear's icon, name, bonus and price, whether the player owns it, wears
// it or must first own the level below, and the action its buttons offer. A click reports (gear, action) to
// onButton; presses and drags on the buttons scroll the list.
public class GearItem : MonoBehaviour
{
    public enum ButtonType
    {
        Buy = 0,
        // Never produced by a row.
        Reserved = 1,
        Equip = 2,
        Equipped = 3,
        Select = 4,
        Selected = 5,
    }

    public const string BonusPattern = "+{0}";

    public UISpriteWidget iconSprite;
    public UIWidget priceIcon;
    public UISpriteWidget buttonSprite;
    public MonoBehaviour buttonBehaviour;
    public SpriteSwapButton buttonSwap;
    public UITextWidget nameLabel;
    public UITextWidget bonusLabel;
    public UITextWidget priceLabel;
    public UITextWidget captionLabel1;
    public UITextWidget captionLabel2;
    public UITextWidget buttonLabel;
    public GameObject buyButton;
    public GameObject rowButton;
    public GameObject actionButton;
    public GameObject availableObject;
    public GameObject lockedObject;
    [NonSerialized]
    public GearScreenState listContext;
    [NonSerialized]
    public Gear gear;
    [NonSerialized]
    public Action<Gear, ButtonType> onButton;
    public string activeSprite;
    public string selectedSprite;
    public string equippedSprite;
    public string equipNormalSprite;
    public string equipPressedSprite;
    public string equippedNormalSprite;
    public string equippedPressedSprite;
    public ButtonType buttonType;

    public void Init(GearScreenState context)
    {
        listContext = context;
        captionLabel1.SetText(LocalizedText.Get(TextId.GearPriceCaption));
        captionLabel2.SetText(LocalizedText.Get(TextId.GearBonusCaption));
        GameObject[] buttons = { buyButton, rowButton, actionButton };
        foreach (GameObject button in buttons)
            UIInputHooks.FindOrAdd(button).onSignal2 += OnButtonClicked;
        RecyclingList list = context.list;
        if (list != null && list.Scroller != null)
        {
            foreach (GameObject button in buttons)
            {
                UIInputHooks hooks = UIInputHooks.FindOrAdd(button);
                hooks.onDragDelta += OnButtonDragged;
                hooks.onPressed += OnButtonPressed;
            }
        }
    }

    public void SetCallback(Action<Gear, ButtonType> callback)
    {
        onButton = callback;
    }

    public void SetGear(GearData gearData)
    {
        gear = null;
        bool owned;
        bool locked;
        gear = ResolveGear(gearData, out owned, out locked);
        if (gear == null)
            return;
        iconSprite.spriteName = gearData.IconSpriteName;
        nameLabel.SetText(gearData.Name);
        GearOffer offer = gearData.Offer;
        bonusLabel.SetText(string.Format(CultureInfo.InvariantCulture, BonusPattern, (object)offer.Bonus));
        if (owned)
        {
            buyButton.SetActive(false);
            availableObject.SetActive(false);
            actionButton.SetActive(true);
            lockedObject.SetActive(false);
            CharacterInformation character = listContext.character;
            switch ((int)offer.Slot)
            {
            case 0:
                ShowOwnedState(character.GetGearSlot0(), gearData);
                break;
            case 1:
                ShowOwnedState(character.GetGearSlot1(), gearData);
                break;
            case 2:
                ShowOwnedState(character.GetGearSlot2(), gearData);
                break;
            case 3:
                ShowOwnedState(character.GetGearSlot3(), gearData);
                break;
            }
        }
        else
        {
            availableObject.SetActive(!locked);
            buyButton.SetActive(!locked);
            actionButton.SetActive(false);
            lockedObject.SetActive(locked);
            ShowPrice(offer.Price);
            ShowUnownedState(listContext.selectedGear, gear);
        }
    }

    // The owned gear of that id, else a new one on the fighter's data; a level above 1 stays locked until the
    // level below of the same slot is owned.
    public Gear ResolveGear(GearData gearData, out bool owned, out bool locked)
    {
        CharacterInformation character = listContext.character;
        locked = false;
        if (gearData.Offer.ModelNumber != 1)
            locked = !character.ownedGear.Exists(new PreviousGearLevelMatch(gearData.Offer).Matches);
        foreach (Gear candidate in character.ownedGear)
        {
            if (candidate.Id == gearData.Id)
            {
                owned = true;
                return candidate;
            }
        }
        owned = false;
        return new Gear(gearData.Id, character.characterData);
    }

    void ShowOwnedState(Gear equipped, GearData gearData)
    {
        if (equipped == null || equipped.Id != gearData.Offer.GearId)
        {
            buttonType = ButtonType.Equip;
            buttonBehaviour.enabled = true;
            buttonSprite.spriteName = activeSprite;
            buttonSwap.SetNormalSprite(equipNormalSprite);
            buttonSwap.SetPressedSprite(equipPressedSprite);
            buttonLabel.SetText(LocalizedText.Get(TextId.GearEquip));
        }
        else
        {
            buttonType = ButtonType.Equipped;
            buttonBehaviour.enabled = false;
            buttonSprite.spriteName = equippedSprite;
            buttonSwap.SetNormalSprite(equippedNormalSprite);
            buttonSwap.SetPressedSprite(equippedPressedSprite);
            buttonLabel.SetText(LocalizedText.Get(TextId.GearEquipped));
        }
    }

    void ShowUnownedState(Gear selected, Gear shown)
    {
        if (selected == null || selected.Id != shown.Id)
        {
            buttonType = ButtonType.Select;
            buttonBehaviour.enabled = true;
            buttonSprite.spriteName = activeSprite;
        }
        else
        {
            buttonType = ButtonType.Selected;
            buttonBehaviour.enabled = false;
            buttonSprite.spriteName = selectedSprite;
        }
    }

    // The label and the icon side by side about the row's centre line.
    void ShowPrice(int price)
    {
        priceLabel.SetText(price.ToString(CultureInfo.InvariantCulture));
        int half = (priceLabel.width + priceIcon.width) / 2;
        Transform label = priceLabel.transform;
        Vector3 at = label.localPosition;
        label.localPosition = new Vector3(half, at.y, at.z);
        Transform icon = priceIcon.transform;
        at = icon.localPosition;
        icon.localPosition = new Vector3(-half, at.y, at.z);
    }

    public void OnButtonClicked(GameObject clicked)
    {
        if (onButton == null)
            return;
        if (clicked == buyButton)
            onButton(gear, ButtonType.Buy);
        else if (clicked == rowButton || clicked == actionButton)
            onButton(gear, buttonType);
    }

    public void OnButtonPressed(GameObject go, bool pressed)
    {
        listContext.list.Scroller.NotifyPress(pressed);
    }

    public void OnButtonDragged(GameObject go, Vector2 delta)
    {
        listContext.list.Scroller.NotifyDrag(delta);
    }

    // Whether an owned gear is the one a level below the captured gear in the same slot. Gear whose data
    // the fighter does not know has neither.
    sealed class PreviousGearLevelMatch
    {
        readonly GearOffer gear;

        public PreviousGearLevelMatch(GearOffer gear)
        {
            this.gear = gear;
        }

        public bool Matches(Gear x)
        {
            if (x == null || x.Data == null || x.Data.Offer == null)
                return false;
            GearOffer offer = x.Data.Offer;
            return offer.ModelNumber == gear.ModelNumber - 1 && offer.Slot == gear.Slot;
        }
    }
}
