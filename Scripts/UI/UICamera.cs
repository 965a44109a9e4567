using System;
using System.Collections;
using System.Collections.Generic;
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

// Whether a release may still click: never, always, or unless the pointer travelled past the click distance.
public enum UIClickMode
{
    None = 0,
    Always = 1,
    UntilMoved = 2,
}

// What the input camera keeps of one mouse button, touch or the controller between events.
public class MouseOrTouch
{
    // The camera the pointer went down on.
    public Camera pressedCamera;
    // The object under the pointer in the previous frame, and now.
    public GameObject lastObject;
    public GameObject currentObject;
    // The object the press began on, and the one being dragged (the same).
    public GameObject pressedObject;
    public GameObject draggedObject;
    // Screen pixels, origin at the bottom left.
    public Vector2 position;
    public Vector2 lastPosition;
    // Pixels moved since the previous frame (the whole travel in the frame a drag starts), and since the press.
    public Vector2 delta;
    public Vector2 totalDelta;
    // Real times: the record's creation for a touch, the last click of this pointer.
    public float pressTime;
    public float lastClickTime;
    public UIClickMode clickMode = UIClickMode.Always;
    // A touch seen for the first time this frame counts as pressed.
    public bool justCreated = true;
    public bool pressActive;
    public bool dragActive;

    public float timeSincePress
    {
        get { return justCreated ? UIRealTime.GetTime() - pressTime : 0; }
    }

    // Over an object of a UI root that is not the fallback target.
    public bool isOverUI
    {
        get
        {
            return currentObject != null && currentObject != UICamera.fallbackTarget &&
                UITools.FindUpwards<UIScaleRoot>(currentObject) != null;
        }
    }
}

// The component on every camera whose view can be touched. The class keeps the enabled input cameras,
// highest camera depth first, and the state of the event being delivered, which the controls read while
// they react to it. Only the event camera (the first usable one) reads the input; every input camera takes
// part in finding the object under a pointer.
public class UICamera : MonoBehaviour
{
    public delegate bool KeyQuery(KeyCode key);
    public delegate float AxisQuery(string axisName);
    public delegate void MoveHandler(Vector2 delta);

    // One object the ray cast hit, with the depth it is ordered by.
    public struct DepthEntry
    {
        public int depth;
        public RaycastHit hit;
        public Vector3 point;
        public GameObject go;
    }

    // What the root broadcasts when the screen size changed.
    public const string ScreenSizeMessage = "OnScreenResize";

    const float DoubleClickInterval = 0.35f;
    const float MouseRaycastInterval = 0.02f;
    const float AxisThreshold = 0.75f;
    const float AxisRepeatInterval = 0.25f;
    const int ControllerPointerId = -100;
    const int DisabledWidgetsDepth = int.MaxValue;

    public static readonly BetterList<UICamera> cameras = new BetterList<UICamera>();

    public static KeyQuery keyDownQuery = Input.GetKeyDown;
    public static KeyQuery keyUpQuery = Input.GetKeyUp;
    public static KeyQuery keyHeldQuery = Input.GetKey;
    public static AxisQuery axisQuery = Input.GetAxis;

    public static event Action screenSizeChanged;
    public static Action customInputHook;

    // Run just before the notification of the same meaning.
    public static UIInputHooks.VoidHandler clickHook;
    public static UIInputHooks.VoidHandler doubleClickHook;
    public static UIInputHooks.BoolHandler hoverHook;
    public static UIInputHooks.BoolHandler pressHook;
    public static UIInputHooks.BoolHandler selectHook;
    public static UIInputHooks.FloatHandler scrollHook;
    public static UIInputHooks.VectorHandler dragHook;
    public static UIInputHooks.VoidHandler dragStartHook;
    public static UIInputHooks.ObjectHandler dragOverHook;
    public static UIInputHooks.ObjectHandler dragOutHook;
    public static UIInputHooks.VoidHandler dragEndHook;
    public static UIInputHooks.ObjectHandler dropHook;
    public static UIInputHooks.KeyHandler keyHook;
    public static UIInputHooks.BoolHandler tooltipHook;
    public static MoveHandler mouseMoveHook;

    public static bool tooltipsEnabled = true;
    public static Vector2 lastPointerPosition;
    public static Vector3 lastHitPoint;
    public static RaycastHit lastHit;

    // The camera whose frame processing or selection change is running.
    public static UICamera activeInputCamera;
    // The camera of the current ray cast, or the one the current pointer went down on.
    public static Camera currentCamera;
    public static UIInputScheme currentScheme = UIInputScheme.Mouse;
    // -1, -2, -3 the mouse buttons, a finger id (or 1) for touches, -100 the controller.
    public static int currentPointerId = -1;
    // The key behind the event being delivered (323 + button for mouse buttons); none outside key events.
    public static KeyCode currentKey = KeyCode.None;
    // The pointer of the event being delivered; none between events.
    public static MouseOrTouch currentPointer;
    // True while the selected object is a text input that takes the keys.
    public static bool textInputFocused;

    // Receives a copy of every notification; the fallback target takes pointer events that hit nothing.
    public static GameObject observer;
    public static GameObject fallbackTarget;

    public static readonly MouseOrTouch[] mousePointers = { new MouseOrTouch(), new MouseOrTouch(), new MouseOrTouch() };
    public static readonly MouseOrTouch controllerPointer = new MouseOrTouch();
    public static readonly Dictionary<int, MouseOrTouch> touchPointers = new Dictionary<int, MouseOrTouch>();

