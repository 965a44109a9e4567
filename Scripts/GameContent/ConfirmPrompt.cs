using System;
using NerraEngine;

// A prompt of two steps: a click on the first button starts a three-second wait whose bar fills from empty
// to the width it had when the prompt opened; after the wait the second button shows. Buttons inside a
// scroll area hand it their presses and drags.
public class ConfirmPrompt : MonoBehaviour
{
    public const float WaitSeconds = 3.0f;
    public const string TitleText = "Are you sure?";
    public const string FirstButtonText = "Confirm";
    public const string SecondButtonText = "Continue";

    public UIWidget fillBar;
    public UITextWidget titleLabel;
    public UITextWidget firstButtonLabel;
    public UITextWidget secondButtonLabel;
    public GameObject firstButton;
    public GameObject secondButton;
    public GameObject waitingObject;
    [NonSerialized]
    public UIScrollArea listener;
    [NonSerialized]
    public Action pendingAction;
    [NonSerialized]
    public Action<GameObject> onChosen;
    public float fullWidth;
    public float startTime;
    public float elapsed;

    public void Open(UIScrollArea scrollListener, Action<GameObject> chosen)
    {
        listener = scrollListener;
        onChosen = chosen;
        fullWidth = fillBar.width;
        titleLabel.SetText(TitleText);
        firstButtonLabel.SetText(FirstButtonText);
        secondButtonLabel.SetText(SecondButtonText);
        UIInputHooks first = UIInputHooks.FindOrAdd(firstButton);
        UIInputHooks second = UIInputHooks.FindOrAdd(secondButton);
        first.onSignal2 = OnChoice;
        second.onSignal2 = OnChoice;
        if (scrollListener != null)
        {
            UIInputHooks.VectorHandler drag = (go, delta) => scrollListener.NotifyDrag(delta);
            UIInputHooks.BoolHandler press = (go, pressed) => scrollListener.NotifyPress(pressed);
            first.onDragDelta = drag;
            second.onDragDelta = drag;
            first.onPressed = press;
            second.onPressed = press;
        }
    }

    // Only the first button starts the wait.
    public void OnChoice(GameObject clicked)
    {
        if (clicked != firstButton)
            return;
        firstButton.SetActive(false);
        waitingObject.SetActive(true);
        fillBar.SetWidth((int)fullWidth);
        elapsed = 0.0f;
        startTime = Time.time;
        pendingAction = Tick;
        if (onChosen != null)
            onChosen(clicked);
    }

    public void Tick()
    {
        elapsed = Time.time - startTime;
        if (elapsed > WaitSeconds)
        {
            waitingObject.SetActive(false);
            secondButton.SetActive(true);
            pendingAction = null;
        }
        fillBar.SetWidth((int)(fullWidth * elapsed / WaitSeconds));
    }

    void Update()
    {
        RunPending();
    }

    public void RunPending()
    {
        if (pendingAction != null)
            pendingAction();
    }

    public void Reset()
    {
        secondButton.SetActive(false);
        waitingObject.SetActive(false);
        firstButton.SetActive(true);
    }
}
