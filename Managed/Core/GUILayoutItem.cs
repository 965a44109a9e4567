using System;
using System.Collections.Generic;
using System.Text;

namespace NerraEngine
{
    // What a layout hint sets. 8 to 12 are reserved: every item accepts and ignores them.
    internal enum GUILayoutHintKind
    {
        FixedWidth = 0,
        FixedHeight = 1,
        MinWidth = 2,
        MaxWidth = 3,
        MinHeight = 4,
        MaxHeight = 5,
        StretchWidth = 6,
        StretchHeight = 7,
        Spacing = 13,
    }

    // One adjustment a script passes to a layout call: a float for the sizes, an integer for the stretch counts
    // and the spacing.
    public sealed class GUILayoutHint
    {
        internal object value;
        internal GUILayoutHintKind kind;

        internal GUILayoutHint(GUILayoutHintKind kind, object value)
        {
            this.value = value;
            this.kind = kind;
        }
    }

    // A leaf of the layout tree: sizes from the style or the caller, then measured and placed by the layout
    // passes in the order MeasureWidth, PlaceHorizontally, MeasureHeight, PlaceVertically. A maximum of 0 means
    // none until a measure fills it in.
    internal class GUILayoutItem
    {
        GUIStyle m_Style;
        public float minWidth;
        public float maxWidth;
        public float minHeight;
        public float maxHeight;
        public Rect rect;
        public int stretchWidth;
        public int stretchHeight;

        // The indentation of the text dump.
        protected static int s_DumpIndent;

        public GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            rect = new Rect(0, 0, 0, 0);
            m_Style = GUIStyle.none;
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style ?? GUIStyle.none;
        }

        // Hints come last, so they override the stretch the style gave.
        public GUILayoutItem(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
            GUILayoutHint[] hints)
        {
            rect = new Rect(0, 0, 0, 0);
            m_Style = GUIStyle.none;
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style;
            ApplyHints(hints);
        }

