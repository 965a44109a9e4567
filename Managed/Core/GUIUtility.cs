using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Which controls take keyboard focus.
    public enum FocusType
    {
        Native = 0,
        Keyboard = 1,
        Passive = 2,
    }

    // The state objects of controls, by control id.
    internal sealed class GUIControlStateCache
    {
        static readonly Dictionary<int, object> s_StateCache = new Dictionary<int, object>();

        internal static object GetStateObject(Type t, int controlID)
        {
            object instance;
            if (!s_StateCache.TryGetValue(controlID, out instance) || instance.GetType() != t)
            {
                instance = Activator.CreateInstance(t);
                s_StateCache[controlID] = instance;
            }
            return instance;
        }

        internal static object QueryStateObject(Type t, int controlID)
        {
            object instance = s_StateCache[controlID];
            return t.IsInstanceOfType(instance) ? instance : null;
        }
    }

    public class GUIUtility
    {
        // The skin mode of the current pass and the object whose GUI handler runs.
        internal static int s_SkinMode;
        internal static int s_OriginalID;

        // Called by the engine before each behaviour's GUI handler.
        internal static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            GUI.skin = null;
            if (useGUILayout != 0)
            {
                GUILayoutUtility.SelectCache(instanceID, false);
                GUILayoutUtility.BeginLayout(instanceID);
            }
            GUI.changed = false;
        }

        // Called by the engine after it: the layout of a layout event, the owner's cache back, the shared
        // contents released; the exit hook runs whatever happens.
        internal static void EndGUI(int layoutType)
        {
            try
            {
                if (Event.current != null && Event.current.type == EventType.Layout)
                {
                    if (layoutType == 1)
                        GUILayoutUtility.LayoutScreen();
                    else if (layoutType == 2)
                        GUILayoutUtility.LayoutFullScreen();
                }
                GUILayoutUtility.SelectCache(s_OriginalID, false);
                GUIContent.ReleaseShared();
            }
            finally
            {
                Internal_ExitGUI();
            }
        }

        // Whether the exception ends a GUI pass on purpose: an AbortGUIException, or one wrapping it.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is AbortGUIException) && !(exception.InnerException is AbortGUIException))
                return false;
            Internal_ExitGUI();
            return true;
        }

        // Ends the GUI handler at once.
        public static void ExitGUI()
        {
            throw new AbortGUIException();
        }

        // GUI functions that need a running GUI handler check for one.
        internal static void CheckOnGUI()
        {
            if (Internal_GetGUIDepth() <= 0)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        public static int GetControlID(FocusType focus)
        {
            return GetControlID(0, focus);
        }

        public static int GetControlID(GUIContent contents, FocusType focus)
        {
            return GetControlID(contents.hintHash, focus);
        }

        public static int GetControlID(FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(0, (int)focus, ref position);
        }

        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, (int)focus, ref position);
        }

        public static int GetControlID(GUIContent contents, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(contents.hintHash, (int)focus, ref position);
        }

        public static int GetControlID(int hint, FocusType focus)
        {
            return GetControlID(hint, (int)focus);
        }

        // The state object of a control: the one kept for the id when it has exactly the type, else a new one.
        public static object GetStateObject(Type t, int controlID)
        {
            return GUIControlStateCache.GetStateObject(t, controlID);
        }

        // The state object kept for the id when it is of the type or derives from it; a missing id raises.
        public static object QueryStateObject(Type t, int controlID)
        {
            return GUIControlStateCache.QueryStateObject(t, controlID);
        }

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint);
        }

        public static Rect GUIToScreenRect(Rect guiRect)
        {
            Vector2 corner = GUIToScreenPoint(new Vector2(guiRect.x, guiRect.y));
            guiRect.x = corner.x;
            guiRect.y = corner.y;
            return guiRect;
        }

        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint)
        {
            return GUIClip.Clip(screenPoint);
        }

        public static Rect ScreenToGUIRect(Rect screenRect)
        {
            Vector2 corner = ScreenToGUIPoint(new Vector2(screenRect.x, screenRect.y));
            screenRect.x = corner.x;
            screenRect.y = corner.y;
            return screenRect;
        }

        // Turns the GUI about a point: the pivot is taken without the current matrix.
        public static void RotateAroundPivot(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Matrix4x4 turn = Matrix4x4.TRS(new Vector3(p.x, p.y, 0), Quaternion.Euler(0, 0, angle), Vector3.one) *
                Matrix4x4.TRS(-new Vector3(p.x, p.y, 0), Quaternion.identity, Vector3.one);
            GUI.matrix = turn * m;
        }

        // Scales the GUI about a point: the pivot is taken under the current matrix.
        public static void ScaleAroundPivot(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 m = GUI.matrix;
            Vector2 p = GUIClip.Unclip(pivotPoint);
            Matrix4x4 grow = Matrix4x4.TRS(new Vector3(p.x, p.y, 0), Quaternion.identity, new Vector3(scale.x, scale.y, 1)) *
                Matrix4x4.TRS(-new Vector3(p.x, p.y, 0), Quaternion.identity, Vector3.one);
            GUI.matrix = grow * m;
        }

        // The built-in skin.
        internal static GUISkin GetDefaultSkin()
        {
            return Internal_GetDefaultSkin(s_SkinMode) as GUISkin;
        }

        // A built-in skin slot: only slot 0 is filled.
        internal static GUISkin GetBuiltinSkin(int skin)
        {
            return Internal_GetBuiltinSkin(skin) as GUISkin;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_GetDefaultSkin(int skinMode);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object Internal_GetBuiltinSkin(int skin);

        public static int hotControl
        {
            get { return Internal_GetHotControl(); }
            set { Internal_SetHotControl(value); }
        }

        public static extern int keyboardControl
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool mouseUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetControlID(int hint, int focusType);
        public static int GetControlID(int hint, int focusType, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focusType, ref position);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetPermanentControlID();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Internal_GetGUIDepth();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDidGUIWindowsEatLastEvent(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ExitGUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focusType, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetHotControl(int value);
    }

}
