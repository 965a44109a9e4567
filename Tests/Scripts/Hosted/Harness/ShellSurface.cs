using Nerra.Tests.Host;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The device's surface the touches are fed over: 640 x 960 pixels under a view of 320 x 480 points, the
    // main surface and the cameras' window at that size until Restore.
    public static class ShellSurface
    {
        public const int Width = 640;
        public const int Height = 960;
        public const float PixelsPerPoint = 2;

        static bool used;
        static int widthBefore;
        static int heightBefore;
        static Vector2 windowBefore;

        public static void Use()
        {
            if (!used)
            {
                widthBefore = Screen.width;
                heightBefore = Screen.height;
            }
            TestGraphics.ResizeMainSurface(Width, Height);
            Vector2 window = TestHost.SetCameraWindowSize(Width, Height);
            if (!used)
                windowBefore = window;
            used = true;
        }

        public static void Restore()
        {
            if (!used)
                return;
            used = false;
            TestHost.SetCameraWindowSize((int)windowBefore.x, (int)windowBefore.y);
            TestGraphics.ResizeMainSurface(widthBefore, heightBefore);
        }
    }
}