    // The object the mouse hovers: hover and scroll notifications go there.
    public static GameObject mouseHoverTarget;
    // The object found by the last ray cast, or its replacement (the fallback target, the observer).
    public static GameObject hoveredObject;
    public static bool dragNotifying;

    static GameObject selected;
    static GameObject pendingSelection;
    static UIInputScheme pendingScheme = UIInputScheme.Controller;
    // Set while a started change waits for the end of the frame; a release's immediate selection clears it,
    // so the change a press requested in the same call does not undo that selection.
    static bool selectionPending;
    static UICamera pendingCamera;

    static float nextAxisStepTime;
    static int lastScreenWidth;
    static int lastScreenHeight;
    static bool notifying;

    static DepthEntry hitScratch;
    static readonly BetterList<DepthEntry> hitList = new BetterList<DepthEntry>();
    static readonly Plane flatPlane = new Plane(new Vector3(0, 0, -1), 0);
    static readonly BetterList<DepthEntry>.ElementComparison deeperFirst = CompareDepthEntries;
    static readonly List<int> releasedTouches = new List<int>();

    public string scrollAxis = "Mouse ScrollWheel";
    public string verticalAxis = "Vertical";
    public string horizontalAxis = "Horizontal";
    public UIHitMode hitMode = UIHitMode.UI3D;
    // When false a world hit goes to the object of the nearest rigidbody above the collider.
    public bool colliderTargets;
    // Layers whose objects can be hit, besides the camera's culling mask.
    public LayerMask eventLayers = -1;
    public bool debugDisplay;
    public bool enableMouse = true;
    public bool enableTouch = true;
    public bool multiTouch = true;
    public bool enableKeyboard = true;
    public bool enableController = true;
    public bool stickyTooltip = true;
    public float tooltipDelay = 1;
    public float mouseDragDistance = 4;
    public float mouseClickDistance = 10;
    public float touchDragDistance = 40;
    public float touchClickDistance = 40;
    // 0 or less: the camera's far clip distance minus its near one.
    public float rayLength = -1;
    public KeyCode submitKey = KeyCode.Return;
    public KeyCode submitKeyAlt = KeyCode.JoystickButton0;
    public KeyCode cancelKey = KeyCode.Escape;
    public KeyCode cancelKeyAlt = KeyCode.JoystickButton1;

    [NonSerialized]
    public GameObject tooltipTarget;
    [NonSerialized]
    public float tooltipShowTime;
    [NonSerialized]
    public float nextMouseRaycastTime;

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

    // The first enabled input camera on an active object; none when there is none.
    public static UICamera eventCamera
    {
        get
        {
            for (int i = 0; i < cameras.size; ++i)
            {
                UICamera each = cameras.buffer[i];
                if (UITools.IsActive(each))
                    return each;
            }
            return null;
        }
    }

    public static Camera eventBoundCamera
    {
        get
        {
            UICamera input = eventCamera;
            return input != null ? input.boundCamera : null;
        }
    }

    public bool isEventCamera
    {
        get { return eventCamera == this; }
    }

    public static Ray currentRay
    {
        get
        {
            if (currentCamera != null && currentPointer != null)
                return currentCamera.ScreenPointToRay(currentPointer.position);
            return new Ray();
        }
    }

    public static GameObject selectedObject
    {
        get { return selected; }
        set { SetSelection(value, currentScheme); }
    }

    public static bool isOverUI
    {
        get
        {
            if (currentPointer != null)
                return currentPointer.isOverUI;
            if (hoveredObject == null || hoveredObject == fallbackTarget)
                return false;
            return UITools.FindUpwards<UIScaleRoot>(hoveredObject) != null;
        }
    }

    public static int activeTouchCount
    {
        get { return touchPointers.Count; }
    }

    public static int pressedCount
    {
        get { return CountPointers(true); }
    }

    public static int draggedCount
    {
        get { return CountPointers(false); }
    }

    static int CountPointers(bool pressed)
    {
        int count = 0;
        foreach (MouseOrTouch touch in touchPointers.Values)
        {
            if ((pressed ? touch.pressedObject : touch.draggedObject) != null)
                ++count;
        }
        for (int i = 0; i < mousePointers.Length; ++i)
        {
            if ((pressed ? mousePointers[i].pressedObject : mousePointers[i].draggedObject) != null)
                ++count;
        }
        if ((pressed ? controllerPointer.pressedObject : controllerPointer.draggedObject) != null)
            ++count;
        return count;
    }

    // The higher camera depth first; equal depths (or a depth that is not a number) keep their order.
    public static int CompareCameras(UICamera a, UICamera b)
    {
        float left = a != null && a.boundCamera != null ? a.boundCamera.depth : 0;
        float right = b != null && b.boundCamera != null ? b.boundCamera.depth : 0;
        if (left < right)
            return 1;
        if (left > right)
            return -1;
        return 0;
    }

    static int CompareDepthEntries(DepthEntry a, DepthEntry b)
    {
        if (a.depth < b.depth)
            return 1;
        if (a.depth > b.depth)
            return -1;
        return 0;
    }

    // The first input camera whose camera draws the layer; none when no such camera exists.
    public static UICamera FindCameraForLayer(int layer)
    {
        int bit = 1 << (layer & 31);
        for (int i = 0; i < cameras.size; ++i)
        {
            UICamera input = cameras.buffer[i];
            if (input == null)
                continue;
            Camera bound = input.boundCamera;
            if (bound != null && (bound.cullingMask & bit) != 0)
                return input;
        }
        return null;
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

    // True when a mouse button, an active touch or the controller holds the object pressed.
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
        return controllerPointer.pressedObject == go;
    }

