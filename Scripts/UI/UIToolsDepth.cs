using System;
using NerraEngine;

// Depth order of widgets and panels (adding at the next free depth, hit-test depths, shifting and
// compact renumbering), colliders fitted to what a widget draws, and the creation of UI roots.
public static partial class UITools
{
    private const int DepthStep = 1000;

    // The UI layer's name, and the layer taken when the engine has no such layer.
    private const string UILayerName = "UI";
    private const string FallbackLayerName = "Water";

    private const string Root3DName = "UI Root (3D)";
    private const string Root2DName = "UI Root";

    // A new child of the object with a 100 x 100 widget at the next free depth, on the object's layer.
    public static T AddWidget<T>(GameObject gameObject) where T : UIWidget
    {
        int depth = NextFreeDepth(gameObject);
        T widget = AddChild<T>(gameObject);
        widget.SetWidth(100);
        widget.SetHeight(100);
        widget.depth = depth;
        widget.gameObject.layer = gameObject.layer;
        return widget;
    }

    // Sliced for a bordered sprite, else stretched; a missing sprite still gets its name.
    public static UISpriteWidget CreateSpriteChild(GameObject gameObject, UISpriteAtlas atlas, string spriteName)
    {
        UISpriteData sprite = atlas != null ? atlas.GetSprite(spriteName) : null;
        UISpriteWidget widget = AddWidget<UISpriteWidget>(gameObject);
        widget.drawMode = sprite != null && sprite.hasBorder ? UIImageWidget.DrawMode.Sliced : UIImageWidget.DrawMode.Stretched;
        widget.atlas = atlas;
        widget.spriteName = spriteName;
        return widget;
    }

    // The object's widget's hit depth; else the smallest among the enabled widgets below it (int.MaxValue
    // when none is enabled), 0 without any widget.
    public static int HitTestDepth(GameObject gameObject)
    {
        UIWidget own = gameObject.GetComponent<UIWidget>();
        if (own != null)
            return own.GetHitDepth();
        UIWidget[] widgets = gameObject.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return 0;
        int depth = int.MaxValue;
        for (int i = 0; i < widgets.Length; ++i)
        {
            if (widgets[i].enabled)
                depth = Math.Min(depth, widgets[i].GetHitDepth());
        }
        return depth;
    }

    public static int NextFreeDepth(GameObject gameObject)
    {
        return NextFreeDepth(gameObject, false);
    }

