using NerraEngine;

namespace Nerra.Bench
{
    // A widget drawing one quad over its rectangle with the material it is given.
    public class UIPanelProbeWidget : UIWidget
    {
        public Material probeMaterial;

        public override Material material
        {
            get { return probeMaterial; }
        }

        public override void WriteGeometry(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
            BetterList<Color32> colors)
        {
            Vector4 r = drawingRect;
            positions.Add(new Vector3(r.x, r.y, 0));
            positions.Add(new Vector3(r.x, r.w, 0));
            positions.Add(new Vector3(r.z, r.w, 0));
            positions.Add(new Vector3(r.z, r.y, 0));
            Color32 c = color;
            for (int i = 0; i < 4; ++i)
            {
                texCoords.Add(Vector2.zero);
                colors.Add(c);
            }
        }
    }

    // Panels of widgets driven through the panel's own update, as the engine's LateUpdate runs it.
    public static class UIPanelProbe
    {
        public const int DrawnWidgets = 500;
        public const int Batches = 10;

        static UIPanel s_DrawnPanel;
        static UIPanelProbeWidget[] s_Drawn;
        static int s_Next;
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

        // A panel of 500 drawn widgets in 10 batches (one material of the shader per 50 depths); false when
        // the batches were not made.
        public static bool BuildDrawn(Shader shader)
        {
            if (s_DrawnPanel != null)
                return true;
            Material[] materials = new Material[Batches];
            for (int i = 0; i < Batches; ++i)
            {
                materials[i] = new Material(shader);
                if (materials[i].shader == null)
                    return false;
            }
            s_DrawnPanel = Make<UIPanel>("drawn panel", null);
            s_DrawnPanel.Start();
            s_Drawn = new UIPanelProbeWidget[DrawnWidgets];
            for (int i = 0; i < DrawnWidgets; ++i)
            {
                UIPanelProbeWidget w = Make<UIPanelProbeWidget>("drawn", s_DrawnPanel.transform);
                w.probeMaterial = materials[i * Batches / DrawnWidgets];
                w.depth = i;
                w.transform.localPosition = new Vector3(i % 25 * 10, i / 25 * 10, 0);
                w.Start();
                s_Drawn[i] = w;
            }
            s_DrawnPanel.UpdateSelf();
            s_DrawnPanel.UpdateSelf();
            return s_DrawnPanel.drawBatches.Count == Batches;
        }

        static void ChangeOne()
        {
            UIWidget w = s_Drawn[s_Next % DrawnWidgets];
            w.color = (s_Next & 1) == 0 ? new Color(1, 0.5f, 1, 1) : Color.white;
            ++s_Next;
        }

        // Frames in which one widget changes colour: its batch alone is refilled.
        public static int OneChangedFrames(int frames)
        {
            for (int f = 0; f < frames; ++f)
            {
                ChangeOne();
                s_DrawnPanel.UpdateSelf();
            }
            return s_DrawnPanel.drawBatches.Count;
        }

        // The same frames with every batch rebuilt from scratch.
        public static int RebuildAllFrames(int frames)
        {
            for (int f = 0; f < frames; ++f)
            {
                ChangeOne();
                s_DrawnPanel.rebuildAll = true;
                s_DrawnPanel.UpdateSelf();
            }
            return s_DrawnPanel.drawBatches.Count;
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
