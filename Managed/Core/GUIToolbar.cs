using System;

namespace NerraEngine
{
    // Toolbars and selection grids: one control of buttons of which one is selected. A click selects the button
    // under the pointer or the nearest one; the repaint draws the selected button last, on.
    public partial class GUI
    {
        // The suffixes of a toolbar's first, middle and last segment styles; the first and last are the
        // key names of the left and right arrows.
        internal const string kFirstSegmentSuffix = "left";
        internal const string kMidSegmentSuffix = "mid";
        internal const string kLastSegmentSuffix = "right";

        public static int Toolbar(Rect position, int selected, string[] texts)
        {
            return Toolbar(position, selected, Contents(texts), SkinStyle(s => s.button));
        }

        public static int Toolbar(Rect position, int selected, Texture[] images)
        {
            return Toolbar(position, selected, Contents(images), SkinStyle(s => s.button));
        }

        public static int Toolbar(Rect position, int selected, GUIContent[] contents)
        {
            return Toolbar(position, selected, contents, SkinStyle(s => s.button));
        }

        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style)
        {
            return Toolbar(position, selected, Contents(texts), style);
        }

        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style)
        {
            return Toolbar(position, selected, Contents(images), style);
        }

        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, mid, last;
            SegmentStyles(ref style, out first, out mid, out last, kFirstSegmentSuffix, kMidSegmentSuffix,
                kLastSegmentSuffix);
            return ButtonGrid(position, selected, contents, contents != null ? contents.Length : 0, style, first, mid,
                last);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount)
        {
            return SelectionGrid(position, selected, Contents(texts), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount)
        {
            return SelectionGrid(position, selected, Contents(images), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount)
        {
            return SelectionGrid(position, selected, contents, xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, Contents(texts), xCount, style);
        }

        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style)
        {
            return SelectionGrid(position, selected, Contents(images), xCount, style);
        }

        // A null style is the skin's button style; every element draws with the one style.
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            if (style == null)
                style = SkinStyle(s => s.button);
            return ButtonGrid(position, selected, contents, xCount, style, style, style, style);
        }

        // No array gives no contents.
        static GUIContent[] Contents(string[] texts)
        {
            return texts != null ? GUIContent.FromTexts(texts) : null;
        }

        static GUIContent[] Contents(Texture[] images)
        {
            return images != null ? GUIContent.FromImages(images) : null;
        }

        // The segment styles of a base style: its name plus each suffix in the skin, the middle one standing in
        // for a missing first or last and the base for a missing middle.
        internal static void SegmentStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle mid, out GUIStyle last,
            string firstSuffix, string midSuffix, string lastSuffix)
        {
            if (style == null)
                style = SkinStyle(s => s.button);
            GUISkin current = s_Skin;
            string baseName = style.name;
            mid = Find(current, baseName + midSuffix) ?? style;
            first = Find(current, baseName + firstSuffix) ?? mid;
            last = Find(current, baseName + lastSuffix) ?? mid;
        }

        static GUIStyle Find(GUISkin current, string name)
        {
            return current ? current.FindStyle(name) : null;
        }

        // The room between the elements of one row, from the margins that meet.
        internal static int GridHorizontalSpacing(int xCount, GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Math.Max(first.margin.right, last.margin.left);
            int midLeft = mid.margin.left, midRight = mid.margin.right;
            return Math.Max(first.margin.right, midLeft) + Math.Max(midRight, last.margin.left) +
                Math.Max(midLeft, midRight) * (xCount - 3);
        }

        internal static int ButtonGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style,
            GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            GUIUtility.CheckOnGUI();
            int count = contents != null ? contents.Length : 0;
            if (count == 0)
                return selected;
            if (xCount <= 0)
            {
                Debug.LogWarning("The number of elements across a selection grid must be positive.");
                return selected;
            }
            int id = GUIUtility.GetControlID(buttonGridHint, FocusType.Native, position);
            int rows = count / xCount + (count % xCount != 0 ? 1 : 0);
            float spacingX = GridHorizontalSpacing(xCount, style, first, mid, last);
            float spacingY = Math.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            float elemWidth = (position.width - spacingX) / xCount;
            float elemHeight = (position.height - spacingY) / rows;
            if (style.fixedWidth != 0)
                elemWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                elemHeight = style.fixedHeight;

            Event current = Event.current;
            switch ((EventType)current.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(current.mousePosition))
                    {
                        Rect[] rects = ButtonGridRects(position, count, xCount, elemWidth, elemHeight, style, first,
                            mid, last, false);
                        if (ButtonGridHit(rects, current.mousePosition, true) != -1)
                        {
                            GUIUtility.hotControl = id;
                            current.Use();
                        }
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                        current.Use();
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        current.Use();
                        Rect[] rects = ButtonGridRects(position, count, xCount, elemWidth, elemHeight, style, first,
                            mid, last, false);
                        int result = ButtonGridHit(rects, current.mousePosition, true);
                        changed = true;
                        return result;
                    }
                    break;
                case EventType.Repaint:
                    RepaintButtonGrid(position, id, selected, contents, xCount, elemWidth, elemHeight, style, first,
                        mid, last);
                    break;
            }
            return selected;
        }

        static void RepaintButtonGrid(Rect position, int id, int selected, GUIContent[] contents, int xCount,
            float elemWidth, float elemHeight, GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            int count = contents.Length;
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
            try
            {
                position = new Rect(0, 0, position.width, position.height);
                Rect[] rects = ButtonGridRects(position, count, xCount, elemWidth, elemHeight, style, first, mid,
                    last, false);
                Vector2 mouse = Event.current.mousePosition;
                int hot = GUIUtility.hotControl;
                int hover = ButtonGridHit(rects, mouse, hot == id);
                if (position.Contains(mouse))
                    GUIUtility.mouseUsed = true;
                bool on = enabled;
                GUIStyle selectedStyle = null;
                for (int i = 0; i < count; ++i)
                {
                    GUIStyle s = i != 0 ? mid : first;
                    if (i == count - 1)
                        s = last;
                    if (count == 1)
                        s = style;
                    if (i == selected)
                    {
                        selectedStyle = s;
                        continue;
                    }
                    bool isHover = i == hover && (on || hot == id) && (hot == id || hot == 0);
                    s.Draw(rects[i], contents[i], isHover, hot == id && on, false, false);
                }
                if (selected >= 0 && selected < count)
                {
                    bool isHover = selected == hover && (on || hot == id) && (hot == id || hot == 0);
                    selectedStyle.Draw(rects[selected], contents[selected], isHover, hot == id, true, false);
                }
                // A null content draws as empty (the engine logs it) and has no tooltip.
                if (hover >= 0 && contents[hover] != null)
                    tooltip = contents[hover].tooltip;
            }
            finally
            {
                GUIClip.Pop();
            }
        }

        // The elements' rectangles, row by row; horizontal edges whole (halves to even). Every gap takes the
        // first element's style on its left side.
        internal static Rect[] ButtonGridRects(Rect position, int count, int xCount, float elemWidth, float elemHeight,
            GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last, bool addBorders)
        {
            Rect[] rects = new Rect[count];
            float x = position.x, y = position.y;
            int column = 0;
            GUIStyle cur = count > 1 ? first : style;
            float rowGap = Math.Max(style.margin.top, style.margin.bottom);
            for (int i = 0; i < count; ++i)
            {
                Rect r = new Rect(x, y, elemWidth, elemHeight);
                if (addBorders)
                    r = cur.margin.Add(r);
                float left = Mathf.Round(r.x);
                r.width = Mathf.Round(r.xMax) - left;
                r.x = left;
                rects[i] = r;
                GUIStyle next = i == count - 2 ? last : mid;
                x += elemWidth + Math.Max(cur.margin.right, next.margin.left);
                if (++column >= xCount)
                {
                    column = 0;
                    y += elemHeight + rowGap;
                    x = position.x;
                }
            }
            return rects;
        }

        // The first rectangle holding the point; else, when asked, the nearest (the first of equal distances).
        internal static int ButtonGridHit(Rect[] rects, Vector2 point, bool findNearest)
        {
            for (int i = 0; i < rects.Length; ++i)
                if (rects[i].Contains(point))
                    return i;
            if (!findNearest)
                return -1;
            float best = 10000000f;
            int nearest = -1;
            for (int i = 0; i < rects.Length; ++i)
            {
                Rect r = rects[i];
                Vector2 clamped = new Vector2(Mathf.Clamp(point.x, r.xMin, r.xMax), Mathf.Clamp(point.y, r.yMin, r.yMax));
                float distance = (point - clamped).magnitudeSquared;
                if (distance < best)
                {
                    best = distance;
                    nearest = i;
                }
            }
            return nearest;
        }
    }
}
