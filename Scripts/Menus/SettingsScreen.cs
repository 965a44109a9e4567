using System;
using NerraEngine;
using Vintar.Plugins;

// The settings panel: music and sound switches, the account line with log-in and log-out, a link to the
// game's web page and the version line.
public class SettingsScreen : ShowHideBehaviour
{
    public const string LinkAddress = "https://nerra.example/";
    public const string LogInEvent = "settings_log_in";
    public const string LogInCategory = "settings";
    public const string LogInAction = "log_in";
    public const string VersionPopupAnsweredText = "SettingsScreen: the version popup was answered with ";

    public UISwitch musicSwitch;
    public UISwitch soundSwitch;
    // Turns the notifications on (registration, the device token to the game server) and off.
    public UISwitch notificationSwitch;
    // The toast's place on the page: below the notifications switch's row.
    public static readonly Vector3 ToastPlace = new Vector3(0, -10, 0);
    public UITextWidget notificationCaption;
    // Said by a toast below the switch, with a burst on its thumb, as the switch turns (our choice of use).
    public ToastPopup notificationToast;
    public BurstFlash notificationBurst;
    // The captions of the buttons that switch between the page of switches and the account's page.
    public UITextWidget soundPageCaption;
    public UITextWidget accountPageCaption;
    public GameObject linkButton;
    public GameObject logInButton;
    public UITextWidget userIdLabel;
    public UITextWidget infoLabelA;
    public UITextWidget infoLabelB;
    public UITextWidget infoLabelC;
    public UITextWidget infoLabelD;
    public UITextWidget accountLabel;
    public UITextWidget infoLabelE;
    public UITextWidget versionLabel;
    public GameObject logOutButton;
    // The button sounds' slider switch on the account's page (our choice of place): it starts at the stored
    // volume's end, and each release of its thumb is logged with the end it snapped to.
    public SliderSnap buttonSoundSwitch;
    public const string ButtonSoundsSnappedText = "SettingsScreen: the button sounds switch snapped to ";

