using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The tutor's question whether the game may send notifications: a choice bubble on the tutor's side panel of a
// menu screen, asked at most once a run and never again once accepted. Main thread only.
public class NotificationPrompt
{
    public const string SidePanelName = "SidePanel";
    public const int NoPromptPlatform = 11;
    public const float DoneDelay = 0.3f;
    public const string AnswerKey = "answer";
    public const string AcceptedAnswer = "accepted";
    public const string DeclinedAnswer = "declined";
    public const string AskedText = "NotificationPrompt: the tutor asks to send notifications";
    public const string AcceptedText = "NotificationPrompt: notifications accepted";
    public const string DeclinedText = "NotificationPrompt: notifications declined";
    public const string NoPanelText = "NotificationPrompt: no tutor side panel under ";

    readonly GameObject owner;
    readonly Action onDone;

    NotificationPrompt(GameObject owner, Action onDone)
    {
        this.owner = owner;
        this.onDone = onDone;
    }

    // The step: the panel found under the owner slides in on the side, with the question when notifications are
    // off, the question was not asked in this run (shownFlag, the owner's) and the platform asks; otherwise
    // with no content, onDone then following 0.3 s later. Answers the panel, null when the owner has none.
    public static SenseiPresenter Run(MonoBehaviour owner, Camera target, int side, ref bool shownFlag, Action onDone)
    {
        SenseiPresenter panel = GameUtils.FindInChild<SenseiPresenter>(SidePanelName, owner.gameObject);
        if (panel == null)
        {
            Debug.LogError(NoPanelText + owner.name);
            return null;
        }
        if (!UserManager.NotificationsEnabled && !shownFlag && Application.platform != NoPromptPlatform)
        {
            shownFlag = true;
            NotificationPrompt prompt = new NotificationPrompt(owner.gameObject, onDone);
            panel.ShowFrom(target, prompt.CreateBubble, side, true);
            return panel;
        }
        if (onDone != null)
            GameUtils.InvokeAfterDelay(owner, DoneDelay, onDone);
        panel.ShowFrom(target, null, side, true);
        return panel;
    }

    ShowHideItem CreateBubble(int side)
    {
        Debug.Log(AskedText);
        return ServiceObjectStartup.ScreenManager.Popups.ShowChoiceBubble(owner,
            LocalizedText.Get(TextId.GameSelectionQuestion), LocalizedText.Get(TextId.GameSelectionAnswerFirst),
            LocalizedText.Get(TextId.GameSelectionAnswerSecond), side, Accept, true, Decline);
    }

    // The saved flag and the registration come from the settings' own path.
    void Accept(Action close)
    {
        LogAnswer(AcceptedAnswer);
        Debug.Log(AcceptedText);
        UserManager.EnableNotifications();
        GameUtils.InvokeIfSet(onDone);
        GameUtils.InvokeIfSet(close);
    }

    // The saved flag stays off: the next run asks again.
    void Decline(Action close)
    {
        LogAnswer(DeclinedAnswer);
        Debug.Log(DeclinedText);
        GameUtils.InvokeIfSet(onDone);
        GameUtils.InvokeIfSet(close);
    }

    static void LogAnswer(string answer)
    {
        UserInformation user = UserManager.CurrentUser;
        if (user != null && user.ProgressLevel == 2)
            FlurryPlugin.StartTimedEvent(AnalyticsEvents.NotificationPrompt,
                new Dictionary<string, string> { { AnswerKey, answer } });
    }
}
