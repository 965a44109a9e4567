using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // A bundle of assets loaded at run time.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundle : Object
    {
        public AssetBundle()
        {
        }
    }

    // The request that makes an asset bundle from memory.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        public AssetBundleCreateRequest()
        {
        }

        // Null until the bundle is made.
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The bundle is taken without checking that it was built for this player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableCompatibilityChecks();
    }

    // The request that loads one asset of a bundle.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleRequest : AsyncOperation
    {
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;
    }
}
