using System;
using System.Reflection;
using System.Text;
using NerraEngine;

// Static helpers of the UI toolkit: building, walking and activating object trees, layers, destruction,
// messages and reflected calls, finding components up the hierarchy, the camera that draws a layer and the
// points of a camera's view. Main thread only.
public static partial class UITools
{
    // The first layer name of UI roots; type names of the toolkit lose it in ShortTypeName.
    public const string UILayerPrefix = "UI";
    private const string EnginePrefix = "NerraEngine.";
    private const string MissingTypeText = "null";
    private const string MissingTargetText = "[none]";
    private const string HierarchySeparator = "/";
    // The separator of the toolkit's file paths.
    public const string PathSeparator = "/";

    // The one result array of CameraSides and CameraCorners: each call overwrites it.
    private static readonly Vector3[] viewPoints = new Vector3[4];

    public static T GetOrAddComponent<T>(GameObject gameObject) where T : Component
    {
        T found = gameObject.GetComponent<T>();
        return found != null ? found : gameObject.AddComponent<T>();
    }

    public static GameObject TopmostObject(GameObject gameObject)
    {
        Transform top = gameObject.transform;
        while (top.parent != null)
            top = top.parent;
        return top.gameObject;
    }

    public static bool IsSelfOrDescendant(Transform parent, Transform t)
    {
        if (parent == null || t == null)
            return false;
        for (; t != null; t = t.parent)
        {
            if (t == parent)
                return true;
        }
        return false;
    }

    // The names from the root down to the object; empty for a missing object.
    public static string GetHierarchyPath(GameObject gameObject)
    {
        if (gameObject == null)
            return "";
        string path = gameObject.name;
        for (Transform above = gameObject.transform.parent; above != null; above = above.parent)
            path = above.name + HierarchySeparator + path;
        return path;
    }

    public static string ShortTypeName<T>()
    {
        return ShortName(typeof(T).ToString());
    }

    public static string ShortTypeName(object value)
    {
        if (value == null)
            return MissingTypeText;
        NerraEngine.Object engineObject = value as NerraEngine.Object;
        if ((object)engineObject != null && engineObject == null)
            return MissingTypeText;
        return ShortName(value.GetType().ToString());
    }

    private static string ShortName(string name)
    {
        if (name.StartsWith(UILayerPrefix, StringComparison.Ordinal))
            return name.Substring(UILayerPrefix.Length);
        if (name.StartsWith(EnginePrefix, StringComparison.Ordinal))
            return name.Substring(EnginePrefix.Length);
        return name;
    }

    public static string DescribeMethod(object target, string method)
    {
        if (target == null)
            return MissingTargetText;
        NerraEngine.Object engineObject = target as NerraEngine.Object;
        if ((object)engineObject != null && engineObject == null)
            return MissingTargetText;
        string type = target.GetType().ToString();
        int slash = type.LastIndexOf('/');
        if (slash >= 0)
            type = type.Substring(slash + 1);
        return string.IsNullOrEmpty(method) ? type : type + PathSeparator + method;
    }

    public static GameObject AddChild(GameObject parent)
    {
        return AddChild(parent, true);
    }

    // A new object under parent with an identity local pose and the parent's layer; parentless on the
    // default layer without a parent. The flag is kept for callers and changes nothing.
    public static GameObject AddChild(GameObject parent, bool undoable)
    {
        GameObject child = new GameObject();
        if (parent != null)
            AttachReset(child, parent);
        return child;
    }

    private static void AttachReset(GameObject child, GameObject parent)
    {
        Transform t = child.transform;
        t.parent = parent.transform;
        t.localPosition = Vector3.zero;
        t.localRotation = Quaternion.identity;
        t.localScale = Vector3.one;
        child.layer = parent.layer;
    }

    public static T AddChild<T>(GameObject parent) where T : Component
    {
        return AddChild<T>(parent, true);
    }

    public static T AddChild<T>(GameObject parent, bool undoable) where T : Component
    {
        GameObject child = AddChild(parent, undoable);
        child.name = ShortTypeName<T>();
        return child.AddComponent<T>();
    }

    // A new child sprite widget of go showing the named sprite of the atlas; without the atlas, or without
    // that sprite in it, the widget shows nothing.
    public static UISpriteWidget AddSprite(GameObject go, UISpriteAtlas atlas, string spriteName)
    {
        UISpriteData data = atlas != null ? atlas.GetSprite(spriteName) : null;
        UISpriteWidget sprite = AddChild<UISpriteWidget>(go);
        if (data != null)
        {
            sprite.spriteName = spriteName;
            sprite.atlas = atlas;
        }
        return sprite;
    }

