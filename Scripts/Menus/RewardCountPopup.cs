using System;
using System.Collections;
using NerraEngine;
using Vintar.Common;

// A message whose amount counts down into the player's balance when its button is pressed: over
// countDuration seconds of game time the amount is credited bit by bit, the label showing what is left, and
// the credits add up to exactly the amount however the frames fall. Only the first press counts.
public class RewardCountPopup : MessagePopup
{
    // The name under which the count's sound coroutine would run; stopped when the count ends.
    public const string CountSoundRoutine = "PlayCountSound";

    public UIElement coinIcon;
    public AudioClip countSound;
    public float countDuration = 1.0f;
    [NonSerialized]
    public bool counting;

    // onDone runs with the popup's hide as its continuation once the whole amount is credited.
    public void Show(string message, int amount, string buttonCaption, Action<Action> onDone)
    {
        counting = false;
        if (VolumeSettings.SoundVolume > 0.0f)
            SoundsManager.PlayEffect(countSound);
        PopupButton button = new PopupButton(this, amount, onDone);
        Show(message, Decimal(amount), buttonCaption, button.Clicked, false);
        // The coin and the amount centred as a pair.
        Transform coin = coinIcon.GetCachedTransform();
        Transform label = textLabel.GetCachedTransform();
        float width = Mathf.Abs(coin.localPosition.x - label.localPosition.x) + textLabel.GetPrintedSize().x;
        float shift = -width / 2.0f - coin.localPosition.x;
        PlaceX(coinIcon, coin.localPosition.x + shift);
        PlaceX(textLabel, label.localPosition.x + shift);
    }

    // Credits the amount over countDuration in the game's scaled time; onDone then gets the argument.
    public IEnumerator TransferAmount(int amount, Action<Action> onDone, Action argument)
    {
        float t = 0.0f;
        int moved = 0;
        while (t < countDuration)
        {
            int v = (int)(amount * t / countDuration);
            UserManager.ChangeBalance(v - moved);
            if (textLabel != null)
                textLabel.text = Decimal(amount - v);
            moved = v;
            yield return null;
            t += GameSpeedManager.DeltaTime;
        }
        UserManager.ChangeBalance(amount - moved);
        if (textLabel != null)
            textLabel.text = Decimal(0);
        GameUtils.InvokeIfSet(onDone, argument);
        if (this != null)
            StopCoroutine(CountSoundRoutine);
    }
}

// The reward popup's button handler: the first press starts the count, later ones do nothing. The count
// runs on the shared host: the popup's tweener re-enables the popup's object at the end of its fade, which
// would stop a count running on the popup half-way, with part of the amount credited.
public class PopupButton
{
    readonly Action<Action> onDone;
    readonly RewardCountPopup popup;
    readonly int value;

    public PopupButton(RewardCountPopup popup, int value, Action<Action> onDone)
    {
        this.popup = popup;
        this.value = value;
        this.onDone = onDone;
    }

    public void Clicked(Action next)
    {
        if (popup.counting)
            return;
        popup.counting = true;
        CoroutineHost.Start(popup.TransferAmount(value, onDone, next));
    }
}
