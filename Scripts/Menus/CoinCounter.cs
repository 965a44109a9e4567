using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Common;

// The menus' coin display: a button with the balance on a background as wide as the number. It follows the
// current user's balance; changes play one after another: a gain first floats its amount, then counts up with
// a punch of the button, a particle burst and ticks; a loss counts down at once.
public class CoinCounter : ShowHideBehaviour
{
    // The coroutine that counts to a change's target, started by this name.
    public const string CountRoutine = "CountTo";
    // The background's width beyond the printed number.
    public const int BackgroundMargin = 27;
    const float Pi = 3.141593f;

    public GameObject button;
    public ParticleSystem particles;
    public UIWidget background;
    public UITextWidget label;
    // Its audio source's clip is the tick.
    public GameObject tickSoundSource;
    public FloatingAmountLabel floatingLabel = new FloatingAmountLabel();
    [NonSerialized]
    public AudioSource tickSoundProvider;
    [NonSerialized]
    public Action<GameObject> onButtonClicked;
    [NonSerialized]
    public Transform buttonTransform;
    // The pending changes; the head is the one playing and stays until its count ends.
    [NonSerialized]
    public readonly List<Action> queue = new List<Action>();
    public float countDuration = 1.0f;
    public Vector3 punchScale = new Vector3(1, 1, 1);
    [NonSerialized]
    public int lastCoins;
    [NonSerialized]
    public int displayed;
    [NonSerialized]
    public bool tickSounds;
    // Never reset: ticks fall on every other update across counts.
    [NonSerialized]
    public int tickCounter;

    public override void Initialize()
    {
        buttonTransform = button.transform;
        UIInputHooks.FindOrAdd(button).onSignal2 += OnButtonClicked;
        if (tickSoundSource != null)
            tickSoundProvider = tickSoundSource.GetComponent<AudioSource>();
    }

    public void OnButtonClicked(GameObject go)
    {
        GameUtils.InvokeIfSet(onButtonClicked, go);
    }

    public void SetButtonEnabled(bool enabled)
    {
        Collider collider = button.GetComponent<Collider>();
        if (collider != null)
            collider.enabled = enabled;
    }

    // Jumps to the balance: changes still queued or counting are dropped, so that later ones play.
    public override void Show()
    {
        base.Show();
        floatingLabel.Stop();
        StopCoroutine(CountRoutine);
        queue.Clear();
        tickSounds = false;
        buttonTransform.localScale = Vector3.one;
        if (particles != null && particles.isPlaying)
        {
            particles.Clear();
            particles.Stop();
        }
        UserManager.RemoveBalanceChanged(OnCoinsChanged);
        UserManager.AddBalanceChanged(OnCoinsChanged);
        int balance = UserManager.CurrentUser != null ? UserManager.CurrentUser.coins : 0;
        SetDisplayed(balance);
        lastCoins = balance;
    }

    // A count stopped by the hiding plays no ticks afterwards.
    public override void Hide()
    {
        floatingLabel.Stop();
        UserManager.RemoveBalanceChanged(OnCoinsChanged);
        queue.Clear();
        tickSounds = false;
        base.Hide();
    }

    // A counter destroyed while shown no longer hears the balance.
    void OnDestroy()
    {
        UserManager.RemoveBalanceChanged(OnCoinsChanged);
    }

    public void OnCoinsChanged(int balance)
    {
        CounterChange change = new CounterChange(this, lastCoins, balance);
        lastCoins = balance;
        Action queued = change.Run;
        queue.Add(queued);
        if (queue.Count == 1)
            queued();
    }

    // Drops the change that played and starts the following one.
    public void Next()
    {
        if (queue.Count == 0)
            return;
        queue.RemoveAt(0);
        if (queue.Count > 0)
            queue[0]();
    }

    public void SetDisplayed(int value)
    {
        if (tickSounds)
        {
            if (tickCounter % 2 == 0 && tickSoundProvider != null)
                SoundsManager.PlayEffect(tickSoundProvider.clip);
            ++tickCounter;
        }
        displayed = value;
        label.SetText(value.ToString(CultureInfo.InvariantCulture));
        ResizeBackground();
    }

    public void ResizeBackground()
    {
        background.SetWidth((int)label.GetPrintedSize().x + BackgroundMargin);
    }