    // The mouse pointer of button 0, 1 or 2.
    public static MouseOrTouch GetMouse(int button)
    {
        if (button < 0 || button >= mousePointers.Length)
            throw new ArgumentOutOfRangeException("button", button, "mouse buttons are 0 to 2");
        return mousePointers[button];
    }

    // -1, -2, -3 the mouse pointers; any other id a touch record, made on first use.
    public static MouseOrTouch GetTouch(int id)
    {
        if (id < 0)
        {
            if (id < -mousePointers.Length)
                throw new ArgumentOutOfRangeException("id", id, "pointer ids below 0 are -1 to -3");
            return mousePointers[-id - 1];
        }
        MouseOrTouch touch;
        if (!touchPointers.TryGetValue(id, out touch))
        {
            touch = new MouseOrTouch();
            touch.pressTime = UIRealTime.GetTime();
            touchPointers.Add(id, touch);
        }
        return touch;
    }

    public static void RemoveTouch(int id)
    {
        touchPointers.Remove(id);
    }

    // Requests a selection change, applied at the end of the frame. While one is pending a new request only
    // replaces the object it will select.
    public static void SetSelection(GameObject go, UIInputScheme scheme)
    {
        if (selectionPending && pendingCamera != null && pendingCamera.gameObject.activeInHierarchy)
        {
            pendingSelection = go;
            return;
        }
        selectionPending = false;
        if (go == selected)
            return;
        pendingSelection = go;
        pendingScheme = scheme;
        if (cameras.size == 0)
            return;
        UICamera host = go != null ? FindCameraForLayer(go.layer) : cameras.buffer[0];
        if (host == null || !host.gameObject.activeInHierarchy)
            return;
        selectionPending = true;
        pendingCamera = host;
        host.StartCoroutine(ChangeSelectionAtEndOfFrame(host));
    }

    static IEnumerator ChangeSelectionAtEndOfFrame(UICamera host)
    {
        yield return new WaitForEndOfFrame();
        if (!selectionPending)
            yield break;
        selectionPending = false;
        pendingCamera = null;
        if (selectHook != null)
            selectHook(selected, false);
        Notify(selected, "NotifySelect", false);
        selected = pendingSelection;
        pendingSelection = null;
        if (selected != null)
        {
            activeInputCamera = host;
            currentCamera = host.boundCamera;
            currentScheme = pendingScheme;
            textInputFocused = selected.GetComponent<UITextInput>() != null;
            if (selectHook != null)
                selectHook(selected, true);
            Notify(selected, "NotifySelect", true);
            activeInputCamera = null;
        }
        else
        {
            textInputFocused = false;
        }
    }

    // Sends a notification to the active object's behaviours, then the same to the observer; none of them
    // needs to take it. A notification sent while another one is being delivered is dropped.
    public static void Notify(GameObject go, string message, object argument)
    {
        if (notifying)
            return;
        notifying = true;
        try
        {
            if (UITools.IsActive(go))
            {
                go.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
                if (observer != null && observer != go)
                    observer.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
            }
        }
        finally
        {
            notifying = false;
        }
    }

    // Shows or hides the tooltip of the tooltip target.
    public void ShowTooltip(bool show)
    {
        tooltipShowTime = 0;
        if (tooltipHook != null)
            tooltipHook(tooltipTarget, show);
        Notify(tooltipTarget, "NotifyTooltip", show);
        if (!show)
            tooltipTarget = null;
    }

    void HideTooltip()
    {
        if (tooltipTarget != null)
            ShowTooltip(false);
    }