    // A copy of the prefab under parent, posed as AddChild poses a new object.
    public static GameObject AddChild(GameObject parent, GameObject prefab)
    {
        GameObject copy = NerraEngine.Object.Instantiate(prefab) as GameObject;
        if (copy != null && parent != null)
            AttachReset(copy, parent);
        return copy;
    }

    public static bool IsActive(Behaviour behaviour)
    {
        return behaviour != null && behaviour.enabled && behaviour.gameObject.activeInHierarchy;
    }

    public static bool IsActive(GameObject gameObject)
    {
        return gameObject != null && gameObject.activeInHierarchy;
    }

    public static void SetSelfActive(GameObject gameObject, bool state)
    {
        gameObject.SetActive(state);
    }

    public static void ActivateTree(Transform transform)
    {
        ActivateTree(transform, false);
    }

    // Activates the object; in the compatible form also its children, down the tree, as long as none of a
    // level's children is switched on by itself.
    public static void ActivateTree(Transform transform, bool compatible)
    {
        transform.gameObject.SetActive(true);
        if (!compatible)
            return;
        int count = transform.childCount;
        for (int i = 0; i < count; ++i)
        {
            if (transform.GetChild(i).gameObject.activeSelf)
                return;
        }
        for (int i = 0; i < count; ++i)
            ActivateTree(transform.GetChild(i), true);
    }

    public static void DeactivateObject(Transform transform)
    {
        transform.gameObject.SetActive(false);
    }

    public static void SetActive(GameObject gameObject, bool state)
    {
        SetActive(gameObject, state, true);
    }

    // Switching off leaves the children's own switches as they are.
    public static void SetActive(GameObject gameObject, bool state, bool compatible)
    {
        if (gameObject == null)
            return;
        if (state)
        {
            ActivateTree(gameObject.transform, compatible);
            EnsureWidgetPanels(gameObject.transform);
        }
        else
        {
            DeactivateObject(gameObject.transform);
        }
    }

    public static void EnsureWidgetPanels(Transform transform)
    {
        UIWidget widget = transform.GetComponent<UIWidget>();
        if (widget != null)
            widget.AttachToPanel();
        for (int i = 0, count = transform.childCount; i < count; ++i)
            EnsureWidgetPanels(transform.GetChild(i));
    }

    public static void SetChildrenActive(GameObject gameObject, bool state)
    {
        Transform t = gameObject.transform;
        for (int i = 0, count = t.childCount; i < count; ++i)
        {
            if (state)
                ActivateTree(t.GetChild(i));
            else
                DeactivateObject(t.GetChild(i));
        }
    }

    public static void SetLayerRecursively(GameObject gameObject, int layer)
    {
        gameObject.layer = layer;
        SetLayerBelow(gameObject.transform, layer);
    }

    // Every object below the transform, not its own.
    public static void SetLayerBelow(Transform transform, int layer)
    {
        for (int i = 0, count = transform.childCount; i < count; ++i)
        {
            Transform child = transform.GetChild(i);
            child.gameObject.layer = layer;
            SetLayerBelow(child, layer);
        }
    }

    public static void NotifyParentChanged(GameObject gameObject)
    {
        UIElement[] elements = gameObject.GetComponentsInChildren<UIElement>();
        for (int i = 0; i < elements.Length; ++i)
            elements[i].OnParentChanged();
    }

    public static void SendToAllObjects(string name)
    {
        SendToAllObjects(name, null);
    }

    public static void SendToAllObjects(string name, object argument)
    {
        GameObject[] all = FindAllOfType<GameObject>();
        for (int i = 0; i < all.Length; ++i)
        {
            if (all[i] != null)
                all[i].SendMessage(name, argument, SendMessageOptions.DontRequireReceiver);
        }
    }

    // While playing: a game object leaves its parent at once and goes at the end of the frame; otherwise
    // it goes now.
    public static void DestroySafely(NerraEngine.Object target)
    {
        if (target == null)
            return;
        if (Application.isPlaying)
        {
            GameObject gameObject = target as GameObject;
            if (gameObject != null)
                gameObject.transform.parent = null;
            NerraEngine.Object.Destroy(target);
        }
        else
        {
            NerraEngine.Object.DestroyImmediate(target);
        }
    }

