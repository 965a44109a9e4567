using System;
using NerraEngine;

// How an input camera's ray cast finds objects: the 3D physics for 0 and 1, the 2D physics for 2 and 3.
public enum UIHitMode
{
    World3D = 0,
    UI3D = 1,
    World2D = 2,
    UI2D = 3,
}

// Where the last input event came from: the mouse, a touch screen or a controller (keys and buttons).
public enum UIInputScheme
{
    Mouse = 0,
    Touch = 1,
    Controller = 2,
}

// What the input camera keeps of one mouse button, touch or the controller between events.
public class MouseOrTouch
{
    // The object under the pointer.
    public GameObject currentObject;
    // The object the press began on.
    public GameObject pressedObject;
    public GameObject draggedObject;
    // Screen pixels, origin at the bottom left.
    public Vector2 position;
    // Pixels moved since the press.
    public Vector2 totalDelta;
    // 2 decides the click by the distance dragged.
    public int clickMode = 2;
}

// The component on every camera whose view can be touched. The class keeps the enabled input cameras,
// highest camera depth first, and the state of the event being delivered, which the controls read while
// they react to it.
public class UICamera : MonoBehaviour
{
    public static readonly BetterList<UICamera> cameras = new BetterList<UICamera>();

    // The object under the pointer; none while the pointer is over nothing that takes input.
    public static GameObject hoveredObject;

    // The pointer of the event being delivered; none between events.
    public static MouseOrTouch currentPointer;

    // The record of key and controller events.
    public static readonly MouseOrTouch controllerPointer = new MouseOrTouch();

    // The mouse buttons (left, right, middle) and the active touches by finger id.
    public static readonly MouseOrTouch[] mousePointers = { new MouseOrTouch(), new MouseOrTouch(), new MouseOrTouch() };
    public static readonly System.Collections.Generic.Dictionary<int, MouseOrTouch> touchPointers =
        new System.Collections.Generic.Dictionary<int, MouseOrTouch>();

    // -1 the left button or first touch, -2 the right button; other values below -1 are no pointer.
    public static int currentPointerId = -1;
    public static KeyCode currentKey = KeyCode.None;
    public static Vector2 lastPointerPosition;
    public static UIInputScheme currentScheme = UIInputScheme.Touch;

    // The engine camera and the input camera of the event being delivered.
    public static Camera currentCamera;
    public static UICamera currentInputCamera;
    public static Vector3 lastHitPoint;
    // The ray of the current event.
    public static Ray currentRay;

    // True while the selected object is a text input that takes the keys.
    public static bool textInputFocused;

    [NonSerialized]
    private static GameObject selected;

    // Set while a notification is being delivered: one sent from inside it is dropped.
    [NonSerialized]
    private static bool notifying;

    public UIHitMode hitMode = UIHitMode.UI3D;

    // Layers whose objects can be hit, besides the camera's culling mask.
    public LayerMask eventLayers = -1;

    [NonSerialized]
    private Camera cachedCamera;

    // The engine camera on the same object, fetched again when the stored one is gone.
    public Camera boundCamera
    {
        get
        {
            if (cachedCamera == null)
                cachedCamera = GetComponent<Camera>();
            return cachedCamera;
        }
    }

    public bool uses2DPhysics
    {
        get { return hitMode == UIHitMode.World2D || hitMode == UIHitMode.UI2D; }
    }

    // The higher camera depth first; equal depths keep their order.
    public static int CompareCameras(UICamera a, UICamera b)
    {
        float left = a.boundCamera != null ? a.boundCamera.depth : 0;
        float right = b.boundCamera != null ? b.boundCamera.depth : 0;
        if (left < right)
            return 1;
        if (left > right)
            return -1;
        return 0;
    }

    // The first input camera whose camera draws the layer; none when no such camera exists.
    public static UICamera CameraForLayer(int layer)
    {
        int bit = 1 << (layer & 31);
        for (int i = 0; i < cameras.size; ++i)
        {
            UICamera input = cameras[i];
            if (input == null)
                continue;
            Camera bound = input.boundCamera;
            if (bound != null && (bound.cullingMask & bit) != 0)
                return input;
        }
        return null;
    }

    public static GameObject selectedObject
    {
        get { return selected; }
    }

    public static int activeTouchCount
    {
        get { return touchPointers.Count; }
    }

    // Tells the object it lost the selection and the new one it has it; a new selection that carries a text
    // input gives that input the keys.
    public static void SetSelection(GameObject go, UIInputScheme scheme)
    {
        if (selected == go)
            return;
        currentScheme = scheme;
        GameObject previous = selected;
        selected = go;
        textInputFocused = go != null && go.GetComponent<UITextInput>() != null;
        if (previous != null)
            Notify(previous, "NotifySelect", false);
        if (selected != null && selected == go)
            Notify(go, "NotifySelect", true);
    }

    // Sends a notification to the object's behaviours; none of them needs to take it. A notification sent
    // while another one is being delivered is dropped.
    public static void Notify(GameObject go, string message, object argument)
    {
        if (notifying || go == null)
            return;
        notifying = true;
        try
        {
            go.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            notifying = false;
        }
    }

    // Whether the object shows as under the pointer: the hovered object for the mouse, the selected one
    // for a controller, never for touches.
    public static bool IsHighlighted(GameObject go)
    {
        if (go == null)
            return false;
        if (currentScheme == UIInputScheme.Mouse)
            return hoveredObject == go;
        if (currentScheme == UIInputScheme.Controller)
            return selected == go;
        return false;
    }

    // True when a mouse button or an active touch holds the object pressed.
    public static bool IsPressed(GameObject go)
    {
        if (go == null)
            return false;
        for (int i = 0; i < mousePointers.Length; ++i)
        {
            if (mousePointers[i].pressedObject == go)
                return true;
        }
        foreach (MouseOrTouch touch in touchPointers.Values)
        {
            if (touch.pressedObject == go)
                return true;
        }
        return false;
    }

    void OnEnable()
    {
        cameras.Add(this);
        cameras.Sort(CompareCameras);
    }

    void OnDisable()
    {
        cameras.Remove(this);
    }
}
