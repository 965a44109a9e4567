using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The menus as the game's start-up makes them: the main service object with its menu manager and rig,
    // once per host process, over the shell's surface, ready once Start answers.
    public static class GameRig
    {
        public static MenuScreenManager Start()
        {
            ShellSurface.Use();
            if (ServiceObjectStartup.Instance == null)
            {
                GameClock.Settle();
                ServiceObjectStartup.Initialize();
            }
            MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
            GameClock.RunUntil(() => menus.Ready, 10, "the menus' ready mark");
            return menus;
        }

        // The menus as Start makes them, at time scale 1, with the main camera rig the screens' scenes move, and
        // the clock settled: the set-up of the screen fixtures that run in the game's flow.
        public static MenuScreenManager StartWithCameraRig()
        {
            Time.timeScale = 1;
            MenuScreenManager menus = Start();
            if (MainCameraRig.Instance == null)
                MainCameraRig.Create();
            GameClock.Settle();
            return menus;
        }

        // A new object under the parent, on its layer, with a box collider of the size in the parent's units at
        // the local point, and input hooks for the test's handlers.
        public static GameObject AddButton(GameObject parent, string name, Vector2 at, Vector2 size)
        {
            GameObject go = new GameObject(name);
            go.layer = parent.layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = new Vector3(at.x, at.y, 0);
            go.transform.localScale = Vector3.one;
            go.AddComponent<BoxCollider>().size = new Vector3(size.x, size.y, 1);
            UIInputHooks.FindOrAdd(go);
            return go;
        }
    }
}
