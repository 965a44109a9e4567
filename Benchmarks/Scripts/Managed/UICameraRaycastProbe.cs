using NerraEngine;

namespace Nerra.Bench
{
    // One pointer's ray cast through two input cameras over 200 box colliders stacked along the ray: the input
    // camera's own cast (its hit list, scratch entry and comparison reused) against the same cast with a new
    // list and comparison for every call.
    public static class UICameraRaycastProbe
    {
        public const int Colliders = 200;

        static readonly Vector3 s_Point = new Vector3(64, 64, 0);

        static Camera MakeCamera(string name, float depth, int layers)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(0, 0, -10);
            Camera camera = go.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 64;
            camera.nearClipPlane = 0.3f;
            camera.farClipPlane = 1000;
            camera.depth = depth;
            camera.cullingMask = layers;
            go.AddComponent<UICamera>();
            return camera;
        }

        // The front camera sees nothing the ray can hit, so the cast goes on to the second, which sees every
        // collider; answers whether both casts find the same object.
        public static bool Build()
        {
            MakeCamera("front", 10, 1 << 5);
            MakeCamera("back", 0, 1);
            for (int i = 0; i < Colliders; ++i)
            {
                GameObject box = new GameObject("box " + i);
                box.transform.position = new Vector3(0, 0, i);
                box.AddComponent<BoxCollider>().size = new Vector3(20, 20, 0.5f);
            }
            if (!UICamera.Raycast(s_Point))
                return false;
            GameObject ours = UICamera.hoveredObject;
            UICamera.hoveredObject = null;
            return FreshListCast() && UICamera.hoveredObject == ours;
        }

        public static int ReusedCasts(int count)
        {
            int found = 0;
            for (int i = 0; i < count; ++i)
                found += UICamera.Raycast(s_Point) ? 1 : 0;
            return found;
        }

        public static int FreshListCasts(int count)
        {
            int found = 0;
            for (int i = 0; i < count; ++i)
                found += FreshListCast() ? 1 : 0;
            return found;
        }

        // The input camera's cast over its cameras in order, its UI3D step with a list made per call.
        static bool FreshListCast()
        {
            BetterList<UICamera> cameras = UICamera.cameras;
            for (int c = 0; c < cameras.size; ++c)
            {
                UICamera input = cameras.buffer[c];
                if (!UITools.IsActive(input))
                    continue;
                Camera bound = input.boundCamera;
                UICamera.currentCamera = bound;
                Vector3 view = bound.ScreenToViewportPoint(s_Point);
                if (float.IsNaN(view.x) || float.IsNaN(view.y) || view.x < 0 || view.x > 1 || view.y < 0 || view.y > 1)
                    continue;
                Ray ray = bound.ScreenPointToRay(s_Point);
                int mask = bound.cullingMask & (int)input.eventLayers;
                float length = input.rayLength > 0 ? input.rayLength : bound.farClipPlane - bound.nearClipPlane;
                RaycastHit[] hits = Physics.RaycastAll(ray, length, mask);
                if (hits == null || hits.Length < 2)
                    continue;
                BetterList<UICamera.DepthEntry> list = new BetterList<UICamera.DepthEntry>();
                for (int i = 0; i < hits.Length; ++i)
                {
                    GameObject go = hits[i].collider.gameObject;
                    UIWidget widget = go.GetComponent<UIWidget>();
                    if (widget != null && !widget.IsVisible())
                        continue;
                    if (widget == null)
                    {
                        UIElement element = UITools.FindUpwards<UIElement>(go);
                        if (element != null && element.cumulativeAlpha < 0.001f)
                            continue;
                    }
                    int depth = UITools.HitTestDepth(go);
                    if (depth == int.MaxValue)
                        continue;
                    UICamera.DepthEntry entry = new UICamera.DepthEntry();
                    entry.depth = depth;
                    entry.hit = hits[i];
                    entry.point = hits[i].point;
                    entry.go = go;
                    list.Add(entry);
                }
                list.Sort((a, b) => a.depth < b.depth ? 1 : a.depth > b.depth ? -1 : 0);
                for (int i = 0; i < list.size; ++i)
                {
                    if (!UICamera.IsVisibleInPanels(list.buffer[i].point, list.buffer[i].go))
                        continue;
                    UICamera.lastHit = list.buffer[i].hit;
                    UICamera.hoveredObject = list.buffer[i].go;
                    UICamera.lastHitPoint = list.buffer[i].point;
                    return true;
                }
            }
            return false;
        }
    }
}
