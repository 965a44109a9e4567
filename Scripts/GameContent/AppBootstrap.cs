using System;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;
using Vintar.Plugins;

// The game's start-up component on the first level. Awake starts the services in a fixed order; a frame later
// the rest follows: the game flow leaves state 0, the managers start, the component disables itself and its
// object is kept across level loads. A pause saves the changed settings and tells the plug-in bridge.
// RootObject is the one game object kept across level loads under which the services attach their objects:
// null until a start-up stores it.
public class AppBootstrap : MonoBehaviour
{
    public const string LogPrefix = "AppBootstrap: ";
    public const string RegisterAddressKey = "RegistrationRegisterAddress";
    public const string UnregisterAddressKey = "RegistrationUnregisterAddress";
    public const string SettingsAddressKey = "RemoteSettingsAddress";
    public const string BridgeIdentifierKey = "PluginBridgeIdentifier";
    public const string NotAnAddressText = "not an address: ";
    public const string SkippedText = " skipped";
    // The platform code whose quality level is left as configured.
    public const int KeepQualityPlatform = 11;
    public const float CompleteDelay = 0.0001f;

    public static GameObject RootObject;

    static Action refreshOnFocus;
    static Action settingsChanged;
    static Action<UserInformation> userEvent;
    static Action<bool> pauseChanged;

    // A copy made by loading the first level again leaves the running start-up in place and goes.
    void Awake()
    {
        if (RootObject != null && RootObject != gameObject)
        {
            Destroy(gameObject);
            return;
        }
        TouchScreenKeyboard.hideInput = true;
        Initialize();
    }

    void Initialize()
    {
        RootObject = gameObject;
        Step("root object");
        DeviceUtility.Initialize();
        Step("device utility");
        DataParser.InitializeServerClient();
        Step("server client");
        Dictionary<string, string> settings = ServiceSettings.Load();
        if (ConfigureRegistration(settings))
            Step("registration addresses");
        else
            Skipped("registration addresses");
        ThreadPooling.Initialize();
        Step("thread pooling");
        GameSpeed.Initialize();
        Step("game speed");
        if (Application.platform != KeepQualityPlatform)
        {
            QualitySettings.SetQualityLevel(DeviceQuality.GetQualityIndex(), false);
            Step("quality level " + DeviceQuality.GetQualityIndex());
        }
        if (DeviceQuality.IsHighQuality())
        {
            RTShadows.Setup(RootObject);
            Step("shadows");
        }
        Animations.Init();
        Step("animations");
        PoolRegistry.Init();
        Step("pools");
        AbstractSocialManager manager = AbstractSocialManager.Instance;
        Step("social manager " + manager.GetType().Name);
        ServiceObjectStartup.Initialize();
        Step("service object");
        // The stages hold no camera of their own: the game's main camera is made here, once, and kept.
        if (MainCameraRig.Instance == null)
        {
            MainCameraRig.Create();
            Step("main camera");
        }
        // The failed calls' error screen and the watch of long absences.
        GameFlow.Install();
        Step("game flow");
        if (StartRemoteSettings(settings))
            Step("remote settings");
        else
            Skipped("remote settings");
        ApplicationEvents.FocusGained += RefreshOnFocus;
        RemoteSettings.Changed += SettingsChanged;
        Step("settings handlers");
        PluginBridge.Start(ServiceSettings.Value(settings, BridgeIdentifierKey), true, DeviceUtility.GetDeviceIdentifier());
        Step("plug-in bridge");
        GameUtils.InvokeAfterDelay(this, CompleteDelay, CompleteStartup);
    }

    void CompleteStartup()
    {
        GameFlow.Advance();
        Step("game flow advanced to state " + GameFlow.State);
        ManagerSetup.Initialize();
        ProgressNotices.Reset();
        ManagerBase.Instance.Start();
        Step("managers");
        enabled = false;
        UserManager.AddUserChanged(UserEvent);
        GameSpeed.AddPauseHandler(PauseChanged);
        DontDestroyOnLoad(gameObject);
        Step("started");
    }

    static Action RefreshOnFocus
    {
        get { return refreshOnFocus ?? (refreshOnFocus = delegate { RemoteSettings.Refresh(); }); }
    }

    static Action SettingsChanged
    {
        get { return settingsChanged ?? (settingsChanged = delegate { ScreenAdManager.Instance.OnRemoteSettingsChanged(); }); }
    }

    static Action<UserInformation> UserEvent
    {
        get { return userEvent ?? (userEvent = OnUserEvent); }
    }

    static Action<bool> PauseChanged
    {
        get { return pauseChanged ?? (pauseChanged = OnPauseChanged); }
    }

    // The shop starts with the first user event only.
    static void OnUserEvent(UserInformation ignored)
    {
        ShopManager.Init();
        ShopManager.RequestShopItems();
        UserManager.RemoveUserChanged(UserEvent);
    }

    static void OnPauseChanged(bool paused)
    {
        if (!paused)
            return;
        GameSettings.SaveIfChanged();
        PluginBridge.Pause();
    }

    // The registration's two addresses of the service settings; false (nothing set) unless both are given and
    // taken.
    public static bool ConfigureRegistration(Dictionary<string, string> settings)
    {
        Uri register = Address(settings, RegisterAddressKey), unregister = Address(settings, UnregisterAddressKey);
        if (register == null || unregister == null)
            return false;
        ServerRegistration.Configure(register, unregister);
        return ServerRegistration.RegisterUri != null;
    }

    // The remote settings from the address of the service settings; false (not started) without one. An address
    // the remote settings refuse is logged by them.
    public static bool StartRemoteSettings(Dictionary<string, string> settings)
    {
        Uri remote = Address(settings, SettingsAddressKey);
        if (remote == null)
            return false;
        RemoteSettings.Init(remote);
        return RemoteSettings.IsAcceptedAddress(remote);
    }

    // An empty value skips its step; a value that is no whole address is an error and skips it too.
    static Uri Address(Dictionary<string, string> settings, string key)
    {
        string text = ServiceSettings.Value(settings, key);
        if (text.Length == 0)
            return null;
        Uri uri;
        if (Uri.TryCreate(text, UriKind.Absolute, out uri))
            return uri;
        Debug.LogError(LogPrefix + key + " " + NotAnAddressText + text);
        return null;
    }

    static void Step(string name)
    {
        Debug.Log(LogPrefix + name);
    }

    static void Skipped(string name)
    {
        Debug.Log(LogPrefix + name + SkippedText);
    }
}
