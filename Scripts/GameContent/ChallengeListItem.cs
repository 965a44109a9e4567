using System;
using NerraEngine;

// One row of the challenge list: the opponent's name and picture and the challenge's status line, sprite and
// button look. A click on the button reports the challenge with the action its status offers; a row inside a
// scroll area hands its presses and drags to it once attached.
public class ChallengeListItem : MonoBehaviour
{
    public GameObject button;
    public UITextureWidget avatarTexture;
    public UITextWidget nameLabel;
    public UITextWidget statusLabel;
    [NonSerialized]
    public UISpriteWidget statusSprite;
    [NonSerialized]
    public SpriteSwapButton statusStyle;
    [NonSerialized]
    public Action<Challenge, int> onStatusClicked;
    [NonSerialized]
    public Challenge challenge;

    void Start()
    {
        UIInputHooks.FindOrAdd(button).onSignal2 += OnButtonClicked;
        statusSprite = button.GetComponent<UISpriteWidget>();
        statusStyle = button.GetComponent<SpriteSwapButton>();
    }

    public void Show(Challenge shown)
    {
        challenge = shown;
        ChallengeStatusStyle style = ChallengeStatusStyles.GetStyle((int)shown.Status, string.Empty);
        nameLabel.SetText(shown.Participant.GetDisplayName());
        statusLabel.SetText(style.message);
        statusLabel.SetStyleId(style.labelStyle);
        statusSprite.spriteName = style.rowSprite;
        button.collider.enabled = style.buttonEnabled;
        statusStyle.SetNormalSprite(style.buttonNormalSprite);
        statusStyle.SetPressedSprite(style.buttonPressedSprite);
        avatarTexture.mainTexture = shown.Participant.GetAvatar();
    }

    // The row and its button scroll the area: their presses join the handlers they have, their drags
    // replace them.
    public void AttachToScrollView(UIScrollArea panel)
    {
        ScrollEventForwarder forwarder = new ScrollEventForwarder(panel);
        UIInputHooks own = UIInputHooks.FindOrAdd(gameObject);
        own.onPressed += forwarder.OnPressOwn;
        own.onDragDelta = forwarder.OnDragOwn;
        UIInputHooks other = UIInputHooks.FindOrAdd(button);
        other.onPressed += forwarder.OnPressOther;
        other.onDragDelta = forwarder.OnDragOther;
    }

    // A row that shows no challenge yet ignores the click.
    public void OnButtonClicked(GameObject sender)
    {
        if (challenge == null)
            return;
        int code = ActionCode(challenge.Status);
        if (code >= 0 && onStatusClicked != null)
            onStatusClicked(challenge, code);
    }

    // The action a click offers for the status, tested in this order; -1 for none.
    public static int ActionCode(ChallengeStatus status)
    {
        switch ((int)status)
        {
        case -3:
            return 6;
        case 0:
        case -1:
        case -2:
            return 1;
        case 5:
            return 4;
        case 4:
            return 5;
        case 2:
        case -4:
            return 0;
        default:
            return -1;
        }
    }

    // Hands the press and drag notifications of two objects to one scroll area.
    sealed class ScrollEventForwarder
    {
        readonly UIScrollArea target;

        public ScrollEventForwarder(UIScrollArea target)
        {
            this.target = target;
        }

        public void OnPressOwn(GameObject go, bool pressed)
        {
            target.NotifyPress(pressed);
        }

        public void OnDragOwn(GameObject go, Vector2 delta)
        {
            target.NotifyDrag(delta);
        }

        public void OnPressOther(GameObject go, bool pressed)
        {
            target.NotifyPress(pressed);
        }

        public void OnDragOther(GameObject go, Vector2 delta)
        {
            target.NotifyDrag(delta);
        }
    }
}