        public GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value;
                ApplyStyle(value);
            }
        }

        public virtual RectOffset margin
        {
            get { return m_Style.margin; }
        }

        public virtual void MeasureWidth()
        {
        }

        public virtual void MeasureHeight()
        {
        }

        public virtual void PlaceHorizontally(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        public virtual void PlaceVertically(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        public virtual void ApplyStyle(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        // A value of the wrong type raises InvalidCastException; the hints before it stay applied.
        public virtual void ApplyHints(GUILayoutHint[] hints)
        {
            if (hints == null)
                return;
            foreach (GUILayoutHint hint in hints)
            {
                switch ((int)hint.kind)
                {
                    case 0:
                        minWidth = maxWidth = (float)hint.value;
                        stretchWidth = 0;
                        break;
                    case 1:
                        minHeight = maxHeight = (float)hint.value;
                        stretchHeight = 0;
                        break;
                    case 2:
                        minWidth = (float)hint.value;
                        if (maxWidth < minWidth)
                            maxWidth = minWidth;
                        break;
                    case 3:
                        maxWidth = (float)hint.value;
                        if (minWidth > maxWidth)
                            minWidth = maxWidth;
                        stretchWidth = 0;
                        break;
                    case 4:
                        minHeight = (float)hint.value;
                        if (maxHeight < minHeight)
                            maxHeight = minHeight;
                        break;
                    case 5:
                        maxHeight = (float)hint.value;
                        if (minHeight > maxHeight)
                            minHeight = maxHeight;
                        stretchHeight = 0;
                        break;
                    case 6:
                        stretchWidth = (int)hint.value;
                        break;
                    case 7:
                        stretchHeight = (int)hint.value;
                        break;
                }
            }
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        public override string ToString()
        {
            return new string(' ', s_DumpIndent) + string.Format("{0} {1} x {2}..{3} y {4}..{5} w {6}..{7}{8} h {9}..{10}{11}",
                m_Style != null ? m_Style.name : "(no style)", GetType().Name, rect.x, rect.xMax, rect.y, rect.yMax,
                minWidth, maxWidth, stretchWidth != 0 ? " stretch" : "", minHeight, maxHeight,
                stretchHeight != 0 ? " stretch" : "");
        }
    }

    // Children stacked vertically or side by side. The width measure reads heightHinted and the height measure
    // widthHinted: that pairing decides whether the children's outer margins become this group's own margin.
    internal class GUILayoutItemGroup : GUILayoutItem
    {
        public List<GUILayoutItem> items = new List<GUILayoutItem>();
        RectOffset m_Margin = new RectOffset();
        public bool isVertical = true;
        public bool originAtZero;
        public float spacing;
        public bool isWindow;
        public int windowID = -1;
        public int cursor;
        public int stretchItemsX;
        public int stretchItemsY;
        public bool heightHinted;
        public bool widthHinted;
        public float contentMinWidth;
        public float contentMaxWidth;
        public float contentMinHeight;
        public float contentMaxHeight;

        public GUILayoutItemGroup() : base(0, 0, 0, 0, GUIStyle.none)
        {
        }

        // Back to the state of a new group, keeping its item list and margin objects.
        public void Clear()
        {
            items.Clear();
            isVertical = true;
            originAtZero = false;
            spacing = 0;
            isWindow = false;
            windowID = -1;
            cursor = 0;
            stretchItemsX = 0;
            stretchItemsY = 0;
            heightHinted = false;
            widthHinted = false;
            contentMinWidth = 0;
            contentMaxWidth = 0;
            contentMinHeight = 0;
            contentMaxHeight = 0;
            minWidth = 0;
            maxWidth = 0;
            minHeight = 0;
            maxHeight = 0;
            rect = new Rect(0, 0, 0, 0);
            style = GUIStyle.none;
        }

        public override RectOffset margin
        {
            get { return m_Margin; }
        }

        public override void ApplyStyle(GUIStyle style)
        {
            base.ApplyStyle(style);
            RectOffset from = style.margin;
            m_Margin.left = from.left;
            m_Margin.right = from.right;
            m_Margin.top = from.top;
            m_Margin.bottom = from.bottom;
        }

        public override void ApplyHints(GUILayoutHint[] hints)
        {
            base.ApplyHints(hints);
            if (hints == null)
                return;
            foreach (GUILayoutHint hint in hints)
            {
                switch ((int)hint.kind)
                {
                    case 0:
                    case 2:
                    case 3:
                        widthHinted = true;
                        break;
                    case 1:
                    case 4:
                    case 5:
                        heightHinted = true;
                        break;
                    case 13:
                        spacing = (int)hint.value;
                        break;
                }
            }
        }

        public void AddItem(GUILayoutItem item)
        {
            items.Add(item);
        }

        public void ResetCursor()
        {
            cursor = 0;
        }

        // The handler asked for more items than the layout event made.
        public GUILayoutItem NextItem()
        {
            if (cursor < items.Count)
                return items[cursor++];
            Event current = Event.current;
            throw new ArgumentException(string.Format(
                "Layout item {0} was asked of a group of {1} items in a {2} event. The GUI handler must make the " +
                "same layout calls, in the same order, in every event of a pass as in the layout event.",
                cursor, items.Count, current != null ? current.type.ToString() : "missing"));
        }

        static bool IsSpacer(GUILayoutItem item, GUIStyle spacer)
        {
            return ReferenceEquals(item.style, spacer);
        }

        // One axis of an item or an offset: x for widths and left/right, else heights and top/bottom.
        static float MinOf(GUILayoutItem item, bool x) { return x ? item.minWidth : item.minHeight; }
        static float MaxOf(GUILayoutItem item, bool x) { return x ? item.maxWidth : item.maxHeight; }
        static int StretchOf(GUILayoutItem item, bool x) { return x ? item.stretchWidth : item.stretchHeight; }
        static int Lead(RectOffset offset, bool x) { return x ? offset.left : offset.top; }
        static int Trail(RectOffset offset, bool x) { return x ? offset.right : offset.bottom; }

        static void Place(GUILayoutItem item, bool x, float position, float length)
        {
            if (x)
                item.PlaceHorizontally(position, length);
            else
                item.PlaceVertically(position, length);
        }

        public override void MeasureWidth()
        {
            if (items.Count == 0)
            {
                minWidth = maxWidth = style.padding.horizontal;
                return;
            }
            foreach (GUILayoutItem child in items)
                child.MeasureWidth();
            MeasureAxis(true);
        }

        public override void MeasureHeight()
        {
            if (items.Count == 0)
            {
                minHeight = maxHeight = style.padding.vertical;
                return;
            }
            foreach (GUILayoutItem child in items)
                child.MeasureHeight();
            MeasureAxis(false);
        }

        // The children's combined sizes along the axis, then this group's own.
        void MeasureAxis(bool x)
        {
            GUIStyle spacer = GUILayoutUtility.spacerStyle;
            float contentMin = 0, contentMax = 0;
            int stretchItems = 0, lead = 0, trail = 0;
            if (isVertical != x)
            {
                // Stacked along the axis: sizes, gaps of the larger facing margin and the spacing add up.
                int lastTrail = 0;
                bool first = true;
                foreach (GUILayoutItem child in items)
                {
                    if (IsSpacer(child, spacer))
                    {
                        contentMin += MinOf(child, x);
                        contentMax += MaxOf(child, x);
                        stretchItems += StretchOf(child, x);
                        continue;
                    }
                    RectOffset m = child.margin;
                    int gap = first ? 0 : Mathf.Max(lastTrail, Lead(m, x));
                    contentMin += MinOf(child, x) + spacing + gap;
                    contentMax += MaxOf(child, x) + spacing + gap;
                    lastTrail = Trail(m, x);
                    stretchItems += StretchOf(child, x);
                    first = false;
                }
                contentMin -= spacing;
                contentMax -= spacing;
                lead = Lead(items[0].margin, x);
                trail = lastTrail;
            }
            else
            {
                // Side by side across the axis: the largest child and the smallest margins. Widths count the
                // children's margins and then take the smallest out again; heights leave margins out.
                bool first = true;
                foreach (GUILayoutItem child in items)
                {
                    if (!IsSpacer(child, spacer))
                    {
                        RectOffset m = child.margin;
                        if (first)
                        {
                            lead = Lead(m, x);
                            trail = Trail(m, x);
                            first = false;
                        }
                        else
                        {
                            lead = Mathf.Min(Lead(m, x), lead);
                            trail = Mathf.Min(Trail(m, x), trail);
                        }
                        int outer = x ? m.horizontal : 0;
                        contentMin = Mathf.Max(contentMin, MinOf(child, x) + outer);
                        contentMax = Mathf.Max(contentMax, MaxOf(child, x) + outer);
                    }
                    stretchItems += StretchOf(child, x);
                }
                if (x)
                {
                    contentMin -= lead + trail;
                    contentMax -= lead + trail;
                }
            }

            // The width measure asks about height hints and the height measure about width hints.
            float padLead = 0, padTrail = 0;
            if (ReferenceEquals(style, GUIStyle.none) && !(x ? heightHinted : widthHinted))
            {
                if (x)
                {
                    margin.left = lead;
                    margin.right = trail;
                }
                else
                {
                    margin.top = lead;
                    margin.bottom = trail;
                }
            }
            else
            {
                RectOffset padding = style.padding;
                padLead = Mathf.Max(Lead(padding, x), lead);
                padTrail = Mathf.Max(Trail(padding, x), trail);
            }
            float min = Mathf.Max(MinOf(this, x), contentMin + padLead + padTrail);
            float max = MaxOf(this, x);
            int stretch = StretchOf(this, x);
            if (max == 0)
            {
                stretch += stretchItems + ((x ? style.stretchWidth : style.stretchHeight) ? 1 : 0);
                max = contentMax + padLead + padTrail;
            }
            else
            {
                stretch = 0;
            }
            max = Mathf.Max(max, min);
            float fixedSize = x ? style.fixedWidth : style.fixedHeight;
            if (fixedSize != 0)
            {
                max = min = fixedSize;
                stretch = 0;
            }
            if (x)
            {
                contentMinWidth = contentMin;
                contentMaxWidth = contentMax;
                stretchItemsX = stretchItems;
                minWidth = min;
                maxWidth = max;
                stretchWidth = stretch;
            }
            else
            {
                contentMinHeight = contentMin;
                contentMaxHeight = contentMax;
                stretchItemsY = stretchItems;
                minHeight = min;
                maxHeight = max;
                stretchHeight = stretch;
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            base.PlaceHorizontally(x, width);
            PlaceAxis(true, x, width);
        }

        public override void PlaceVertically(float y, float height)
        {
            base.PlaceVertically(y, height);
            PlaceAxis(false, y, height);
        }

        // The children along the axis from position (or from 0 for a group whose children live in their own
        // translated space).
        void PlaceAxis(bool x, float position, float length)
        {
            if (items.Count == 0)
                return;
            if (originAtZero)
                position = 0;
            bool styled = !ReferenceEquals(style, GUIStyle.none);
            if (isVertical != x)
            {
                // With the empty style the outer margins went to the parent: nothing is taken off.
                if (styled)
                {
                    RectOffset padding = style.padding;
                    int padLead = Mathf.Max(Lead(padding, x), Lead(items[0].margin, x));
                    int padTrail = Mathf.Max(Trail(padding, x), Trail(items[items.Count - 1].margin, x));
                    position += padLead;
                    length -= padLead + padTrail;
                }
                // The content sums hold the spacings already, so stretched items fall short by them.
                float contentMin = x ? contentMinWidth : contentMinHeight;
                float contentMax = x ? contentMaxWidth : contentMaxHeight;
                int stretchItems = x ? stretchItemsX : stretchItemsY;
                float available = length - spacing * (items.Count - 1);
                float t = 0;
                if (contentMin != contentMax)
                    t = Mathf.Clamp((available - contentMin) / (contentMax - contentMin), 0, 1);
                float extraPerWeight = 0;
                if (available > contentMax && stretchItems > 0)
                    extraPerWeight = (available - contentMax) / stretchItems;
                GUIStyle spacer = GUILayoutUtility.spacerStyle;
                int lastTrail = 0;
                bool first = true;
                foreach (GUILayoutItem child in items)
                {
                    float childLength = Mathf.Lerp(MinOf(child, x), MaxOf(child, x), t) + extraPerWeight * StretchOf(child, x);
                    if (!IsSpacer(child, spacer))
                    {
                        RectOffset m = child.margin;
                        position += Mathf.Max(lastTrail, first ? 0 : Lead(m, x));
                        lastTrail = Trail(m, x);
                        first = false;
                    }
                    Place(child, x, Mathf.Round(position), Mathf.Round(childLength));
                    position += childLength + spacing;
                }
            }
            else if (!styled)
            {
                // Across, within this group's own margin; not rounded.
                float start = position - Lead(margin, x);
                float full = length + Lead(margin, x) + Trail(margin, x);
                foreach (GUILayoutItem child in items)
                {
                    RectOffset m = child.margin;
                    float childLength = full - Lead(m, x) - Trail(m, x);
                    if (StretchOf(child, x) == 0)
                        childLength = Mathf.Clamp(childLength, MinOf(child, x), MaxOf(child, x));
                    Place(child, x, start + Lead(m, x), childLength);
                }
            }
            else
            {
                // Across, inside the larger of each child's margin and the padding; not rounded.
                RectOffset padding = style.padding;
                foreach (GUILayoutItem child in items)
                {
                    RectOffset m = child.margin;
                    int lead = Mathf.Max(Lead(m, x), Lead(padding, x));
                    int trail = Mathf.Max(Trail(m, x), Trail(padding, x));
                    float childLength = length - trail - lead;
                    if (StretchOf(child, x) == 0)
                        childLength = Mathf.Clamp(childLength, MinOf(child, x), MaxOf(child, x));
                    Place(child, x, position + lead, childLength);
                }
            }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.Append(base.ToString()).Append(" content height ").Append(contentMinHeight).Append(" {\n");
            s_DumpIndent += 4;
            foreach (GUILayoutItem child in items)
                text.Append(child).Append('\n');
            s_DumpIndent -= 4;
            text.Append(new string(' ', s_DumpIndent)).Append('}');
            return text.ToString();
        }
    }

    // The group of a scroll view: measured as a vertical group, its own size capped so that it can scroll,
    // deciding which bars it needs and reporting the scrolled content's size.
    internal sealed class GUIScrollItemGroup : GUILayoutItemGroup
    {
        // No minimum above this without a hint: a scroll view shrinks to fit.
        const float kMinimumScrollSize = 32;

        public GUIStyle horizontalScrollbarStyle;
        public GUIStyle verticalScrollbarStyle;
        public float measuredMinWidth;
        public float measuredMaxWidth;
        public float measuredMinHeight;
        public float measuredMaxHeight;
        public float clientWidth;
        public float clientHeight;
        public bool canScrollHorizontally = true;
        public bool canScrollVertically = true;
        public bool showHorizontalScrollbar;
        public bool showVerticalScrollbar;

        static float BarWidth(GUIStyle bar)
        {
            return bar != null ? bar.fixedWidth + bar.margin.left : 0;
        }

        static float BarHeight(GUIStyle bar)
        {
            return bar != null ? bar.fixedHeight + bar.margin.top : 0;
        }

        // No minimum above 32 unless a hint set one; a hinted maximum holds and ends the stretch.
        static void KeepScrollable(ref float min, ref float max, ref int stretch, float hintedMin, float hintedMax)
        {
            if (min > kMinimumScrollSize)
                min = kMinimumScrollSize;
            if (hintedMin != 0)
                min = hintedMin;
            if (hintedMax != 0)
            {
                max = hintedMax;
                stretch = 0;
            }
        }

        public override void MeasureWidth()
        {
            float hintedMin = minWidth, hintedMax = maxWidth;
            if (canScrollHorizontally)
            {
                minWidth = 0;
                maxWidth = 0;
            }
            base.MeasureWidth();
            measuredMinWidth = minWidth;
            measuredMaxWidth = maxWidth;
            if (canScrollHorizontally)
                KeepScrollable(ref minWidth, ref maxWidth, ref stretchWidth, hintedMin, hintedMax);
        }

        public override void PlaceHorizontally(float x, float width)
        {
            float inner = width;
            if (showVerticalScrollbar)
                inner -= BarWidth(verticalScrollbarStyle);
            if (canScrollHorizontally && inner < measuredMinWidth)
            {
                showHorizontalScrollbar = true;
                minWidth = measuredMinWidth;
                maxWidth = measuredMaxWidth;
                base.PlaceHorizontally(x, measuredMinWidth);
                rect.width = width;
                clientWidth = measuredMinWidth;
            }
            else
            {
                showHorizontalScrollbar = false;
                if (canScrollHorizontally)
                {
                    minWidth = measuredMinWidth;
                    maxWidth = measuredMaxWidth;
                }
                base.PlaceHorizontally(x, inner);
                rect.width = width;
                clientWidth = inner;
            }
        }

        public override void MeasureHeight()
        {
            float hintedMin = minHeight, hintedMax = maxHeight;
            if (canScrollVertically)
            {
                minHeight = 0;
                maxHeight = 0;
            }
            base.MeasureHeight();
            measuredMinHeight = minHeight;
            measuredMaxHeight = maxHeight;
            if (showHorizontalScrollbar)
            {
                float bar = BarHeight(horizontalScrollbarStyle);
                minHeight += bar;
                maxHeight += bar;
            }
            if (canScrollVertically)
                KeepScrollable(ref minHeight, ref maxHeight, ref stretchHeight, hintedMin, hintedMax);
        }

        public override void PlaceVertically(float y, float height)
        {
            float inner = height;
            if (showHorizontalScrollbar)
                inner -= BarHeight(horizontalScrollbarStyle);
            if (canScrollVertically && inner < measuredMinHeight)
            {
                // A vertical bar is needed after all: the width is laid out again beside it.
                if (!showHorizontalScrollbar && !showVerticalScrollbar)
                {
                    clientWidth = Mathf.Max(rect.width - BarWidth(verticalScrollbarStyle), measuredMinWidth);
                    float fullWidth = rect.width;
                    PlaceHorizontally(rect.x, clientWidth);
                    MeasureHeight();
                    rect.width = fullWidth;
                }
                float keptMin = minHeight, keptMax = maxHeight;
                minHeight = measuredMinHeight;
                maxHeight = measuredMaxHeight;
                base.PlaceVertically(y, measuredMinHeight);
                minHeight = keptMin;
                maxHeight = keptMax;
                rect.height = height;
                clientHeight = measuredMinHeight;
            }
            else
            {
                if (canScrollVertically)
                {
                    minHeight = measuredMinHeight;
                    maxHeight = measuredMaxHeight;
                }
                base.PlaceVertically(y, inner);
                rect.height = height;
                clientHeight = inner;
            }
        }
    }

    // Word-wrapped content: its height comes from the width the horizontal pass gave it, unless hints fix it.
    internal sealed class GUIWrappedTextItem : GUILayoutItem
    {
        public GUIContent content;
        public float forcedMinHeight;
        public float forcedMaxHeight;

        public GUIWrappedTextItem(GUIStyle style, GUIContent content, GUILayoutHint[] hints)
            : base(0, 0, 0, 0, style)
        {
            this.content = new GUIContent(content);
            ApplyHints(hints);
            forcedMinHeight = minHeight;
            forcedMaxHeight = maxHeight;
        }

        public override void MeasureWidth()
        {
            if (minWidth != 0 && maxWidth != 0)
                return;
            float min, max;
            style.CalcMinMaxWidth(content, out min, out max);
            if (minWidth == 0)
                minWidth = min;
            if (maxWidth == 0)
                maxWidth = max;
        }

        public override void MeasureHeight()
        {
            if (forcedMinHeight != 0 && forcedMaxHeight != 0)
                return;
            float height = style.CalcHeight(content, rect.width);
            minHeight = forcedMinHeight == 0 ? height : forcedMinHeight;
            maxHeight = forcedMaxHeight == 0 ? height : forcedMaxHeight;
        }
    }
}
