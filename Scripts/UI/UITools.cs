using System;
using NerraEngine;

// Static helpers of the UI toolkit: building object trees from code, finding components up the hierarchy,
// the camera that draws a layer and the points of a camera's view. Main thread only.
public static class UITools
{
    // The one result array of CameraSides and CameraCorners: each call overwrites it.
    private static readonly Vector3[] viewPoints = new Vector3[4];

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
