using System;
using System.Collections;
using NerraEngine;

// Flies between two world positions along its tweener's progress while a curve sets its alpha; hidden at
// either end of a flight.
public class FlyingPopup : ShowHideBehaviour
{
    public AnimationCurve alphaCurve;
    public Tweener tweener;
    public UIWidget widget;
    public int easeType;
    public int easeMode = -1;
    public float duration = 1.0f;

    public override void Initialize()
    {
        widget = GetComponent<UIWidget>();
        tweener = GetComponent<Tweener>();
        tweener.easeType = easeType;
        tweener.easeMode = easeMode;
        tweener.duration = duration;
        Hide();
    }

    public override void Show()
    {
        base.Show();
        widget.alpha = 1.0f;
    }

    // A flight started while one runs starts again from from; the earlier flight's callback is dropped.
    public void FlyBetween(Vector3 from, Vector3 to, Action onDone)
    {
        Transform t = GetCachedTransform();
        t.position = from;
        tweener.SnapToStart();
        Show();
        tweener.SetProgressChangedHandler((state, value) =>
        {
            if (state == Tweener.InternalState.AtEnd)
            {
                t.position = to;
            }
            else if (state == Tweener.InternalState.PlayingForward)
            {
                t.position = Vector3.Lerp(from, to, value);
                widget.alpha = alphaCurve != null ? alphaCurve.Evaluate(value) : 1.0f;
            }
        });
        tweener.PlayForward(() =>
        {
            Hide();
            GameUtils.InvokeIfSet(onDone);
        });
    }
}

// Slides a message in and reports a tap on the panel, but only once the slide has finished.
public class TapMessagePanel : ShowHideBehaviour
{
    public UITextWidget captionA;
    public UITextWidget captionB;
    public UITextWidget captionC;
    public UITweenBase slideTween;
    public UITextWidget messageLabel;
    public UITextWidget captionD;
    public Collider tapCollider;
    public Action onTapped;

    public override void Initialize()
    {
        captionA.SetText(LocalizedText.Get(TextId.StyleRock));
        captionB.SetText(LocalizedText.Get(TextId.StyleScissors));
        captionC.SetText(LocalizedText.Get(TextId.StylePaper));
        captionD.SetText(LocalizedText.Get(TextId.TapToContinueHint));
        UIInputHooks.FindOrAdd(gameObject).onSignal2 = go => GameUtils.InvokeIfSet(onTapped);
    }

    public void ShowMessage(string text, Action tapped)
    {
        messageLabel.SetText(text);
        tapCollider.enabled = false;
        Collider collider = tapCollider;
        slideTween.ReplaceFinishedCallbacks(() => collider.enabled = true);
        slideTween.Rewind();
        slideTween.PlayForward();
        onTapped = tapped;
    }

    public override void Hide()
    {
        base.Hide();
        onTapped = null;
    }
}

// What a move card shows: the move (for its prop) and its name.
public class MoveCard
{
    public RockPaperScissorsData move;
    public string name;

    public MoveCard(RockPaperScissorsData move, string name)
    {
        this.move = move;
        this.name = name;
    }
}

// Shows a move's prop and name; plays in by shrinking from twice its size.
public class MoveCardPanel : ShowHideItem
{
    public UITextWidget titleLabel;
    public GameObject propParent;
    public UITextWidget nameLabel;
    public MoveProp[] propPrefabs1;
    public MoveProp[] propPrefabs2;
    public MoveProp[] propPrefabs3;
    public Tweener tweener;
    public MovePropPool propPool;

    // The prop on show, returned when the next move is shown.
    [NonSerialized]
    public MoveProp shownProp;
    // How often a move was shown: a caller's later step can tell whether another show came since.
    [NonSerialized]
    public int shownCount;

    public override void Initialize()
    {
        propPool = new MovePropPool(propParent, new MoveProp[][] { propPrefabs1, propPrefabs2, propPrefabs3 });
        titleLabel.SetText(LocalizedText.Get(TextId.MoveCardTitle));
        Transform t = tweener.cachedTransform != null ? tweener.cachedTransform : tweener.transform;
        tweener.SetProgressChangedHandler((state, value) =>
        {
            if (state == Tweener.InternalState.PlayingForward)
                t.localScale = Vector3.Lerp(new Vector3(2, 2, 2), Vector3.one, value);
            else if (state == Tweener.InternalState.AtEnd)
                t.localScale = Vector3.one;
        });
    }

    public void ShowMove(MoveCard card)
    {
        base.Show();
        if (shownProp != null)
            propPool.Despawn(shownProp);
        shownProp = propPool.Spawn(card.move != null ? (int)card.move.Value : 1, propParent);
        nameLabel.SetText(card.name);
    }

    public void PlayIn(Action done)
    {
        tweener.PlayForward(done);
    }

    public void PlayOut(Action done)
    {
        tweener.PlayBackward(done);
    }
}

// A white flash of its widget: a fast rise, a hold and a slower fade in game time, then hidden. Showing it
// again restarts the flash from alpha 0.
public class FlashPanel : ShowHideBehaviour
{
    public const string FlashRoutine = "Flash";

    public UIWidget widget;
    public Color flashColour;
    public float speed = 0.8333333f;

    public override void Show()
    {
        base.Show();
        flashColour = Color.white;
        StopCoroutine(FlashRoutine);
        StartCoroutine(FlashRoutine);
    }

    IEnumerator Flash()
    {
        Color c = flashColour;
        c.a = 0.0f;
        widget.color = c;
        float t = 0.0f;
        while (t < 1.0f)
        {
            widget.alpha = Mathf.Lerp(0.0f, 1.0f, t);
            yield return null;
            t += GameSpeedManager.DeltaTime * 10.0f * speed;
        }
        widget.alpha = 1.0f;
        float hold = speed * 0.5f;
        float waited = 0.0f;
        while (waited < hold)
        {
            yield return null;
            waited += GameSpeedManager.DeltaTime;
        }
        t = 0.0f;
        while (t < 1.0f)
        {
            widget.alpha = Mathf.Lerp(1.0f, 0.0f, t);
            yield return null;
            t += GameSpeedManager.DeltaTime * 5.0f * speed;
        }
        widget.alpha = 0.0f;
        Hide();
    }
}
