using System;
using System.Collections;
using NerraEngine;

// The screen that holds the player until the server answers a check: after the first good answer it leaves
// for the menus once it has been visible for MinimumShownSeconds of engine time, and from then on keeps asking
// the server every poll interval; an answer that is neither good nor retryable ends the asking and reaches the
// server error screen. Main thread only.
public class ServerWaitScreen : MenuScreen
{
    public const string SharedElementName = "WaitingPopup";
    public const float MinimumShownSeconds = 2.0f;
    static readonly Vector3 SharedElementPosition = new Vector3(0.0f, 100.0f, 0.0f);

    public UITextWidget messageLabel;
    ShowHideItem sharedElement;
    float shownTime;

    public override void Initialize()
    {
        base.Initialize();
        if (messageLabel != null)
            messageLabel.text = LocalizedText.Get(TextId.ServerWaitMessage);
        sharedElement = GetOrCreatePopup<ShowHideItem>(SharedElementName, gameObject);
    }

    public override void Show()
    {
        base.Show();
        StartCheck();
        shownTime = Time.time;
        if (sharedElement != null)
            sharedElement.transform.localPosition = SharedElementPosition;
    }

    public void StartCheck()
    {
        DataParser.RequestGameData(OnCheckResult);
    }

    void OnCheckResult(DownloadResult result)
    {
        DatabaseLoad load = new DatabaseLoad(result, this);
        DownloadResultHandler.Dispatch(result, load.Success, load.Retry, null, false);
    }

    // Without an interval (the server's game data has not set one) nothing is queued: a zero delay would send
    // the next check as soon as each answer arrives, for the rest of the run.
    public void SchedulePoll()
    {
        if (CharacterDatabase.DelaySecondsB <= 0.0f)
            return;
        ThreadPooling.QueueOnMainThread(Poll, CharacterDatabase.DelaySecondsB, true);
    }

    public void Poll()
    {
        DataParser.RequestGameData(OnPollResult);
    }

    void OnPollResult(DownloadResult result)
    {
        DownloadResultHandler.Dispatch(result, SchedulePoll, SchedulePoll, null, false);
    }

    // Its first step runs when it is started: shown long enough already, it leaves at once.
    public IEnumerator LeaveWhenShownLongEnough()
    {
        float end = shownTime + MinimumShownSeconds;
        while (Time.time < end)
            yield return null;
        GameFlow.Advance();
    }
}

// One answer to the screen's first check.
public class DatabaseLoad
{
    public readonly DownloadResult result;
    public readonly ServerWaitScreen screen;

    public DatabaseLoad(DownloadResult result, ServerWaitScreen screen)
    {
        this.result = result;
        this.screen = screen;
    }

    public void Success()
    {
        screen.StartCoroutine(screen.LeaveWhenShownLongEnough());
        screen.SchedulePoll();
    }

    public void Retry()
    {
        ServiceObjectStartup.ScreenManager.Popups.ShowServerError(result, Resend);
    }

    public void Resend(Action close)
    {
        screen.StartCheck();
        close();
    }
}