    // One above the deepest widget on the object and below it, 0 without any; widgets on other objects
    // that have a collider can be left out.
    public static int NextFreeDepth(GameObject gameObject, bool ignoreChildrenWithColliders)
    {
        int depth = -1;
        UIWidget[] widgets = gameObject.GetComponentsInChildren<UIWidget>();
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget w = widgets[i];
            if (ignoreChildrenWithColliders && w.gameObject != gameObject &&
                (w.GetComponent<Collider>() != null || w.GetComponent<Collider2D>() != null))
                continue;
            depth = Math.Max(depth, w.depth);
        }
        return depth + 1;
    }

    // 0 when nothing changed, 1 when panels moved (the object carries a panel), 2 when the widgets of the
    // panel above the object moved.
    public static int ShiftDepth(GameObject gameObject, int amount)
    {
        if (gameObject == null)
            return 0;
        if (gameObject.GetComponent<UIPanel>() != null)
        {
            UIPanel[] panels = gameObject.GetComponentsInChildren<UIPanel>(true);
            for (int i = 0; i < panels.Length; ++i)
                panels[i].depth = panels[i].depth + amount;
            return 1;
        }
        UIPanel panel = FindUpwards<UIPanel>(gameObject);
        if (panel == null)
            return 0;
        UIWidget[] widgets = gameObject.GetComponentsInChildren<UIWidget>(true);
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget w = widgets[i];
            if (w.panel == panel)
                w.depth = w.depth + amount;
        }
        return 2;
    }

    public static void RaiseDepth(GameObject gameObject)
    {
        Renumber(ShiftDepth(gameObject, DepthStep));
    }

    public static void LowerDepth(GameObject gameObject)
    {
        Renumber(ShiftDepth(gameObject, -DepthStep));
    }

    private static void Renumber(int changed)
    {
        if (changed == 1)
            RenumberPanelDepths();
        else if (changed == 2)
            RenumberWidgetDepths();
    }

    public static void RenumberDepths()
    {
        RenumberWidgetDepths();
        RenumberPanelDepths();
    }

    public static void RenumberWidgetDepths()
    {
        RenumberWidgetDepths(FindAllOfType<UIWidget>());
    }

    public static void RenumberWidgetDepths(GameObject gameObject)
    {
        RenumberWidgetDepths(gameObject.GetComponentsInChildren<UIWidget>());
    }

    // Depths 0, 1, 2, ... in the widgets' order; widgets that shared a depth keep sharing one.
    public static void RenumberWidgetDepths(UIWidget[] widgets)
    {
        if (widgets == null || widgets.Length == 0)
            return;
        Array.Sort(widgets, UIWidget.CompareAcrossPanels);
        int previous = widgets[0].depth;
        int n = 0;
        for (int i = 0; i < widgets.Length; ++i)
        {
            int old = widgets[i].depth;
            if (old != previous)
                ++n;
            widgets[i].depth = n;
            previous = old;
        }
    }

    public static void RenumberPanelDepths()
    {
        UIPanel[] panels = FindAllOfType<UIPanel>();
        if (panels.Length == 0)
            return;
        Array.Sort(panels, UIPanel.ComparePanels);
        int previous = panels[0].depth;
        int n = 0;
        for (int i = 0; i < panels.Length; ++i)
        {
            int old = panels[i].depth;
            if (old != previous)
                ++n;
            panels[i].depth = n;
            previous = old;
        }
    }

    public static void AttachWidgetCollider(GameObject gameObject)
    {
        AttachWidgetCollider(gameObject, false);
    }

    // Fits the object's box collider, or adds a trigger box: 2D when the layer's input camera hits with the
    // 2D physics, else 3D. Another kind of 3D collider is left as it is.
    public static void AttachWidgetCollider(GameObject gameObject, bool considerInactive)
    {
        if (gameObject == null)
            return;
        Collider solid = gameObject.GetComponent<Collider>();
        BoxCollider box = solid as BoxCollider;
        if (box != null)
        {
            FitWidgetCollider(box, considerInactive);
            return;
        }
        if (solid != null)
            return;
        BoxCollider2D flat = gameObject.GetComponent<BoxCollider2D>();
        if (flat != null)
        {
            FitWidgetCollider(flat, considerInactive);
            return;
        }
        UICamera input = UICamera.FindCameraForLayer(gameObject.layer);
        UIWidget widget = gameObject.GetComponent<UIWidget>();
        if (input != null && input.uses2DPhysics)
        {
            flat = gameObject.AddComponent<BoxCollider2D>();
            flat.isTrigger = true;
            if (widget != null)
                widget.fitColliderToSize = true;
            FitWidgetCollider(flat, considerInactive);
        }
        else
        {
            box = gameObject.AddComponent<BoxCollider>();
            box.isTrigger = true;
            if (widget != null)
                widget.fitColliderToSize = true;
            FitWidgetCollider(box, considerInactive);
        }
    }

    public static void FitWidgetCollider(GameObject gameObject)
    {
        FitWidgetCollider(gameObject, false);
    }

    public static void FitWidgetCollider(GameObject gameObject, bool considerInactive)
    {
        if (gameObject == null)
            return;
        BoxCollider box = gameObject.GetComponent<BoxCollider>();
        if (box != null)
        {
            FitWidgetCollider(box, considerInactive);
            return;
        }
        BoxCollider2D flat = gameObject.GetComponent<BoxCollider2D>();
        if (flat != null)
            FitWidgetCollider(flat, considerInactive);
    }

    // A cut widget's box covers what it draws; a whole one its rectangle; without a widget the bounds of
    // what lies below.
    public static void FitWidgetCollider(BoxCollider box, bool considerInactive)
    {
        if (box == null)
            return;
        UIWidget widget = box.GetComponent<UIWidget>();
        if (widget != null)
        {
            if (widget.drawRegion != new Vector4(0, 0, 1, 1))
            {
                Vector4 r = widget.drawingRect;
                box.center = new Vector3((r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f, 0);
                box.size = new Vector3(r.z - r.x, r.w - r.y, 0);
            }
            else
            {
                Vector3[] c = widget.localCornerPoints;
                box.center = Vector3.Lerp(c[0], c[2], 0.5f);
                box.size = c[2] - c[0];
            }
            return;
        }
        Bounds b = UIMath.CalculateRelativeBounds(box.transform, considerInactive);
        box.center = b.center;
        box.size = new Vector3(b.size.x, b.size.y, 0);
    }

    // Always the whole rectangle: the draw region is not consulted.
    public static void FitWidgetCollider(BoxCollider2D box, bool considerInactive)
    {
        if (box == null)
            return;
        UIWidget widget = box.GetComponent<UIWidget>();
        if (widget != null)
        {
            Vector3[] c = widget.localCornerPoints;
            Vector3 centre = Vector3.Lerp(c[0], c[2], 0.5f);
            Vector3 size = c[2] - c[0];
            box.center = new Vector2(centre.x, centre.y);
            box.size = new Vector2(size.x, size.y);
            return;
        }
        Bounds b = UIMath.CalculateRelativeBounds(box.transform, considerInactive);
        box.center = new Vector2(b.center.x, b.center.y);
        box.size = new Vector2(b.size.x, b.size.y);
    }

    public static UIPanel CreateUIRoot(bool advanced3D)
    {
        return CreateUIRoot(null, advanced3D, -1);
    }

    public static UIPanel CreateUIRoot(bool advanced3D, int layer)
    {
        return CreateUIRoot(null, advanced3D, layer);
    }

    // The panel of a UI root of the kind asked (2D orthographic or 3D perspective), found or made with its
    // camera; the content's tree, when given, goes under that panel or gets a panel of its own.
    public static UIPanel CreateUIRoot(Transform content, bool advanced3D, int layer)
    {
        // The default layer is resolved first, so that a root made on it is found again.
        if (layer == -1)
            layer = LayerMask.NameToLayer(UILayerName);
        if (layer == -1)
            layer = LayerMask.NameToLayer(FallbackLayerName);
        if (layer < 0)
            layer = 0;
        UIScaleRoot root = null;
        if (content != null)
            root = FindUpwards<UIScaleRoot>(content.gameObject);
        if (root == null)
        {
            for (int i = 0; i < UIScaleRoot.roots.Count; ++i)
            {
                UIScaleRoot candidate = UIScaleRoot.roots[i];
                if (candidate != null && candidate.gameObject.layer == layer)
                {
                    root = candidate;
                    break;
                }
            }
        }
        if (root != null)
        {
            UICamera input = root.GetComponentInChildren<UICamera>();
            if (input != null && input.boundCamera != null && input.boundCamera.orthographic == advanced3D)
            {
                root = null;
                content = null;
            }
        }

        if (root == null)
        {
            GameObject go = AddChild(null, false);
            root = go.AddComponent<UIScaleRoot>();
            go.layer = layer;
            if (advanced3D)
            {
                go.name = Root3DName;
                root.scalingStyle = UIScaleRoot.ScalingStyle.Constrained;
            }
            else
            {
                go.name = Root2DName;
                root.scalingStyle = UIScaleRoot.ScalingStyle.Flexible;
            }
        }

        UIPanel panel = root.GetComponentInChildren<UIPanel>();
        if (panel == null)
        {
            GameObject rootObject = root.gameObject;
            int mask = 1 << (rootObject.layer & 31);
            bool someClear = false;
            float depth = -1;
            foreach (Camera other in FindAllOfType<Camera>())
            {
                if (other == null)
                    continue;
                if (other.clearFlags == CameraClearFlags.Color || other.clearFlags == CameraClearFlags.Skybox)
                    someClear = true;
                depth = Mathf.Max(depth, other.depth);
                other.cullingMask = other.cullingMask & ~mask;
            }
            Camera camera = AddChild<Camera>(rootObject, false);
            camera.gameObject.AddComponent<UICamera>();
            camera.clearFlags = someClear ? CameraClearFlags.Depth : CameraClearFlags.Color;
            camera.backgroundColor = new Color(0.5f, 0.5f, 0.5f, 1);
            camera.cullingMask = mask;
            camera.depth = depth + 1;
            if (advanced3D)
            {
                camera.nearClipPlane = 0.1f;
                camera.farClipPlane = 4;
                camera.transform.localPosition = new Vector3(0, 0, -700);
            }
            else
            {
                camera.orthographic = true;
                camera.orthographicSize = 1;
                camera.nearClipPlane = -10;
                camera.farClipPlane = 10;
            }
            bool hearing = false;
            foreach (AudioListener listener in FindAllOfType<AudioListener>())
            {
                if (listener != null)
                {
                    hearing = true;
                    break;
                }
            }
            if (!hearing)
                camera.gameObject.AddComponent<AudioListener>();
            panel = rootObject.AddComponent<UIPanel>();
        }

        if (content != null)
        {
            Transform top = content;
            while (top.parent != null)
                top = top.parent;
            Transform panelTransform = panel.transform;
            if (IsSelfOrDescendant(top, panelTransform))
            {
                // The tree already holds the panel: it gets a panel of its own (one, on its top).
                panel = GetOrAddComponent<UIPanel>(top.gameObject);
            }
            else
            {
                top.parent = panelTransform;
                top.localScale = Vector3.one;
                top.localPosition = Vector3.zero;
                SetLayerBelow(panelTransform, panel.gameObject.layer);
            }
        }
        return panel;
    }
}