    public static void DestroyNow(NerraEngine.Object target)
    {
        if (target == null)
            return;
        if (Application.isEditor)
            NerraEngine.Object.DestroyImmediate(target);
        else
            NerraEngine.Object.Destroy(target);
    }

    // Calls the parameterless instance method of that name, public or not, on every T of the object.
    public static void InvokeOnComponents<T>(GameObject gameObject, string methodName) where T : Component
    {
        T[] components = gameObject.GetComponents<T>();
        for (int i = 0; i < components.Length; ++i)
        {
            T component = components[i];
            MethodInfo method = component.GetType().GetMethod(methodName,
                BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic, null, Type.EmptyTypes, null);
            if (method != null)
                method.Invoke(component, null);
        }
    }

    public static void InvokeOnHierarchy<T>(GameObject gameObject, string methodName) where T : Component
    {
        InvokeOnComponents<T>(gameObject, methodName);
        Transform t = gameObject.transform;
        for (int i = 0, count = t.childCount; i < count; ++i)
            InvokeOnHierarchy<T>(t.GetChild(i).gameObject, methodName);
    }

    // Lays the object's UI out anew: anchors, widgets and panels below it.
    public static void RunRefreshMethods(GameObject gameObject)
    {
        InvokeOnHierarchy<UIElement>(gameObject, "ResolveAndApplyAnchors");
        InvokeOnHierarchy<UIWidget>(gameObject, "RequestRebuild");
        InvokeOnHierarchy<UIPanel>(gameObject, "Refresh");
    }

    // min and max included; equal bounds draw no random number.
    public static int RandomInclusive(int min, int max)
    {
        if (min == max)
            return min;
        return NerraEngine.Random.Range(min, max + 1);
    }

    public static Vector3 RoundVector(Vector3 v)
    {
        return new Vector3(Mathf.Round(v.x), Mathf.Round(v.y), Mathf.Round(v.z));
    }

    // Whole pixels down the tree: widgets fit themselves; other objects round their position and scale,
    // except UI roots and input cameras, whose transforms the toolkit sets itself.
    public static void SnapToPixels(Transform transform)
    {
        UIWidget widget = transform.GetComponent<UIWidget>();
        if (widget != null)
            widget.FitToPixels();
        if (transform.GetComponent<UIScaleRoot>() == null && transform.GetComponent<UICamera>() == null)
        {
            transform.localPosition = RoundVector(transform.localPosition);
            transform.localScale = RoundVector(transform.localScale);
        }
        for (int i = 0, count = transform.childCount; i < count; ++i)
            SnapToPixels(transform.GetChild(i));
    }

    // A new game object named after T under parent (at the top of the scene when the parent is missing or
    // destroyed) carrying a new T.
    public static T AddChildWithComponent<T>(GameObject parent) where T : Component
    {
        GameObject child = new GameObject(typeof(T).Name);
        if (parent != null)
        {
            child.transform.parent = parent.transform;
            child.layer = parent.layer;
        }
        return child.AddComponent<T>();
    }

    // The first T on the object, else on its nearest ancestor that has one.
    public static T FindUpwards<T>(GameObject gameObject) where T : Component
    {
        if (gameObject == null)
            return null;
        T found = gameObject.GetComponent<T>();
        if (found != null)
            return found;
        Transform parent = gameObject.transform.parent;
        while (parent != null)
        {
            found = parent.gameObject.GetComponent<T>();
            if (found != null)
                return found;
            parent = parent.parent;
        }
        return null;
    }

    public static T FindUpwards<T>(Transform transform) where T : Component
    {
        if (transform == null)
            return null;
        return transform.GetComponentInParent<T>();
    }

    public static T[] FindAllOfType<T>() where T : NerraEngine.Object
    {
        NerraEngine.Object[] found = NerraEngine.Object.FindObjectsOfType(typeof(T));
        T[] typed = new T[found == null ? 0 : found.Length];
        for (int i = 0; i < typed.Length; ++i)
            typed[i] = (T)found[i];
        return typed;
    }

    // The first camera whose culling mask holds the layer: an input camera's, then the main camera, then
    // any enabled camera.
    public static Camera CameraForLayer(int layer)
    {
        int bit = 1 << layer;
        BetterList<UICamera> inputs = UICamera.cameras;
        for (int i = 0; i < inputs.size; ++i)
        {
            UICamera input = inputs[i];
            if (input == null)
                continue;
            Camera bound = input.boundCamera;
            if (bound != null && (bound.cullingMask & bit) != 0)
                return bound;
        }
        Camera main = Camera.main;
        if (main != null && (main.cullingMask & bit) != 0)
            return main;
        Camera[] all = FindAllOfType<Camera>();
        for (int i = 0; i < all.Length; ++i)
        {
            Camera camera = all[i];
            if (camera != null && camera.enabled && (camera.cullingMask & bit) != 0)
                return camera;
        }
        return null;
    }