    // Counts the number to the change's target over countDuration seconds of the game's time; a gain punches
    // the button and bursts the particles on the way.
    public IEnumerator CountTo(CoinChange change)
    {
        tickSounds = true;
        int start = displayed;
        if (change.increased && particles != null)
            particles.Play();
        float elapsed = 0.0f;
        while (elapsed < countDuration)
        {
            float t = elapsed / countDuration;
            SetDisplayed((int)Mathf.Lerp(start, change.target, t));
            if (change.increased)
                buttonTransform.localScale = Vector3.one + punchScale * Mathf.Sin(Pi * t);
            yield return null;
            elapsed += GameSpeedManager.DeltaTime;
        }
        SetDisplayed(change.target);
        buttonTransform.localScale = Vector3.one;
        GameUtils.InvokeIfSet(change.onDone);
        tickSounds = false;
    }
}

// One queued balance change of a coin counter: what its count is told.
public class CoinChange
{
    public Action onDone;
    public int target;
    public bool increased;

    public CoinChange(Action onDone, int target, bool increased)
    {
        this.onDone = onDone;
        this.target = target;
        this.increased = increased;
    }
}

// A balance change as the counter's queue plays it: a gain floats its amount first, then counts.
public class CounterChange
{
    public readonly CoinCounter counter;
    public readonly int oldValue;
    public readonly int newValue;
    public readonly bool increased;
    public readonly Action show;

    public CounterChange(CoinCounter counter, int oldValue, int newValue)
    {
        this.counter = counter;
        this.oldValue = oldValue;
        this.newValue = newValue;
        increased = oldValue < newValue;
        show = Show;
    }

    public void Run()
    {
        if (increased)
            counter.floatingLabel.Show(newValue - oldValue, show);
        else
            show();
    }

    // A counter out of the hierarchy takes the change without a count and goes on with its queue.
    public void Show()
    {
        if (counter.GetCachedGameObject().activeInHierarchy)
        {
            counter.tickSounds = false;
            counter.StartCoroutine(CoinCounter.CountRoutine, new CoinChange(counter.Next, newValue, increased));
        }
        else
        {
            counter.Next();
        }
    }
}

// The amount of a gain floating over the counter for a while: its alpha and rise follow two curves over the
// run's normalised time.
[Serializable]
public class FloatingAmountLabel
{
    public const string AmountFormat = "+{0}";

    public UITextWidget label;
    public AnimationCurve alphaCurve;
    public AnimationCurve riseCurve;
    [NonSerialized]
    public Action<bool> stopHandle;
    public int startY;
    public int endY;
    public float duration = 1.0f;

    public void Show(int amount, Action onDone)
    {
        Cancel();
        label.enabled = true;
        label.SetText(string.Format(CultureInfo.InvariantCulture, AmountFormat, amount));
        GainPopupRun run = new GainPopupRun(this, onDone);
        stopHandle = ProgressTimer.Run(duration, run.Update, run.Done, true);
    }

    public void Stop()
    {
        if (label != null)
            label.enabled = false;
        Cancel();
    }

    // The running display ends without its end step.
    public void Cancel()
    {
        if (stopHandle != null)
            stopHandle(false);
        stopHandle = null;
    }
}

// One display of a floating amount: its steps and its end.
public class GainPopupRun
{
    public readonly FloatingAmountLabel popup;
    public readonly Action onDone;

    public GainPopupRun(FloatingAmountLabel popup, Action onDone)
    {
        this.popup = popup;
        this.onDone = onDone;
    }

    // A missing curve counts as t itself.
    public void Update(float t)
    {
        UITextWidget label = popup.label;
        label.alpha = popup.alphaCurve != null ? popup.alphaCurve.Evaluate(t) : t;
        Transform placed = label.GetCachedTransform();
        Vector3 at = placed.localPosition;
        float k = popup.riseCurve != null ? popup.riseCurve.Evaluate(t) : t;
        placed.localPosition = new Vector3(at.x, Mathf.Lerp(popup.startY, popup.endY, k), at.z);
    }

    public void Done()
    {
        popup.label.enabled = false;
        GameUtils.InvokeIfSet(onDone);
    }
}
