using System;
using System.Collections.Generic;
using Vintar.Common;

// The player's character in use, its gear changes until they are saved on the game server, and the requests
// that buy gear, add a character and select one. Local state changes only on success; every callback is
// called. Main thread.
public static class CharacterSelection
{
    public static event Action<CharacterInformation> CurrentChanged;
    public static event Action<CharacterInformation> SelectionConfirmed;
    public static event Action<CharacterInformation> GearChanged;
    public static event Action<CharacterData> CharacterNotice;

    // Characters whose gear changed locally and is not saved yet; each at most once.
    public static readonly List<CharacterInformation> DirtyCharacters;

    // The class's own handlers come first: raising CurrentChanged is how Current changes, and a confirmed
    // selection always becomes the character in use.
    static CharacterSelection()
    {
        DirtyCharacters = new List<CharacterInformation>(CharacterDatabase.Get().Count);
        CurrentChanged += character => Current = character;
        SelectionConfirmed += character =>
        {
            Confirmed = character;
            RaiseCurrentChanged(character);
        };
    }

    // The character in use, or null; setting raises nothing.
    public static CharacterInformation Current { get; set; }

    // The character the server last confirmed as selected, or null; setting raises nothing.
    public static CharacterInformation Confirmed { get; set; }

    public static void RaiseCurrentChanged(CharacterInformation character)
    {
        GameUtils.InvokeIfSet(CurrentChanged, character);
    }

    public static void RaiseSelectionConfirmed(CharacterInformation character)
    {
        GameUtils.InvokeIfSet(SelectionConfirmed, character);
    }

    public static void RaiseCharacterNotice(CharacterData character)
    {
        GameUtils.InvokeIfSet(CharacterNotice, character);
    }

    internal static void RaiseGearChanged(CharacterInformation character)
    {
        GameUtils.InvokeIfSet(GearChanged, character);
    }

    static void MarkDirty(CharacterInformation character)
    {
        if (!DirtyCharacters.Contains(character))
            DirtyCharacters.Add(character);
    }

    // Empties slot 0, 1 or 2 of Current; slot 3 is replaced by equipping only, so other types change nothing.
    public static CharacterInformation UnequipGear(int gearType)
    {
        CharacterInformation character = Current;
        if (character == null || gearType < 0 || gearType > 2)
            return character;
        switch (gearType)
        {
            case 0: character.SetGearSlot0(null); break;
            case 1: character.SetGearSlot1(null); break;
            default: character.SetGearSlot2(null); break;
        }
        MarkDirty(character);
        return character;
    }

    // Puts the gear into the slot of its type on Current; gear without data has no type and changes nothing.
    public static CharacterInformation EquipGear(Gear gear)
    {
        CharacterInformation character = Current;
        if (character == null || gear == null || gear.Data == null || gear.Data.Offer == null)
            return character;
        switch ((int)gear.Data.Offer.Slot)
        {
            case 0: character.SetGearSlot0(gear); break;
            case 1: character.SetGearSlot1(gear); break;
            case 2: character.SetGearSlot2(gear); break;
            case 3: character.SetGearSlot3(gear); break;
            default: return character;
        }
        MarkDirty(character);
        return character;
    }

    public static void BuyGear(Gear gear, CharacterInformation character,
        Action<DownloadResult, Gear, CharacterInformation> callback)
    {
        DataParser.SendCharacterGear(gear, character, new GearPurchaseAnswer(gear, character, callback).OnResult);
    }

    // Nothing dirty: success and Current at once, without a request. Otherwise the object is null; a failed
    // save keeps the list for the next attempt.
    public static void SaveGear(Action<DownloadResult, CharacterInformation> callback)
    {
        if (DirtyCharacters.Count == 0)
        {
            GameUtils.InvokeIfSet(callback, DownloadResult.Success, Current);
            return;
        }
        DataParser.SaveEquippedGear(new List<CharacterInformation>(DirtyCharacters), new EquipmentSaveAnswer(callback).OnResult);
    }

