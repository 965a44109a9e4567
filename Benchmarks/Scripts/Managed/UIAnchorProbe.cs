using NerraEngine;

namespace Nerra.Bench
{
    // 500 widgets anchored on all four edges to one target that moves every frame, and 500 widgets without
    // anchors; a frame runs each widget's per-frame pass as the engine's Update does.
    public static class UIAnchorProbe
    {
        public const int Widgets = 500;

        static UIWidget s_Target;
        static UIWidget[] s_Anchored;
        static UIWidget[] s_Free;
        static int s_Frame;

        static UIWidget MakeWidget(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            return go.AddComponent<UIWidget>();
        }

        // Once per process; false when the scene could not be made.
        public static bool Build()
        {
            if (s_Target != null)
                return true;
            Transform root = new GameObject("root").transform;
            s_Target = MakeWidget("target", root);
            s_Anchored = new UIWidget[Widgets];
            s_Free = new UIWidget[Widgets];
            for (int i = 0; i < Widgets; ++i)
            {
                s_Anchored[i] = MakeWidget("anchored", root);
                s_Anchored[i].AnchorTo(s_Target.gameObject, -i, -2 * i, i, 2 * i);
                s_Free[i] = MakeWidget("free", root);
            }
            return s_Anchored[Widgets - 1] != null && s_Free[Widgets - 1] != null;
        }

        // A new frame for the stamps: the engine's frame count does not move between benchmark calls.
        static void NextFrame(UIWidget[] widgets)
        {
            ++s_Frame;
            s_Target.lastAnchorFrame = -1;
            s_Target.transform.localPosition = new Vector3(s_Frame % 64, -(s_Frame % 32), 0);
            for (int i = 0; i < widgets.Length; ++i)
                widgets[i].lastAnchorFrame = -1;
        }

        static int RunFrames(UIWidget[] widgets, int frames)
        {
            int sum = 0;
            for (int f = 0; f < frames; ++f)
            {
                NextFrame(widgets);
                for (int i = 0; i < widgets.Length; ++i)
                    widgets[i].Update();
                sum += widgets[Widgets - 1].width;
            }
            return sum;
        }

        public static int AnchoredFrames(int frames)
        {
            return RunFrames(s_Anchored, frames);
        }

        public static int FreeFrames(int frames)
        {
            return RunFrames(s_Free, frames);
        }

        // The last anchored widget's width after a frame: the target's 100 plus its two offsets.
        public static int LastAnchoredWidth()
        {
            return s_Anchored[Widgets - 1].width;
        }
    }
}
