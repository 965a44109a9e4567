using NerraEngine;

namespace Nerra.Bench
{
    // Panels of plain widgets driven through the panel's own update, as the engine's LateUpdate runs it.
    public static class UIPanelProbe
    {
        public const int StillWidgets = 1000;

        static UIPanel s_StillPanel;
        static UIWidget[] s_Still;
        static Transform[] s_StillTransforms;

        static T Make<T>(string name, Transform parent) where T : Component
        {
            GameObject go = new GameObject(name);
            if (parent != null)
                go.transform.parent = parent;
            return go.AddComponent<T>();
        }

        // A panel with 1000 widgets that never move; false when the scene could not be made.
        public static bool BuildStill()
        {
            if (s_StillPanel != null)
                return true;
            s_StillPanel = Make<UIPanel>("still panel", null);
            s_StillPanel.Start();
            s_Still = new UIWidget[StillWidgets];
            s_StillTransforms = new Transform[StillWidgets];
            for (int i = 0; i < StillWidgets; ++i)
            {
                UIWidget w = Make<UIWidget>("still", s_StillPanel.transform);
                w.transform.localPosition = new Vector3(i % 40 * 10, i / 40 * 10, 0);
                w.Start();
                s_Still[i] = w;
                s_StillTransforms[i] = w.transform;
            }
            // Two updates settle the first movement checks.
            s_StillPanel.UpdateSelf();
            s_StillPanel.UpdateSelf();
            return s_StillPanel.widgets.Count == StillWidgets;
        }

        // Frames in which no widget's transform reports a change.
        public static int StillFrames(int frames)
        {
            for (int f = 0; f < frames; ++f)
                s_StillPanel.UpdateSelf();
            return s_StillPanel.widgets.Count;
        }

        // The same frames with every transform's change flag set: each widget runs its corner check.
        public static int FlaggedFrames(int frames)
        {
            for (int f = 0; f < frames; ++f)
            {
                for (int i = 0; i < StillWidgets; ++i)
                    s_StillTransforms[i].hasChanged = true;
                s_StillPanel.UpdateSelf();
            }
            return s_StillPanel.widgets.Count;
        }

        // Whether the flagged frames found no widget moved (the checks ran and compared equal).
        public static bool NoneMoved()
        {
            for (int i = 0; i < StillWidgets; ++i)
            {
                if (s_Still[i].moved || s_StillTransforms[i].hasChanged)
                    return false;
            }
            return true;
        }
    }
}
