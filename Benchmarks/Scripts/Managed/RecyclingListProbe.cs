using NerraEngine;
using Vintar.Common;

namespace Nerra.Bench
{
    // Counts 200 rows of 100 and 60 units in turn (spacing 10), made from plain widgets.
    public class RecyclingListProbeSource : ItemSource
    {
        static readonly object[] Kinds = { 0, 1 };
        readonly GameObject[] templates;

        public RecyclingListProbeSource(GameObject tall, GameObject shorter)
        {
            templates = new[] { tall, shorter };
        }

        public override int Count()
        {
            return 200;
        }

        public override object GetItem(int index)
        {
            return Kinds[index & 1];
        }

        public override object CreateView(object reuse, int index)
        {
            Container slot = reuse as Container;
            return slot ?? new Container(templates[index & 1]);
        }
    }

    // A vertical list 300 x 400 in its clipping panel, scrolled one screen a frame (down to the end and
    // back) against the same frames with the list still; a frame is the list's direction tracking and the
    // panel's own update.
    public static class RecyclingListProbe
    {
        const float Screen = 400;
        const float Content = 100 * 110 + 100 * 70;

        static RecyclingList s_List;
        static UIPanel s_Panel;
        static float s_At;
        static float s_Step = Screen;

        static GameObject Row(int height)
        {
            GameObject go = new GameObject("row");
            go.AddComponent<UIWidget>().SetSize(280, height);
            return go;
        }

        // False when the list did not lay out its first rows.
        public static bool Build(int boundsMode)
        {
            if (s_List != null)
                NerraEngine.Object.DestroyImmediate(s_List.gameObject);
            GameObject go = new GameObject("list");
            s_Panel = go.AddComponent<UIPanel>();
            s_Panel.clipping = UIPanel.PanelClipping.SoftEdges;
            s_Panel.clipSoftness = Vector2.zero;
            s_Panel.clipRegion = new Vector4(0, 0, 300, Screen);
            s_Panel.Start();
            go.AddComponent<RecyclingListScroller>();
            s_List = go.AddComponent<RecyclingList>();
            s_List.Axis = 0;
            s_List.SpacingY = 10;
            s_List.BoundsMode = boundsMode;
            s_List.SetSource(new RecyclingListProbeSource(Row(100), Row(60)));
            s_At = 0;
            s_Step = Screen;
            // One pass through the content makes every slot the scroll needs.
            ScrollFrames((int)(2 * Content / Screen) + 2);
            return s_List.VisibleSlots().Count > 0 && s_List.VisibleSlots().Count < 10;
        }

        static void Frame()
        {
            s_List.TrackDirection();
            s_Panel.UpdateSelf();
        }

        public static void ScrollFrames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                s_At += s_Step;
                if (s_At > Content - Screen || s_At < 0)
                {
                    s_Step = -s_Step;
                    s_At += 2 * s_Step;
                }
                s_List.transform.localPosition = new Vector3(0, s_At, 0);
                s_Panel.SetOffset(0, -s_At);
                Frame();
            }
        }

        public static void StillFrames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                s_List.transform.localPosition = new Vector3(0, s_At, 0);
                s_Panel.SetOffset(0, -s_At);
                Frame();
            }
        }

        public static int LiveSlots()
        {
            return s_List.VisibleSlots().Count;
        }
    }
}