    // Gives the player a character of that type, then selects it.
    public static void AddCharacter(CharacterType characterType, Action<DownloadResult, CharacterInformation> callback)
    {
        DataParser.AddCharacter((int)characterType, new CharacterUnlockAnswer(callback).OnResult);
    }

    // The confirmed character again needs no request.
    public static void SelectCharacter(CharacterInformation character, Action<DownloadResult, CharacterInformation> callback)
    {
        if (Confirmed != null && character != null && Confirmed.id == character.id)
        {
            Current = character;
            GameUtils.InvokeIfSet(callback, DownloadResult.Success, Current);
            RaiseCurrentChanged(Current);
            return;
        }
        DataParser.SendSelectedCharacter(character.id, new CharacterSelectAnswer(character, callback).OnResult);
    }

    // Switches Current to the player's first character of that type.
    public static bool SelectOwnedCharacter(CharacterType type)
    {
        UserInformation user = UserManager.CurrentUser;
        if (user == null)
            return false;
        foreach (CharacterInformation character in user.characters)
        {
            if (character.characterData != null && character.characterData.Type == type)
            {
                RaiseCurrentChanged(character);
                return true;
            }
        }
        return false;
    }
}

// The answer of a gear purchase: owned, paid, equipped and announced on success; always reported.
sealed class GearPurchaseAnswer
{
    readonly Gear gear;
    readonly CharacterInformation character;
    readonly Action<DownloadResult, Gear, CharacterInformation> callback;

    public GearPurchaseAnswer(Gear gear, CharacterInformation character, Action<DownloadResult, Gear, CharacterInformation> callback)
    {
        this.gear = gear;
        this.character = character;
        this.callback = callback;
    }

    public void OnResult(DownloadResult result)
    {
        if (result == DownloadResult.Success)
        {
            character.ownedGear.Add(gear);
            UserManager.ChangeBalance(-(gear.Data != null && gear.Data.Offer != null ? gear.Data.Offer.Price : 0));
            CharacterSelection.EquipGear(gear);
            CharacterSelection.RaiseGearChanged(CharacterSelection.Current);
        }
        GameUtils.InvokeIfSet(callback, result, gear, CharacterSelection.Current);
    }
}

// The answer of a gear save: the dirty list cleared on success; the character passed is always null.
sealed class EquipmentSaveAnswer
{
    readonly Action<DownloadResult, CharacterInformation> callback;

    public EquipmentSaveAnswer(Action<DownloadResult, CharacterInformation> callback)
    {
        this.callback = callback;
    }

    public void OnResult(DownloadResult result)
    {
        if (result == DownloadResult.Success)
        {
            CharacterSelection.DirtyCharacters.Clear();
            CharacterSelection.RaiseGearChanged(CharacterSelection.Current);
        }
        GameUtils.InvokeIfSet(callback, result, (CharacterInformation)null);
    }
}

// The answer of a new character: added to the profile and selected, whose answer reports.
sealed class CharacterUnlockAnswer
{
    readonly Action<DownloadResult, CharacterInformation> callback;

    public CharacterUnlockAnswer(Action<DownloadResult, CharacterInformation> callback)
    {
        this.callback = callback;
    }

    public void OnResult(DownloadResult result, CharacterInformation character)
    {
        if (result != DownloadResult.Success || character == null)
        {
            GameUtils.InvokeIfSet(callback, result, CharacterSelection.Current);
            return;
        }
        UserManager.CurrentUser.AddCharacter(character);
        CharacterSelection.SelectCharacter(character, callback);
    }
}

// The answer of a selection: confirmed on success; always reported with the character in use.
sealed class CharacterSelectAnswer
{
    readonly CharacterInformation character;
    readonly Action<DownloadResult, CharacterInformation> callback;

    public CharacterSelectAnswer(CharacterInformation character, Action<DownloadResult, CharacterInformation> callback)
    {
        this.character = character;
        this.callback = callback;
    }

    public void OnResult(DownloadResult result)
    {
        if (result == DownloadResult.Success)
            CharacterSelection.RaiseSelectionConfirmed(character);
        GameUtils.InvokeIfSet(callback, result, CharacterSelection.Current);
    }
}
