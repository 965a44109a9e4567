using Nerra.Tests.Host;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // Keys as the shell feeds them between frames: down in one frame, up in the next (Escape is the device's
    // back key).
    public static class GameKeys
    {
        public static void Down(KeyCode key)
        {
            TestInput.SetKey((int)key, true);
            GameClock.Step();
        }

        public static void Up(KeyCode key)
        {
            TestInput.SetKey((int)key, false);
            GameClock.Step();
        }

        public static void Press(KeyCode key)
        {
            Down(key);
            Up(key);
        }
    }
}
