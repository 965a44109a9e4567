using System;
using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // The resource container and the shell's services as the shell drives them.
    public static class TestShell
    {
        // An entry of the resource container: the path as given, the object by instance id.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddResource(string path, int instanceID);

        // The prefabs of a description text in the data tool's format, written into a serialized file at the path
        // and named in the resources where the game's prefab loader finds them; answers their resource paths.
        // A fault in the text raises an ArgumentException "prefab text:<line>: <reason>".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] AddPrefabs(string text, string path);

        // The only entry under the path: those the data ship are dropped.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReplaceResource(string path, int instanceID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddResourceDependency(int instanceID, int dependencyID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearResources();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsLoaded(int instanceID);

        // A finished request that names the object of the id as its bundle.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest MakeAssetBundleRequest(int bundleInstanceID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool ChecksCompatibility(AssetBundleCreateRequest request);

        // One turn of the shell's run loop (the keyboard's views appear on it).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunLoopOnce();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void KeyboardType(string text);

        // The keyboard's delete key on the view it types into.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void KeyboardDeleteBackward();

        // The hardware identifier the device answers (its generation follows); null returns to the machine's.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDeviceModel(string model);

        // "multiline|secure|keyboard type|autocorrection type|appearance|text" of the view the system keyboard
        // types into (autocorrection type 0 on, 1 off); null when it does not show.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string KeyboardView();

        // 0 Done, 1 Cancel.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool KeyboardTap(int item);

        // "address|file or url|r,g,b,a" of the playing movie; null when none plays.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string PlayingMovie();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopMovie();

        // Null parts are left out of the payload (a badge of 0 too).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReceiveRemoteNotification(string alert, int badge, string sound, string key,
            string value);

        // The app controller's resign and become-active, as the system calls them on the running game. Resigning
        // runs the controller's last frames, so a quit a script asked for ends the host there, as it ends the player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResignActive();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BecomeActive();

        // A token, or with a null token the error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AnswerRegistration(byte[] token, string error);

        // The system opening the game with a URL, through the app controller; its answer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool OpenURL(string url, string sourceApplication);

        // The social client's own URL scheme (empty: none); its claims and activations are forgotten.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClaimURLScheme(string scheme);

        // "claimed URLs joined by spaces|activations|1 when the game was still resigned at the last one".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string AppCallRecord();

        // Whether the system offers user-notification settings (it does unless switched off here); the
        // registrations so far are forgotten.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OfferUserNotificationSettings(bool offered);

        // "settings registrations|types of the last|its categories|remote registrations|engine types (-1 none)".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string NotificationRegistrations();

        // An alert (buttons Cancel, One, Two) whose delegate reports to the object's method, dismissed by the button.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DismissAlert(string objectName, string method, int button);

        // A picture saved into the album folder (PNG data, or data of another kind) with the camera roll as target.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SavePicture(bool pngData, string albumFolder);

        // The alerts on screen, first shown first, each as "tag|title|message|button titles joined by ','".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] VisibleAlerts();

        // A tap on a button of the alert on screen at that position; false when there is no such alert.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool TapAlertButton(int alert, int button);

        // Whether the audio session says another application plays audio (4 bytes, 0 when never set), and
        // whether the session answers at all.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetOtherAudioPlaying(int value, bool sessionAnswers);

        // The return key of the view the system keyboard types into; -1 when the keyboard does not show.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int KeyboardReturnKeyType();

        // The keyboard's recorded return key forgotten (-1 when it had none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ForgetKeyboardReturnKeyType();
    }
}
