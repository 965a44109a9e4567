using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Plugins.Flurry;

// The two ways to connect: the social-network log-in and a new account from the server. Each button shows
// only while its connection is not made; a press holds the input behind the blocker until the answer comes.
// Main thread only.
public class SignInScreen : MenuScreen
{
    public const string SocialSubScreenName = "SocialLogInMark";
    public const string SocialClickedEvent = "sign_in_social_pressed";
    public const string SocialClickedParameter = "screen";
    public const string SocialClickedValue = "sign_in";
    public const string SocialKnownUserEvent = "sign_in_social_known_user";
    public const string SocialKnownUserKey = "status";
    public const string SocialKnownUserValue = "known";

    public GameObject socialButton;
    public GameObject accountButton;
    public UITextWidget socialCaption;
    public UITextWidget accountCaption;
    public ShowHideItem socialSubScreen;

    static UIInputHooks.VoidHandler socialClicked;
    static UIInputHooks.VoidHandler accountClicked;
    static Action<AbstractSocialManager.ServerLogInStatus, string> logInAnswered;
    static Action<Action> logInPopupClosed;

    public override void Initialize()
    {
        base.Initialize();
        if (socialClicked == null)
            socialClicked = OnSocialClicked;
        if (accountClicked == null)
            accountClicked = OnAccountClicked;
        UIInputHooks.FindOrAdd(socialButton).onSignal2 += socialClicked;
        UIInputHooks.FindOrAdd(accountButton).onSignal2 += accountClicked;
        socialSubScreen = GetOrCreatePopup<ShowHideItem>(SocialSubScreenName, socialButton);
        if (socialSubScreen != null)
            socialSubScreen.Hide();
        if (socialCaption != null)
            socialCaption.text = LocalizedText.Get(TextId.SignInSocialCaption);
        if (accountCaption != null)
            accountCaption.text = LocalizedText.Get(TextId.SignInAccountCaption);
    }

    public override void Show()
    {
        base.Show();
        accountButton.SetActive(!HasStoredAccount);
        socialButton.SetActive(!AbstractSocialManager.Instance.IsLoggedIn);
    }

    public static bool HasStoredAccount
    {
        get { return !string.IsNullOrEmpty(GameSave.GetString((int)Data.UserId)); }
    }

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager.Popups; }
    }

    static void SetBusy(bool busy)
    {
        Popups.ShowBlocker(busy, true, true, null);
    }

    public static void OnSocialClicked(GameObject clicked)
    {
        FlurryPlugin.LogEvent(SocialClickedEvent, SocialClickedParameter, SocialClickedValue);
        SetBusy(true);
        if (logInAnswered == null)
            logInAnswered = (status, message) => OnSocialLogInResult((int)status, message);
        AbstractSocialManager.Instance.LogIn(logInAnswered);
    }

    public static void OnSocialLogInResult(int kind, string message)
    {
        SetBusy(false);
        switch (kind)
        {
        case 0:
            if (!string.IsNullOrEmpty(message))
                Popups.QueueMessage(message, null, (int)TextId.LogInPopupTitle, (int)TextId.LogInPopupButton);
            break;
        case 1:
            if (logInPopupClosed == null)
                logInPopupClosed = OnLogInPopupClosed;
            Popups.QueueMessage(message ?? string.Empty, logInPopupClosed, (int)TextId.LogInPopupTitle,
                (int)TextId.LogInPopupButton);
            break;
        default:
            FlurryPlugin.LogEvent(SocialKnownUserEvent,
                new Dictionary<string, string> { { SocialKnownUserKey, SocialKnownUserValue } });
            GameFlow.Back();
            break;
        }
    }

    public static void OnLogInPopupClosed(Action close)
    {
        GameFlow.ShowServerError(DownloadResult.NotSignedIn);
        GameUtils.InvokeIfSet(close);
    }

    public static void OnAccountClicked(GameObject clicked)
    {
        SetBusy(true);
        new AccountRequestClosure().Send();
    }
}

// One press of the account button: its answer handler, kept so that a retry sends the same request again.
public class AccountRequestClosure
{
    public const string AccountCreatedEvent = "sign_in_completed";
    public const string AccountCreatedKey = "method";
    public const string AccountCreatedValue = "new_account";

    static Action leave;
    readonly Action<DownloadResult> handler;

    public AccountRequestClosure()
    {
        handler = OnResult;
    }

    public void Send()
    {
        UserManager.RequestAccount(handler);
    }

    void OnResult(DownloadResult result)
    {
        ServiceObjectStartup.ScreenManager.Popups.ShowBlocker(false, true, true, null);
        if (leave == null)
            leave = Leave;
        AccountAnswer answer = new AccountAnswer(result, this);
        DownloadResultHandler.Dispatch(result, leave, answer.Retry, null, false);
    }

    static void Leave()
    {
        FlurryPlugin.LogEvent(AccountCreatedEvent,
            new Dictionary<string, string> { { AccountCreatedKey, AccountCreatedValue } });
        GameFlow.Advance();
    }

    // One failed answer: its popup's button sends the request again.
    class AccountAnswer
    {
        readonly DownloadResult result;
        readonly AccountRequestClosure request;

        public AccountAnswer(DownloadResult result, AccountRequestClosure request)
        {
            this.result = result;
            this.request = request;
        }

        public void Retry()
        {
            ServiceObjectStartup.ScreenManager.Popups.ShowServerError(result, Resend);
        }

        void Resend(Action close)
        {
            request.Send();
            GameUtils.InvokeIfSet(close);
        }
    }
}
