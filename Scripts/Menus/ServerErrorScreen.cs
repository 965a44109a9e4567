using System;
using System.Globalization;
using NerraEngine;
using Vintar.Plugins;

// The screen of a failed server call: it turns the failure into a message popup, at once while it is visible
// and else on its next Show, and each popup's button restarts the flow from the title. Main thread only.
public class ServerErrorScreen : MenuScreen
{
    // Where an outdated client is sent to get the new version.
    public const string OutdatedClientAddress = "https://nerra-game.example/update";

    public UITextWidget versionLabel;
    GameObject cachedGameObject;
    Action pendingAction;

    public override void Initialize()
    {
        base.Initialize();
        cachedGameObject = gameObject;
    }

    public override void Show()
    {
        base.Show();
        Action action = pendingAction;
        if (action == null)
            return;
        pendingAction = null;
        action();
    }

    // Fills the label before the screen is first seen.
    void Awake()
    {
        ShowVersion();
    }

    void ShowVersion()
    {
        if (versionLabel == null)
            return;
        versionLabel.text = string.Format(CultureInfo.InvariantCulture, LocalizedText.Get(TextId.VersionLine),
            DeviceUtility.GetBundleVersion());
    }

    // Visible: at once, leaving a waiting action where it is. Otherwise it waits for Show, replacing any other.
    public void RunWhenVisible(Action action)
    {
        if (cachedGameObject != null && cachedGameObject.activeInHierarchy)
            action();
        else
            pendingAction = action;
    }

    public void ShowErrorCode(ErrorCode errorCode)
    {
        RunWhenVisible(new ErrorCodePopup(errorCode).Show);
    }

    public void ShowResult(DownloadResult result)
    {
        ResultPopup popup = new ResultPopup(result);
        if (result == DownloadResult.ClientOutdated)
            RunWhenVisible(popup.ShowOutdated);
        else if (result == DownloadResult.Failed)
            RunWhenVisible(popup.ShowServerError);
        else
            RunWhenVisible(popup.ShowOther);
    }

    internal static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager.Popups; }
    }
}

// The popup of one server error code; its button leaves for the title.
public class ErrorCodePopup
{
    static Action<Action> leave;

    public readonly ErrorCode errorCode;

    public ErrorCodePopup(ErrorCode errorCode)
    {
        this.errorCode = errorCode;
    }

    public static Action<Action> Leave
    {
        get { return leave ?? (leave = RestartAndClose); }
    }

    public void Show()
    {
        ServerErrorScreen.Popups.ShowErrorCode(errorCode, Leave);
    }

    internal static void RestartAndClose(Action close)
    {
        GameFlow.RestartFromTitle();
        close();
    }
}

// The popup of one download result; an outdated client's button first opens the update address.
public class ResultPopup
{
    static Action<Action> leave;
    static Action<Action> openAddressAndLeave;

    public readonly DownloadResult result;

    public ResultPopup(DownloadResult result)
    {
        this.result = result;
    }

    public static Action<Action> Leave
    {
        get { return leave ?? (leave = ErrorCodePopup.RestartAndClose); }
    }

    public static Action<Action> OpenAddressAndLeave
    {
        get
        {
            return openAddressAndLeave ?? (openAddressAndLeave = delegate(Action close)
            {
                Application.OpenURL(ServerErrorScreen.OutdatedClientAddress);
                ErrorCodePopup.RestartAndClose(close);
            });
        }
    }

    public void ShowOutdated()
    {
        ServerErrorScreen.Popups.ShowServerError(result, OpenAddressAndLeave);
    }

    public void ShowServerError()
    {
        ServerErrorScreen.Popups.ShowServerError(result, Leave);
    }

    public void ShowOther()
    {
        ServerErrorScreen.Popups.ShowServerError(result, Leave);
    }
}
