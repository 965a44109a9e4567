using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // The automatic layout of every GUI owner between the events of a pass: built in the layout event, laid out
    // at its end, and handed back item by item in the later events.
    public sealed class GUILayoutUtility
    {
        internal sealed class LayoutCache
        {
            // The group that receives new items: the innermost open one.
            internal GUILayoutItemGroup topLevel = new GUILayoutItemGroup();
            internal Stack<GUILayoutItemGroup> groupStack = new Stack<GUILayoutItemGroup>();
            // The groups of the free areas.
            internal GUILayoutItemGroup areas = new GUILayoutItemGroup();

            internal LayoutCache()
            {
                groupStack.Push(topLevel);
            }

            internal void TakeFields(LayoutCache other)
            {
                topLevel = other.topLevel;
                groupStack = other.groupStack;
                areas = other.areas;
            }
        }

        static readonly Dictionary<int, LayoutCache> s_BehaviourCaches = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> s_WindowCaches = new Dictionary<int, LayoutCache>();
        // One object whose fields every selection overwrites.
        internal static readonly LayoutCache current = new LayoutCache();
        internal static readonly Rect placeholderRect = new Rect(0, 0, 1, 1);
        static GUIStyle s_SpacerStyle;

        GUILayoutUtility()
        {
        }

        // Items with this style are spacers: they count in sizes but bring no margins. It never stretches by
        // itself, whatever a script set.
        public static GUIStyle spacerStyle
        {
            get
            {
                if (s_SpacerStyle == null)
                    s_SpacerStyle = new GUIStyle();
                s_SpacerStyle.stretchWidth = false;
                return s_SpacerStyle;
            }
        }

        static bool IsLayoutEvent()
        {
            Event e = Event.current;
            return e != null && e.type == EventType.Layout;
        }

        // The layout event and used events make items; the others take them back.
        static bool MakesItems()
        {
            Event e = Event.current;
            return e != null && (e.type == EventType.Layout || e.type == EventType.Used);
        }

        static string CurrentEventName()
        {
            Event e = Event.current;
            return e != null ? e.type.ToString() : "missing";
        }

        internal static LayoutCache SelectCache(int id, bool isWindow)
        {
            Dictionary<int, LayoutCache> caches = isWindow ? s_WindowCaches : s_BehaviourCaches;
            LayoutCache cache;
            if (!caches.TryGetValue(id, out cache))
            {
                cache = new LayoutCache();
                caches[id] = cache;
            }
            current.TakeFields(cache);
            return cache;
        }

        static void BeginCache(LayoutCache cache, bool isWindow, GUIStyle style, int windowID, GUILayoutHint[] hints)
        {
            if (!IsLayoutEvent())
            {
                current.TakeFields(cache);
                return;
            }
            // Each layout event starts from the cache's own groups, emptied.
            GUILayoutItemGroup top = cache.topLevel;
            top.Clear();
            if (isWindow)
            {
                top.style = style;
                top.windowID = windowID;
                if (hints != null)
                    top.ApplyHints(hints);
            }
            cache.topLevel = current.topLevel = top;
            current.groupStack = cache.groupStack;
            cache.groupStack.Clear();
            cache.groupStack.Push(top);
            cache.areas.Clear();
            current.areas = cache.areas;
        }

        internal static void BeginLayout(int instanceID)
        {
            BeginCache(SelectCache(instanceID, false), false, null, -1, null);
        }

        internal static void BeginWindowLayout(int windowID, GUIStyle style, GUILayoutHint[] hints)
        {
            BeginCache(SelectCache(windowID, true), true, style, windowID, hints);
        }

        // A behaviour's layout: never larger than the screen. A window's top level goes through LayoutTopGroup.
        internal static void LayoutScreen()
        {
            if (current.topLevel.windowID == -1)
                LayoutOwnTopLevel(true);
            else
            {
                LayoutTopGroup(current.topLevel);
                LayoutFreeAreas(current.areas);
            }
        }

        // Exactly the screen.
        internal static void LayoutFullScreen()
        {
            LayoutOwnTopLevel(false);
        }

        static void LayoutOwnTopLevel(bool keepWithinMaximum)
        {
            GUILayoutItemGroup top = current.topLevel;
            top.MeasureWidth();
            top.PlaceHorizontally(0, keepWithinMaximum ? Mathf.Min(Screen.width, top.maxWidth) : Screen.width);
            top.MeasureHeight();
            top.PlaceVertically(0, keepWithinMaximum ? Mathf.Min(Screen.height, top.maxHeight) : Screen.height);
            LayoutFreeAreas(current.areas);
        }

        internal static void LayoutFreeAreas(GUILayoutItemGroup group)
        {
            foreach (GUILayoutItem child in group.items)
                LayoutTopGroup((GUILayoutItemGroup)child);
            group.ResetCursor();
        }

        // Within the sizes the group had before measuring (an area's are its own width and height). A layout
        // window is placed at the window's rectangle within its measured sizes, and the window takes the result.
        internal static void LayoutTopGroup(GUILayoutItemGroup group)
        {
            if (group.isWindow)
            {
                group.MeasureWidth();
                Rect window = Internal_GetWindowRect(group.windowID);
                group.PlaceHorizontally(window.x, Mathf.Clamp(window.width, group.minWidth, group.maxWidth));
                group.MeasureHeight();
                group.PlaceVertically(window.y, Mathf.Clamp(window.height, group.minHeight, group.maxHeight));
                Internal_MoveWindow(group.windowID, group.rect);
                return;
            }
            float minWidth = group.minWidth, maxWidth = group.maxWidth;
            group.MeasureWidth();
            group.PlaceHorizontally(group.rect.x, Mathf.Clamp(group.maxWidth, minWidth, maxWidth));
            float minHeight = group.minHeight, maxHeight = group.maxHeight;
            group.MeasureHeight();
            group.PlaceVertically(group.rect.y, Mathf.Clamp(group.maxHeight, minHeight, maxHeight));
        }

        // The window's current rectangle; zero when no window has the id.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rect Internal_GetWindowRect(int windowID);

        // Moves and resizes the window; it keeps the rectangle through its next declaration.
        internal static void Internal_MoveWindow(int windowID, Rect r)
        {
            INTERNAL_CALL_Internal_MoveWindow(windowID, ref r);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);

        internal static GUILayoutItemGroup MakeGroup(Type type)
        {
            if (type == null || !typeof(GUILayoutItemGroup).IsAssignableFrom(type))
                throw new ArgumentException("A layout group must be a GUILayoutItemGroup or derive from it.");
            return (GUILayoutItemGroup)Activator.CreateInstance(type, true);
        }

        static GUILayoutItemGroup TakeGroup(GUILayoutItemGroup from)
        {
            GUILayoutItemGroup group = from.NextItem() as GUILayoutItemGroup;
            if (group == null)
                throw new ArgumentException(string.Format(
                    "The next layout item in this {0} event is not a group: the GUI handler opened groups in another " +
                    "order than in the layout event.", CurrentEventName()));
            group.ResetCursor();
            return group;
        }

        static GUILayoutItemGroup Push(GUILayoutItemGroup group)
        {
            current.groupStack.Push(group);
            current.topLevel = group;
            return group;
        }

        internal static GUILayoutItemGroup OpenGroup(GUIStyle style, GUILayoutHint[] hints, Type type)
        {
            GUILayoutItemGroup group;
            if (MakesItems())
            {
                group = MakeGroup(type);
                group.style = style;
                if (hints != null)
                    group.ApplyHints(hints);
                current.topLevel.AddItem(group);
            }
            else
            {
                group = TakeGroup(current.topLevel);
            }
            return Push(group);
        }

        internal static void CloseGroup()
        {
            current.groupStack.Pop();
            current.topLevel = current.groupStack.Peek();
        }

        internal static GUILayoutItemGroup OpenArea(GUIStyle style, Type type)
        {
            GUILayoutItemGroup group;
            if (MakesItems())
            {
                group = MakeGroup(type);
                group.style = style;
                current.areas.AddItem(group);
            }
            else
            {
                group = TakeGroup(current.areas);
            }
            return Push(group);
        }

        // The rectangle of the next control: the placeholder while items are collected.
        internal static Rect ReserveRect(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            GUIUtility.CheckOnGUI();
            switch (Event.current.type)
            {
                case EventType.Layout:
                    if (style.heightDependsOnWidth)
                    {
                        current.topLevel.AddItem(new GUIWrappedTextItem(style, content, hints));
                    }
                    else
                    {
                        Vector2 size = style.CalcSize(content);
                        current.topLevel.AddItem(new GUILayoutItem(size.x, size.x, size.y, size.y, style, hints));
                    }
                    return placeholderRect;
                case EventType.Used:
                    return placeholderRect;
                default:
                    return current.topLevel.NextItem().rect;
            }
        }
    }
}
