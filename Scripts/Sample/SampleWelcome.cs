using System.Collections.Generic;
using System.Globalization;
using NerraEngine;

// The welcome screen on level 0 (nerra-sampledata --script-class SampleWelcome): the sample's services and the
// menus, a new player (counter 0), then the game flow's welcome state once the menus are ready. It logs each
// reveal step as it ends, the continue button's place once it is in, on the sign-in screen its buttons'
// places, and each change of the number of queued popups.
public class SampleWelcome : SampleGameStart
{
    public const string OpenedLog = "SampleWelcome: the welcome screen is open";
    public const string StepLog = "SampleWelcome: {0} is in";
    public const string ButtonLog = "SampleWelcome: the {0} button is at {1} {2} (pixels from the top left)";

    public const string PopupsLog = "SampleWelcome: popups queued: {0}, flow state {1}";

    bool opened;
    int popups;
    bool signInLogged;

    void Awake()
    {
        Begin();
        DontDestroyOnLoad(gameObject);
        UserManager.CurrentUser = new UserInformation("sample-player", null, "Player", 0,
            new List<CharacterInformation>(), null, null, 0, null, false);
        UserManager.CurrentUser.ProgressLevel = 0;
        if (MainCameraRig.Instance == null)
            MainCameraRig.Create();
    }

    void Update()
    {
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        if (opened)
        {
            int queued = menus.Popups.Queue.Count;
            if (queued != popups)
            {
                popups = queued;
                Debug.Log(string.Format(CultureInfo.InvariantCulture, PopupsLog, queued, GameFlow.State));
            }
            if (!signInLogged && GameFlow.State == 10)
            {
                SignInScreen signIn = menus.GetScreen<SignInScreen>(GameFlow.ScreenH);
                if (signIn == null || !signIn.gameObject.activeInHierarchy)
                    return;
                signInLogged = true;
                LogPlace(menus, "social", signIn.socialButton);
                LogPlace(menus, "account", signIn.accountButton);
            }
            return;
        }
        if (menus == null || !menus.Ready)
            return;
        opened = true;
        GameFlow.SetState(2);
        Debug.Log(OpenedLog);
        IntroScreen screen = menus.GetScreen<IntroScreen>(GameFlow.WelcomeScreen);
        Watch(screen.firstPanelTweener, "the first panel", null);
        Watch(screen.secondPanelTweener, "the second panel", null);
        Watch(screen.thirdPanelTweener, "the third panel", null);
        Watch(screen.continueButton.tweener, "the continue button",
            () => LogPlace(menus, "continue", screen.continueButton.button));
    }

    static void Watch(Tweener tweener, string name, System.Action atEnd)
    {
        tweener.stateChanged += state =>
        {
            if (state != Tweener.InternalState.AtEnd)
                return;
            Debug.Log(string.Format(CultureInfo.InvariantCulture, StepLog, name));
            if (atEnd != null)
                atEnd();
        };
    }

    static void LogPlace(MenuScreenManager menus, string name, GameObject button)
    {
        Vector3 at = menus.cameraA.WorldToScreenPoint(button.transform.position);
        Debug.Log(string.Format(CultureInfo.InvariantCulture, ButtonLog, name, Mathf.RoundToInt(at.x),
            Mathf.RoundToInt(Screen.height - at.y)));
    }
}