    public static Vector2 screenPixelSize
    {
        get { return new Vector2(Screen.width, Screen.height); }
    }

    private static float MiddleDepth(Camera camera)
    {
        return Mathf.Lerp(camera.nearClipPlane, camera.farClipPlane, 0.5f);
    }

    // The midpoints of the left, top, right and bottom edges of the camera's view at the depth, in world
    // space or in relativeTo's space. The shared result array is overwritten by the next call.
    public static Vector3[] CameraSides(Camera camera)
    {
        return CameraSides(camera, MiddleDepth(camera), null);
    }

    public static Vector3[] CameraSides(Camera camera, float depth)
    {
        return CameraSides(camera, depth, null);
    }

    public static Vector3[] CameraSides(Camera camera, Transform relativeTo)
    {
        return CameraSides(camera, MiddleDepth(camera), relativeTo);
    }

    public static Vector3[] CameraSides(Camera camera, float depth, Transform relativeTo)
    {
        return ViewPoints(camera, depth, relativeTo, false);
    }

    // The bottom-left, top-left, top-right and bottom-right corners of the view, in the same array.
    public static Vector3[] CameraCorners(Camera camera)
    {
        return CameraCorners(camera, MiddleDepth(camera), null);
    }

    public static Vector3[] CameraCorners(Camera camera, float depth)
    {
        return CameraCorners(camera, depth, null);
    }

    public static Vector3[] CameraCorners(Camera camera, Transform relativeTo)
    {
        return CameraCorners(camera, MiddleDepth(camera), relativeTo);
    }

    public static Vector3[] CameraCorners(Camera camera, float depth, Transform relativeTo)
    {
        return ViewPoints(camera, depth, relativeTo, true);
    }

    private static Vector3[] ViewPoints(Camera camera, float depth, Transform relativeTo, bool corners)
    {
        if (camera.orthographic)
        {
            float size = camera.orthographicSize;
            Vector2 screen = screenPixelSize;
            Rect viewport = camera.rect;
            float aspect = screen.x / screen.y * (viewport.width / viewport.height);
            float x0 = -size * aspect;
            float x1 = size * aspect;
            float y0 = -size;
            float y1 = size;
            Transform pose = camera.transform;
            Quaternion rotation = pose.rotation;
            Vector3 position = pose.position;
            if (corners)
            {
                viewPoints[0] = rotation * new Vector3(x0, y0, depth) + position;
                viewPoints[1] = rotation * new Vector3(x0, y1, depth) + position;
                viewPoints[2] = rotation * new Vector3(x1, y1, depth) + position;
                viewPoints[3] = rotation * new Vector3(x1, y0, depth) + position;
            }
            else
            {
                viewPoints[0] = rotation * new Vector3(x0, 0, depth) + position;
                viewPoints[1] = rotation * new Vector3(0, y1, depth) + position;
                viewPoints[2] = rotation * new Vector3(x1, 0, depth) + position;
                viewPoints[3] = rotation * new Vector3(0, y0, depth) + position;
            }
        }
        else if (corners)
        {
            viewPoints[0] = camera.ViewportToWorldPoint(new Vector3(0, 0, depth));
            viewPoints[1] = camera.ViewportToWorldPoint(new Vector3(0, 1, depth));
            viewPoints[2] = camera.ViewportToWorldPoint(new Vector3(1, 1, depth));
            viewPoints[3] = camera.ViewportToWorldPoint(new Vector3(1, 0, depth));
        }
        else
        {
            viewPoints[0] = camera.ViewportToWorldPoint(new Vector3(0, 0.5f, depth));
            viewPoints[1] = camera.ViewportToWorldPoint(new Vector3(0.5f, 1, depth));
            viewPoints[2] = camera.ViewportToWorldPoint(new Vector3(1, 0.5f, depth));
            viewPoints[3] = camera.ViewportToWorldPoint(new Vector3(0.5f, 0, depth));
        }
        if (relativeTo != null)
        {
            for (int i = 0; i < 4; ++i)
                viewPoints[i] = relativeTo.InverseTransformPoint(viewPoints[i]);
        }
        return viewPoints;
    }
}
