using System.Runtime.InteropServices;

namespace NerraEngine
{
    // First forms of the engine classes the engine looks up by name; their own issues fill them in.
    [StructLayout(LayoutKind.Sequential)]
    public class Component : Object
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public class Behaviour : Component
    {
    }

    public sealed class GameObject : Object
    {
    }

    public class Transform : Component
    {
    }

    public sealed class Camera : Behaviour
    {
    }

    public class Texture : Object
    {
    }

    public sealed class RenderTexture : Texture
    {
    }

    public class Texture2D : Texture
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public class Collider : Component
    {
    }

    [StructLayout(LayoutKind.Sequential)]
    public class Collider2D : Component
    {
    }

    public sealed class Font : Object
    {
        private static void InvokeFontTextureRebuildCallback_Internal(Font font)
        {
        }
    }

    public sealed class Display
    {
        private static void RecreateDisplayList(System.IntPtr[] nativeDisplay)
        {
        }

        private static void FireDisplaysUpdated()
        {
        }
    }
}