    void Awake()
    {
        lastScreenWidth = Screen.width;
        lastScreenHeight = Screen.height;
        int platform = (int)Application.platform;
        if (platform == 8 || platform == 11 || platform == 21 || platform == 22)
        {
            enableTouch = true;
            if (platform == 8)
            {
                enableMouse = false;
                enableKeyboard = false;
                enableController = false;
            }
        }
        else if (platform == 9 || platform == 10)
        {
            enableMouse = false;
            enableTouch = false;
            enableKeyboard = false;
            enableController = true;
        }
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        mousePointers[0].position = position;
        for (int i = 1; i < mousePointers.Length; ++i)
        {
            mousePointers[i].position = position;
            mousePointers[i].lastPosition = position;
        }
        lastPointerPosition = position;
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

    void Start()
    {
        Camera bound = boundCamera;
        if (bound != null && hitMode != UIHitMode.World3D && bound.transparencySortMode != TransparencySortMode.Orthographic)
            bound.transparencySortMode = TransparencySortMode.Orthographic;
        if (Application.isPlaying)
        {
            if (fallbackTarget == null)
            {
                UIScaleRoot root = UITools.FindUpwards<UIScaleRoot>(gameObject);
                if (root != null)
                    fallbackTarget = root.gameObject;
                else if (transform.parent != null)
                    fallbackTarget = transform.parent.gameObject;
                else
                    fallbackTarget = gameObject;
            }
            if (bound != null)
                bound.eventMask = 0;
        }
        if (isEventCamera)
            UIDebugConsole.rayDebugging = debugDisplay;
    }

    void Update()
    {
        if (!isEventCamera)
            return;
        activeInputCamera = this;
        if (enableTouch)
            ProcessTouches();
        else if (enableMouse)
            ProcessMouse();
        if (customInputHook != null)
            customInputHook();
        if (enableMouse && selected != null)
        {
            if (cancelKey != KeyCode.None && keyDownQuery(cancelKey))
            {
                currentScheme = UIInputScheme.Controller;
                currentKey = cancelKey;
                selectedObject = null;
            }
            else if (cancelKeyAlt != KeyCode.None && keyDownQuery(cancelKeyAlt))
            {
                currentScheme = UIInputScheme.Controller;
                currentKey = cancelKeyAlt;
                selectedObject = null;
            }
        }
        if (selected == null)
            textInputFocused = false;
        if (selected != null)
            ProcessKeys();
        if (enableMouse && mouseHoverTarget != null)
            ScrollAndTooltip();
        activeInputCamera = null;
    }

    void LateUpdate()
    {
        if (!isEventCamera)
            return;
        int width = Screen.width;
        int height = Screen.height;
        if (width == lastScreenWidth && height == lastScreenHeight)
            return;
        lastScreenWidth = width;
        lastScreenHeight = height;
        UIScaleRoot.Broadcast(ScreenSizeMessage);
        Action changed = screenSizeChanged;
        if (changed != null)
            changed();
    }

    // Press, drag, click and drop for currentPointer, whose source set its position, delta and objects.
    public void ProcessPointer(bool pressed, bool released)
    {
        MouseOrTouch pointer = currentPointer;
        bool mouse = currentScheme == UIInputScheme.Mouse;
        float dragLimit = mouse ? mouseDragDistance * mouseDragDistance : touchDragDistance * touchDragDistance;
        float clickLimit = mouse ? mouseClickDistance * mouseClickDistance : touchClickDistance * touchClickDistance;

        if (pressed)
        {
            HideTooltip();
            pointer.pressActive = true;
            if (pressHook != null)
                pressHook(pointer.pressedObject, false);
            Notify(pointer.pressedObject, "NotifyPress", false);
            pointer.pressedObject = pointer.currentObject;
            pointer.draggedObject = pointer.currentObject;
            pointer.clickMode = UIClickMode.UntilMoved;
            pointer.totalDelta = Vector2.zero;
            pointer.dragActive = false;
            if (pressHook != null)
                pressHook(pointer.pressedObject, true);
            Notify(pointer.pressedObject, "NotifyPress", true);
            if (pointer.pressedObject != selected)
            {
                HideTooltip();
                currentScheme = UIInputScheme.Touch;
                selectedObject = pointer.pressedObject;
            }
        }
        else if (pointer.pressedObject != null &&
            (pointer.delta.magnitudeSquared != 0 || pointer.currentObject != pointer.lastObject))
        {
            pointer.totalDelta += pointer.delta;
            float travel = pointer.totalDelta.magnitudeSquared;
            bool started = false;
            if (!pointer.dragActive && pointer.lastObject != pointer.currentObject)
            {
                pointer.dragActive = true;
                pointer.delta = pointer.totalDelta;
                dragNotifying = true;
                if (dragStartHook != null)
                    dragStartHook(pointer.draggedObject);
                Notify(pointer.draggedObject, "NotifyDragStart", null);
                if (dragOverHook != null)
                    dragOverHook(pointer.lastObject, pointer.draggedObject);
                Notify(pointer.lastObject, "NotifyDragOver", pointer.draggedObject);
                dragNotifying = false;
            }
            else if (!pointer.dragActive && travel > dragLimit)
            {
                started = true;
                pointer.dragActive = true;
                pointer.delta = pointer.totalDelta;
            }
            if (pointer.dragActive)
            {
                HideTooltip();
                dragNotifying = true;
                bool clickGone = pointer.clickMode == UIClickMode.None;
                if (started)
                {
                    if (dragStartHook != null)
                        dragStartHook(pointer.draggedObject);
                    Notify(pointer.draggedObject, "NotifyDragStart", null);
                    if (dragOverHook != null)
                        dragOverHook(pointer.lastObject, pointer.draggedObject);
                    Notify(pointer.currentObject, "NotifyDragOver", pointer.draggedObject);
                }
                else if (pointer.lastObject != pointer.currentObject)
                {
                    if (dragOutHook != null)
                        dragOutHook(pointer.lastObject, pointer.draggedObject);
                    Notify(pointer.lastObject, "NotifyDragOut", pointer.draggedObject);
                    if (dragOverHook != null)
                        dragOverHook(pointer.lastObject, pointer.draggedObject);
                    Notify(pointer.currentObject, "NotifyDragOver", pointer.draggedObject);
                }
                if (dragHook != null)
                    dragHook(pointer.draggedObject, pointer.delta);
                Notify(pointer.draggedObject, "NotifyDrag", pointer.delta);
                pointer.lastObject = pointer.currentObject;
                dragNotifying = false;
                if (clickGone)
                    pointer.clickMode = UIClickMode.None;
                else if (pointer.clickMode == UIClickMode.UntilMoved && travel > clickLimit)
                    pointer.clickMode = UIClickMode.None;
            }
        }

        if (released)
        {
            pointer.pressActive = false;
            HideTooltip();
            if (pointer.pressedObject != null)
            {
                if (pointer.dragActive)
                {
                    if (dragOutHook != null)
                        dragOutHook(pointer.lastObject, pointer.draggedObject);
                    Notify(pointer.lastObject, "NotifyDragOut", pointer.draggedObject);
                    if (dragEndHook != null)
                        dragEndHook(pointer.draggedObject);
                    Notify(pointer.draggedObject, "NotifyDragEnd", null);
                }
                if (pressHook != null)
                    pressHook(pointer.pressedObject, false);
                Notify(pointer.pressedObject, "NotifyPress", false);
                if (mouse)
                {
                    if (hoverHook != null)
                        hoverHook(pointer.currentObject, true);
                    Notify(pointer.currentObject, "NotifyHover", true);
                }
                mouseHoverTarget = pointer.currentObject;
                if (pointer.draggedObject == pointer.currentObject ||
                    (currentScheme != UIInputScheme.Controller && pointer.clickMode != UIClickMode.None &&
                     pointer.totalDelta.magnitudeSquared < dragLimit))
                {
                    // Selected at once; a change still waiting from the press must not undo it.
                    pendingSelection = null;
                    selectionPending = false;
                    if (pointer.pressedObject != selected)
                    {
                        selected = pointer.pressedObject;
                        textInputFocused = selected != null && selected.GetComponent<UITextInput>() != null;
                        if (selectHook != null)
                            selectHook(selected, true);
                        Notify(selected, "NotifySelect", true);
                    }
                    else
                    {
                        selected = pointer.pressedObject;
                    }
                    if (pointer.clickMode != UIClickMode.None && pointer.pressedObject == pointer.currentObject)
                    {
                        float now = UIRealTime.GetTime();
                        if (clickHook != null)
                            clickHook(pointer.pressedObject);
                        Notify(pointer.pressedObject, "NotifyClick", null);
                        if (pointer.lastClickTime + DoubleClickInterval > now)
                        {
                            if (doubleClickHook != null)
                                doubleClickHook(pointer.pressedObject);
                            Notify(pointer.pressedObject, "NotifyDoubleClick", null);
                        }
                        pointer.lastClickTime = now;
                    }
                }
                else if (pointer.dragActive)
                {
                    if (dropHook != null)
                        dropHook(pointer.currentObject, pointer.draggedObject);
                    Notify(pointer.currentObject, "NotifyDrop", pointer.draggedObject);
                }
            }
            pointer.dragActive = false;
            pointer.pressedObject = null;
            pointer.draggedObject = null;
        }
    }

    // Releases every held pointer without a click.
    public void ReleaseAllPointers()
    {
        MouseOrTouch remembered = currentPointer;
        if (enableTouch)
        {
            releasedTouches.Clear();
            foreach (KeyValuePair<int, MouseOrTouch> entry in touchPointers)
            {
                if (entry.Value.pressedObject == null)
                    continue;
                currentPointer = entry.Value;
                currentPointerId = entry.Key;
                currentScheme = UIInputScheme.Touch;
                currentPointer.clickMode = UIClickMode.None;
                HoldStill(currentPointer);
                ProcessPointer(false, true);
                currentPointer.lastObject = null;
                releasedTouches.Add(entry.Key);
            }
            for (int i = 0; i < releasedTouches.Count; ++i)
                RemoveTouch(releasedTouches[i]);
            releasedTouches.Clear();
        }
        if (enableMouse)
        {
            for (int button = 0; button < mousePointers.Length; ++button)
            {
                if (mousePointers[button].pressedObject == null)
                    continue;
                currentPointer = mousePointers[button];
                currentPointerId = -1 - button;
                currentKey = KeyCode.Mouse0 + button;
                currentScheme = UIInputScheme.Mouse;
                currentPointer.clickMode = UIClickMode.None;
                HoldStill(currentPointer);
                ProcessPointer(false, true);
                currentKey = KeyCode.None;
            }
        }
        if (enableController && controllerPointer.pressedObject != null)
        {
            currentPointer = controllerPointer;
            currentPointerId = ControllerPointerId;
            currentScheme = UIInputScheme.Controller;
            controllerPointer.lastObject = controllerPointer.currentObject;
            controllerPointer.currentObject = selected;
            controllerPointer.clickMode = UIClickMode.None;
            ProcessPointer(false, true);
            controllerPointer.lastObject = null;
        }
        currentPointer = remembered;
    }

    // A release outside the frame's input has not moved: the frame's movement was counted when it came, and
    // a touch record between frames no longer knows its last object.
    static void HoldStill(MouseOrTouch pointer)
    {
        pointer.delta = Vector2.zero;
        pointer.lastObject = pointer.currentObject;
    }

    // Finds the object under a screen point, asking the input cameras highest depth first; the first that
    // finds an acceptable object answers. False leaves the hovered object as it was.
    public static bool Raycast(Vector3 point)
    {
        for (int i = 0; i < cameras.size; ++i)
        {
            UICamera input = cameras.buffer[i];
            if (!UITools.IsActive(input))
                continue;
            Camera bound = input.boundCamera;
            if (bound == null)
                continue;
            currentCamera = bound;
            Vector3 view = bound.ScreenToViewportPoint(point);
            if (float.IsNaN(view.x) || float.IsNaN(view.y) || view.x < 0 || view.x > 1 || view.y < 0 || view.y > 1)
                continue;
            Ray ray = bound.ScreenPointToRay(point);
            int mask = bound.cullingMask & (int)input.eventLayers;
            float length = input.rayLength > 0 ? input.rayLength : bound.farClipPlane - bound.nearClipPlane;
            switch (input.hitMode)
            {
            case UIHitMode.World3D:
                if (RaycastWorld3D(input, ray, length, mask))
                    return true;
                break;
            case UIHitMode.UI3D:
                if (RaycastUI3D(ray, length, mask))
                    return true;
                break;
            case UIHitMode.World2D:
                if (RaycastWorld2D(input, ray, mask))
                    return true;
                break;
            default:
                if (RaycastUI2D(ray, mask))
                    return true;
                break;
            }
        }
        return false;
    }

    static bool RaycastWorld3D(UICamera input, Ray ray, float length, int mask)
    {
        if (!Physics.Raycast(ray, out lastHit, length, mask))
            return false;
        lastHitPoint = lastHit.point;
        hoveredObject = lastHit.collider.gameObject;
        if (!input.colliderTargets)
        {
            Rigidbody body = FindRigidbody(hoveredObject.transform);
            if (body != null)
                hoveredObject = body.gameObject;
        }
        return true;
    }

    static bool RaycastUI3D(Ray ray, float length, int mask)
    {
        RaycastHit[] hits = Physics.RaycastAll(ray, length, mask);
        if (hits == null || hits.Length == 0)
            return false;
        if (hits.Length == 1)
        {
            GameObject only = hits[0].collider.gameObject;
            if (!PassesWidgetFilter(only, hits[0].point) || !IsVisibleInPanels(hits[0].point, only))
                return false;
            lastHit = hits[0];
            lastHitPoint = hits[0].point;
            hoveredObject = only;
            return true;
        }
        for (int i = 0; i < hits.Length; ++i)
        {
            GameObject go = hits[i].collider.gameObject;
            if (!PassesWidgetFilter(go, hits[i].point))
                continue;
            int depth = UITools.HitTestDepth(go);
            if (depth == DisabledWidgetsDepth)
                continue;
            hitScratch.depth = depth;
            hitScratch.hit = hits[i];
            hitScratch.point = hits[i].point;
            hitScratch.go = go;
            hitList.Add(hitScratch);
        }
        hitList.Sort(deeperFirst);
        for (int i = 0; i < hitList.size; ++i)
        {
            DepthEntry entry = hitList.buffer[i];
            if (!IsVisibleInPanels(entry.point, entry.go))
                continue;
            lastHit = entry.hit;
            hoveredObject = entry.go;
            lastHitPoint = entry.point;
            ClearHitList();
            return true;
        }
        ClearHitList();
        return false;
    }

    static bool RaycastWorld2D(UICamera input, Ray ray, int mask)
    {
        float distance;
        if (!flatPlane.Raycast(ray, out distance))
            return false;
        Vector3 p = ray.GetPoint(distance);
        Collider2D found = Physics2D.OverlapPoint(new Vector2(p.x, p.y), mask);
        if (found == null)
            return false;
        lastHitPoint = p;
        hoveredObject = found.gameObject;
        if (!input.colliderTargets)
        {
            Rigidbody2D body = FindRigidbody2D(hoveredObject.transform);
            if (body != null)
                hoveredObject = body.gameObject;
        }
        return true;
    }

    static bool RaycastUI2D(Ray ray, int mask)
    {
        float distance;
        if (!flatPlane.Raycast(ray, out distance))
            return false;
        lastHitPoint = ray.GetPoint(distance);
        Collider2D[] found = Physics2D.OverlapPointAll(new Vector2(lastHitPoint.x, lastHitPoint.y), mask);
        if (found == null || found.Length == 0)
            return false;
        if (found.Length == 1)
        {
            GameObject only = found[0].gameObject;
            if (!PassesWidgetFilter(only, lastHitPoint) || !IsVisibleInPanels(lastHitPoint, only))
                return false;
            hoveredObject = only;
            return true;
        }
        for (int i = 0; i < found.Length; ++i)
        {
            GameObject go = found[i].gameObject;
            if (!PassesWidgetFilter(go, lastHitPoint))
                continue;
            int depth = UITools.HitTestDepth(go);
            if (depth == DisabledWidgetsDepth)
                continue;
            hitScratch.depth = depth;
            hitScratch.go = go;
            hitScratch.point = lastHitPoint;
            hitList.Add(hitScratch);
        }
        hitList.Sort(deeperFirst);
        for (int i = 0; i < hitList.size; ++i)
        {
            DepthEntry entry = hitList.buffer[i];
            if (!IsVisibleInPanels(entry.point, entry.go))
                continue;
            hoveredObject = entry.go;
            ClearHitList();
            return true;
        }
        ClearHitList();
        return false;
    }

    // Emptied with the entries' references dropped, so the list holds no destroyed objects between calls.
    static void ClearHitList()
    {
        for (int i = 0; i < hitList.size; ++i)
            hitList.buffer[i] = default(DepthEntry);
        hitList.size = 0;
    }

    static bool PassesWidgetFilter(GameObject go, Vector3 point)
    {
        UIWidget widget = go.GetComponent<UIWidget>();
        if (widget != null)
            return widget.IsVisible() && (widget.hitTest == null || widget.hitTest(point));
        UIElement element = UITools.FindUpwards<UIElement>(go);
        return element == null || element.cumulativeAlpha >= 0.001f;
    }

    // False as soon as a panel on the way up from the object clips the world point away.
    public static bool IsVisibleInPanels(Vector3 worldPoint, GameObject go)
    {
        UIPanel panel = UITools.FindUpwards<UIPanel>(go);
        while (panel != null)
        {
            if (!panel.IsVisible(worldPoint))
                return false;
            panel = panel.parentPanel;
        }
        return true;
    }

    // The nearest rigidbody from the transform upwards; none past a panel.
    public static Rigidbody FindRigidbody(Transform t)
    {
        while (t != null)
        {
            if (t.GetComponent<UIPanel>() != null)
                return null;
            Rigidbody body = t.GetComponent<Rigidbody>();
            if (body != null)
                return body;
            t = t.parent;
        }
        return null;
    }

    public static Rigidbody2D FindRigidbody2D(Transform t)
    {
        while (t != null)
        {
            if (t.GetComponent<UIPanel>() != null)
                return null;
            Rigidbody2D body = t.GetComponent<Rigidbody2D>();
            if (body != null)
                return body;
            t = t.parent;
        }
        return null;
    }

    static void FindObjectUnder(Vector3 point)
    {
        if (!Raycast(point))
            hoveredObject = fallbackTarget;
        if (hoveredObject == null)
            hoveredObject = observer;
    }

    public void ProcessTouches()
    {
        currentScheme = UIInputScheme.Touch;
        for (int i = 0; i < Input.touchCount; ++i)
        {
            Touch touch = Input.GetTouch(i);
            currentPointerId = multiTouch ? touch.touchId : 1;
            currentPointer = GetTouch(currentPointerId);
            MouseOrTouch pointer = currentPointer;
            bool pressed = touch.phase == TouchPhase.Began || pointer.justCreated;
            bool released = touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled;
            pointer.justCreated = false;
            pointer.delta = pressed ? Vector2.zero : touch.position - pointer.position;
            pointer.position = touch.position;
            FindObjectUnder(pointer.position);
            pointer.lastObject = pointer.currentObject;
            pointer.currentObject = hoveredObject;
            lastPointerPosition = pointer.position;
            if (pressed)
                pointer.pressedCamera = currentCamera;
            else if (pointer.pressedObject != null)
                currentCamera = pointer.pressedCamera;
            if (touch.tapCount > 1)
                pointer.lastClickTime = UIRealTime.GetTime();
            ProcessPointer(pressed, released);
            if (released)
                RemoveTouch(currentPointerId);
            pointer.lastObject = null;
            currentPointer = null;
            if (!multiTouch)
                break;
        }
        if (Input.touchCount == 0 && enableMouse)
            ProcessMouse();
    }

    public void ProcessMouse()
    {
        Vector3 mouse = Input.mousePosition;
        lastPointerPosition = new Vector2(mouse.x, mouse.y);
        MouseOrTouch first = mousePointers[0];
        first.delta = lastPointerPosition - first.position;
        first.position = lastPointerPosition;
        bool moved = first.delta.magnitudeSquared > 0.001f;
        for (int i = 1; i < mousePointers.Length; ++i)
        {
            mousePointers[i].position = first.position;
            mousePointers[i].delta = first.delta;
        }

        bool anyDown = false;
        bool anyHeld = false;
        for (int button = 0; button < mousePointers.Length; ++button)
        {
            if (Input.GetMouseButtonDown(button))
            {
                currentScheme = UIInputScheme.Mouse;
                anyDown = true;
                anyHeld = true;
            }
            else if (Input.GetMouseButton(button))
            {
                currentScheme = UIInputScheme.Mouse;
                anyHeld = true;
            }
        }

        float now = UIRealTime.GetTime();
        if (anyHeld || moved || nextMouseRaycastTime < now)
        {
            nextMouseRaycastTime = now + MouseRaycastInterval;
            FindObjectUnder(Input.mousePosition);
            for (int i = 0; i < mousePointers.Length; ++i)
                mousePointers[i].currentObject = hoveredObject;
        }

        bool changed = first.lastObject != first.currentObject;
        if (changed)
            currentScheme = UIInputScheme.Mouse;

        if (anyHeld)
        {
            tooltipShowTime = 0;
        }
        else if (moved && (!stickyTooltip || changed))
        {
            if (tooltipShowTime != 0)
                tooltipShowTime = now + tooltipDelay;
            else if (tooltipTarget != null)
                ShowTooltip(false);
        }

        if (moved && mouseMoveHook != null)
        {
            currentPointer = first;
            mouseMoveHook(first.delta);
            currentPointer = null;
        }

        if ((anyDown || !anyHeld) && mouseHoverTarget != null && changed)
        {
            currentScheme = UIInputScheme.Mouse;
            currentPointer = first;
            if (tooltipTarget != null)
                ShowTooltip(false);
            if (hoverHook != null)
                hoverHook(mouseHoverTarget, false);
            Notify(mouseHoverTarget, "NotifyHover", false);
            mouseHoverTarget = null;
        }

        for (int button = 0; button < mousePointers.Length; ++button)
        {
            bool down = Input.GetMouseButtonDown(button);
            bool up = Input.GetMouseButtonUp(button);
            if (down || up)
                currentScheme = UIInputScheme.Mouse;
            currentPointer = mousePointers[button];
            currentPointerId = -1 - button;
            currentKey = KeyCode.Mouse0 + button;
            if (down)
                currentPointer.pressedCamera = currentCamera;
            else if (currentPointer.pressedObject != null)
                currentCamera = currentPointer.pressedCamera;
            ProcessPointer(down, up);
            currentKey = KeyCode.None;
        }

        if (!anyHeld && changed)
        {
            currentScheme = UIInputScheme.Mouse;
            tooltipShowTime = now + tooltipDelay;
            mouseHoverTarget = first.currentObject;
            currentPointer = first;
            if (hoverHook != null)
                hoverHook(mouseHoverTarget, true);
            Notify(mouseHoverTarget, "NotifyHover", true);
            currentPointer = null;
        }

        first.lastObject = first.currentObject;
        for (int i = 1; i < mousePointers.Length; ++i)
            mousePointers[i].lastObject = first.lastObject;
    }

    // The primary mouse button as the single touch of id 1.
    public void ProcessMouseAsTouch()
    {
        bool down = Input.GetMouseButtonDown(0);
        bool up = Input.GetMouseButtonUp(0);
        if (!down && !up && !Input.GetMouseButton(0))
            return;
        currentPointerId = 1;
        currentPointer = mousePointers[0];
        MouseOrTouch pointer = currentPointer;
        pointer.justCreated = down;
        if (down)
            pointer.pressTime = UIRealTime.GetTime();
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        pointer.delta = down ? Vector2.zero : position - pointer.position;
        pointer.position = position;
        FindObjectUnder(pointer.position);
        pointer.lastObject = pointer.currentObject;
        pointer.currentObject = hoveredObject;
        lastPointerPosition = pointer.position;
        if (down)
            pointer.pressedCamera = currentCamera;
        else if (pointer.pressedObject != null)
            currentCamera = pointer.pressedCamera;
        ProcessPointer(down, up);
        if (up)
            RemoveTouch(1);
        pointer.lastObject = null;
        currentPointer = null;
    }

    void ScrollAndTooltip()
    {
        float scroll = string.IsNullOrEmpty(scrollAxis) ? 0 : axisQuery(scrollAxis);
        if (scroll != 0)
        {
            if (scrollHook != null)
                scrollHook(mouseHoverTarget, scroll);
            Notify(mouseHoverTarget, "NotifyScroll", scroll);
        }
        if (tooltipsEnabled && tooltipShowTime != 0 &&
            (tooltipShowTime < UIRealTime.GetTime() || keyHeldQuery(KeyCode.LeftShift) || keyHeldQuery(KeyCode.RightShift)))
        {
            tooltipTarget = mouseHoverTarget;
            ShowTooltip(true);
        }
    }

    // Submit keys press and click the selection; arrows, letters and the axes send direction keys; Tab and
    // the cancel keys are reported as keys.
    public void ProcessKeys()
    {
        currentPointerId = ControllerPointerId;
        currentPointer = controllerPointer;
        bool down = false;
        bool up = false;
        if (submitKey != KeyCode.None && keyDownQuery(submitKey))
        {
            currentKey = submitKey;
            down = true;
        }
        if (submitKeyAlt != KeyCode.None && keyDownQuery(submitKeyAlt))
        {
            currentKey = submitKeyAlt;
            down = true;
        }
        if (submitKey != KeyCode.None && keyUpQuery(submitKey))
        {
            currentKey = submitKey;
            up = true;
        }
        if (submitKeyAlt != KeyCode.None && keyUpQuery(submitKeyAlt))
        {
            currentKey = submitKeyAlt;
            up = true;
        }
        if (down || up)
        {
            currentScheme = UIInputScheme.Controller;
            controllerPointer.lastObject = controllerPointer.currentObject;
            controllerPointer.currentObject = selected;
            ProcessPointer(down, up);
            controllerPointer.lastObject = null;
        }

        int v = 0;
        int h = 0;
        if (enableKeyboard)
        {
            if (textInputFocused)
            {
                v += GetKeyDirection(KeyCode.UpArrow, KeyCode.DownArrow);
                h += GetKeyDirection(KeyCode.RightArrow, KeyCode.LeftArrow);
            }
            else
            {
                v += GetKeyDirection(KeyCode.W, KeyCode.UpArrow, KeyCode.S, KeyCode.DownArrow);
                h += GetKeyDirection(KeyCode.D, KeyCode.RightArrow, KeyCode.A, KeyCode.LeftArrow);
            }
        }
        if (enableController)
        {
            if (!string.IsNullOrEmpty(verticalAxis))
                v += GetAxisDirection(verticalAxis);
            if (!string.IsNullOrEmpty(horizontalAxis))
                h += GetAxisDirection(horizontalAxis);
        }
        if (v != 0)
            SendKey(v > 0 ? KeyCode.UpArrow : KeyCode.DownArrow);
        if (h != 0)
            SendKey(h > 0 ? KeyCode.RightArrow : KeyCode.LeftArrow);
        if (enableKeyboard && keyDownQuery(KeyCode.Tab))
        {
            currentKey = KeyCode.Tab;
            SendKey(KeyCode.Tab);
        }
        if (cancelKey != KeyCode.None && keyDownQuery(cancelKey))
        {
            currentKey = cancelKey;
            SendKey(KeyCode.Escape);
        }
        if (cancelKeyAlt != KeyCode.None && keyDownQuery(cancelKeyAlt))
        {
            currentKey = cancelKeyAlt;
            SendKey(KeyCode.Escape);
        }
        currentPointer = null;
        currentKey = KeyCode.None;
    }

    static void SendKey(KeyCode key)
    {
        currentScheme = UIInputScheme.Controller;
        if (keyHook != null)
            keyHook(selected, key);
        Notify(selected, "NotifyKey", key);
    }

    public static int GetKeyDirection(KeyCode up, KeyCode down)
    {
        if (keyDownQuery(up))
            return 1;
        if (keyDownQuery(down))
            return -1;
        return 0;
    }

    public static int GetKeyDirection(KeyCode up, KeyCode upAlt, KeyCode down, KeyCode downAlt)
    {
        if (keyDownQuery(up) || keyDownQuery(upAlt))
            return 1;
        if (keyDownQuery(down) || keyDownQuery(downAlt))
            return -1;
        return 0;
    }

    // 1 or -1 while the axis lies beyond the threshold, at most once per repeat interval for both axes.
    public static int GetAxisDirection(string axis)
    {
        float now = UIRealTime.GetTime();
        if (nextAxisStepTime < now && !string.IsNullOrEmpty(axis))
        {
            float value = axisQuery(axis);
            if (value > AxisThreshold)
            {
                nextAxisStepTime = now + AxisRepeatInterval;
                return 1;
            }
            if (value < -AxisThreshold)
            {
                nextAxisStepTime = now + AxisRepeatInterval;
                return -1;
            }
        }
        return 0;
    }
}
