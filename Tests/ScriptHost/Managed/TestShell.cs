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
    }
}