    static UIInputHooks.VoidHandler logOutHandler;
    static Action<AbstractSocialManager.ServerLogInStatus, string> logInResultHandler;
    Action<AbstractSocialManager.ServerLogInState> stateHandler;

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.Popups : null; }
    }

    static void SetText(UITextWidget label, TextId id)
    {
        if (label != null)
            label.SetText(LocalizedText.Get(id));
    }

    static void OnClick(GameObject button, UIInputHooks.VoidHandler handler)
    {
        if (button != null)
            UIInputHooks.FindOrAdd(button).onSignal2 = handler;
    }

    public override void Initialize()
    {
        if (logOutHandler == null)
            logOutHandler = OnLogOutClicked;
        OnClick(logOutButton, logOutHandler);
        SetText(infoLabelA, TextId.SettingsInfoA);
        SetText(infoLabelB, TextId.SettingsInfoB);
        SetText(infoLabelC, TextId.SettingsInfoC);
        SetText(infoLabelD, TextId.SettingsInfoD);
        SetText(infoLabelE, TextId.SettingsInfoE);
        if (versionLabel != null)
        {
            versionLabel.SetText(VersionText());
            OnClick(versionLabel.gameObject, OnVersionClicked);
        }
        OnClick(linkButton, OnLinkClicked);
        OnClick(logInButton, OnLogInClicked);
        SetUp(musicSwitch, OnMusicSwitched, VolumeSettings.MusicVolume);
        SetUp(soundSwitch, OnSoundSwitched, VolumeSettings.SoundVolume);
        SetText(notificationCaption, TextId.SettingsNotifications);
        SetText(soundPageCaption, TextId.SettingsPageSound);
        SetText(accountPageCaption, TextId.SettingsInfoC);
        if (notificationToast != null)
            notificationToast.Initialize();
        if (notificationBurst != null)
            notificationBurst.Initialize();
        SetUp(notificationSwitch, OnNotificationsSwitched, UserManager.NotificationsEnabled ? 1 : 0);
        if (buttonSoundSwitch != null)
        {
            buttonSoundSwitch.initialPosition = UITools.uiSoundVolume > 0.5f ? SliderSnap.Switch.On : SliderSnap.Switch.Off;
            buttonSoundSwitch.snapped -= OnButtonSoundsSnapped;
            buttonSoundSwitch.snapped += OnButtonSoundsSnapped;
        }
    }

    public void OnButtonSoundsSnapped(SliderSnap.Switch position)
    {
        Debug.Log(ButtonSoundsSnappedText + position);
    }

    static void SetUp(UISwitch control, Action<int> handler, float volume)
    {
        if (control == null)
            return;
        control.SetCallback(position => handler((int)position));
        control.position = (int)volume > 0 ? UISwitch.ThumbPosition.Second : UISwitch.ThumbPosition.First;
        if (control.thumbTransform != null)
            control.ApplyPosition();
    }

    public override void Show()
    {
        if (stateHandler == null)
            stateHandler = state => UpdateAccountLine((int)state);
        AbstractSocialManager social = AbstractSocialManager.Instance;
        social.StateChanged -= stateHandler;
        social.StateChanged += stateHandler;
        UpdateAccountLine((int)social.State);
        UserInformation user = UserManager.CurrentUser;
        if (userIdLabel != null)
            userIdLabel.SetText(PlaceholderText.Fill(LocalizedText.Get(TextId.SettingsUserId), user != null ? user.id : string.Empty));
        base.Show();
    }

    public override void Hide()
    {
        base.Hide();
        if (stateHandler != null)
            AbstractSocialManager.Instance.StateChanged -= stateHandler;
    }

    // The display name comes from the server or the social network: the label reads no markup in it.
    public void UpdateAccountLine(int logInState)
    {
        bool loggedIn = logInState == (int)AbstractSocialManager.ServerLogInState.LoggedIn;
        if (accountLabel != null)
        {
            accountLabel.encodingEnabled = !loggedIn;
            UserInformation user = UserManager.CurrentUser;
            accountLabel.SetText(loggedIn
                ? PlaceholderText.Fill(LocalizedText.Get(TextId.SettingsLoggedIn), user != null ? user.GetDisplayName() : string.Empty)
                : LocalizedText.Get(TextId.SettingsLoggedOut));
        }
        if (logInButton != null)
            logInButton.SetActive(!loggedIn);
    }

    public void OnMusicSwitched(int value)
    {
        VolumeSettings.MusicVolume = value;
        GameSettings.Save();
    }

    public void OnNotificationsSwitched(int value)
    {
        if (value > 0)
            UserManager.EnableNotifications();
        else
            UserManager.DisableNotifications();
        if (notificationBurst != null)
            notificationBurst.Show();
        if (notificationToast != null)
            notificationToast.Show(LocalizedText.Get(value > 0 ? TextId.SettingsNotificationsOn : TextId.SettingsNotificationsOff),
                notificationToast.transform.parent.TransformPoint(ToastPlace));
    }

    public void OnSoundSwitched(int value)
    {
        VolumeSettings.SoundVolume = value;
        GameSettings.Save();
    }

    public void OnLinkClicked(GameObject clicked)
    {
        Application.OpenURL(LinkAddress);
    }

    static string VersionText()
    {
        return PlaceholderText.Fill(LocalizedText.Get(TextId.VersionLine), DeviceUtility.GetBundleVersion());
    }

    // A tap on the version line: the system's popup says the version; "OK" closes it, its second button opens
    // the game's page as the link does.
    public void OnVersionClicked(GameObject clicked)
    {
        string visit = LocalizedText.Get(TextId.SettingsInfoD);
        DeviceUtility.ShowNativePopup(LocalizedText.Get(TextId.SettingsInfoE), VersionText(),
            LocalizedText.Get(TextId.ButtonOk), visit, answer => OnVersionPopupClosed(answer, visit));
    }

    void OnVersionPopupClosed(string answer, string visit)
    {
        Debug.Log(VersionPopupAnsweredText + "\"" + answer + "\"");
        if (answer == visit)
            OnLinkClicked(null);
    }

    // The busy overlay with its loading indicator stands for the waiting indicator.
    public void OnLogInClicked(GameObject clicked)
    {
        if (Popups != null)
            Popups.ShowBlocker(true, true, true, null);
        Vintar.Plugins.Flurry.FlurryPlugin.LogEvent(LogInEvent, new System.Collections.Generic.Dictionary<string, string>
        {
            { LogInCategory, LogInAction },
        });
        if (logInResultHandler == null)
            logInResultHandler = OnLogInResult;
        AbstractSocialManager.Instance.LogIn(logInResultHandler);
    }

    public static void OnLogOutClicked(GameObject clicked)
    {
        AbstractSocialManager.Instance.LogOut();
    }

    public static void OnLogInResult(AbstractSocialManager.ServerLogInStatus result, string message)
    {
        PopupManager popups = Popups;
        if (popups != null)
            popups.ShowBlocker(false, true, true, null);
        if (result == AbstractSocialManager.ServerLogInStatus.Failed)
        {
            if (!string.IsNullOrEmpty(message) && popups != null)
                popups.ShowMessage(message, LocalizedText.Get(TextId.LogInPopupTitle),
                    LocalizedText.Get(TextId.LogInPopupButton), close => GameUtils.InvokeIfSet(close));
            return;
        }
        if (result == AbstractSocialManager.ServerLogInStatus.FailedRetryable)
        {
            if (popups != null)
                popups.ShowMessage(message, LocalizedText.Get(TextId.LogInPopupTitle),
                    LocalizedText.Get(TextId.LogInPopupButton), close =>
                    {
                        GameFlow.ShowServerError(DownloadResult.NoResponse);
                        GameUtils.InvokeIfSet(close);
                    });
            return;
        }
        UserManager.RefreshUser(null);
    }
}

// A show/hide behaviour of its own type, for panels that are found by it.
public class PlainShowHide : ShowHideBehaviour
{
}
