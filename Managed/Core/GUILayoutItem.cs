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

        bool HasOwnMarginNone(bool crossHinted)
        {
            return ReferenceEquals(style, GUIStyle.none) && !crossHinted;
        }

        public override void MeasureWidth()
        {
            if (items.Count == 0)
            {
                minWidth = maxWidth = style.padding.horizontal;
                return;
            }
            GUIStyle spacer = GUILayoutUtility.spacerStyle;
            contentMinWidth = contentMaxWidth = 0;
            stretchItemsX = 0;
            int left = 0, right = 0;
            foreach (GUILayoutItem child in items)
                child.MeasureWidth();
            if (!isVertical)
            {
                int lastRight = 0;
                bool first = true;
                foreach (GUILayoutItem child in items)
                {
                    if (IsSpacer(child, spacer))
                    {
                        contentMinWidth += child.minWidth;
                        contentMaxWidth += child.maxWidth;
                        stretchItemsX += child.stretchWidth;
                        continue;
                    }
                    RectOffset m = child.margin;
                    int gap = first ? 0 : Mathf.Max(lastRight, m.left);
                    contentMinWidth += child.minWidth + spacing + gap;
                    contentMaxWidth += child.maxWidth + spacing + gap;
                    lastRight = m.right;
                    stretchItemsX += child.stretchWidth;
                    first = false;
                }
                contentMinWidth -= spacing;
                contentMaxWidth -= spacing;
                left = items[0].margin.left;
                right = lastRight;
            }
            else
            {
                bool first = true;
                foreach (GUILayoutItem child in items)
                {
                    if (!IsSpacer(child, spacer))
                    {
                        RectOffset m = child.margin;
                        if (first)
                        {
                            left = m.left;
                            right = m.right;
                            first = false;
                        }
                        else
                        {
                            left = Mathf.Min(m.left, left);
                            right = Mathf.Min(m.right, right);
                        }
                        contentMinWidth = Mathf.Max(contentMinWidth, child.minWidth + m.horizontal);
                        contentMaxWidth = Mathf.Max(contentMaxWidth, child.maxWidth + m.horizontal);
                    }
                    stretchItemsX += child.stretchWidth;
                }
                contentMinWidth -= left + right;
                contentMaxWidth -= left + right;
            }

            float padLeft = 0, padRight = 0;
            if (HasOwnMarginNone(heightHinted))
            {
                margin.left = left;
                margin.right = right;
            }
            else
            {
                RectOffset padding = style.padding;
                padLeft = Mathf.Max(padding.left, left);
                padRight = Mathf.Max(padding.right, right);
            }
            minWidth = Mathf.Max(minWidth, contentMinWidth + padLeft + padRight);
            if (maxWidth == 0)
            {
                stretchWidth += stretchItemsX + (style.stretchWidth ? 1 : 0);
                maxWidth = contentMaxWidth + padLeft + padRight;
            }
            else
            {
                stretchWidth = 0;
            }
            maxWidth = Mathf.Max(maxWidth, minWidth);
            float fixedWidth = style.fixedWidth;
            if (fixedWidth != 0)
            {
                maxWidth = minWidth = fixedWidth;
                stretchWidth = 0;
            }
        }

        public override void MeasureHeight()
        {
            if (items.Count == 0)
            {
                minHeight = maxHeight = style.padding.vertical;
                return;
            }
            GUIStyle spacer = GUILayoutUtility.spacerStyle;
            contentMinHeight = contentMaxHeight = 0;
            stretchItemsY = 0;
            int top = 0, bottom = 0;
            foreach (GUILayoutItem child in items)
                child.MeasureHeight();
            if (isVertical)
            {
                int lastBottom = 0;
                bool first = true;
                foreach (GUILayoutItem child in items)
                {
                    if (IsSpacer(child, spacer))
                    {
                        contentMinHeight += child.minHeight;
                        contentMaxHeight += child.maxHeight;
                        stretchItemsY += child.stretchHeight;
                        continue;
                    }
                    RectOffset m = child.margin;
                    int gap = first ? 0 : Mathf.Max(lastBottom, m.top);
                    contentMinHeight += child.minHeight + spacing + gap;
                    contentMaxHeight += child.maxHeight + spacing + gap;
                    lastBottom = m.bottom;
                    stretchItemsY += child.stretchHeight;
                    first = false;
                }
                contentMinHeight -= spacing;
                contentMaxHeight -= spacing;
                top = items[0].margin.top;
                bottom = lastBottom;
            }
            else
            {
                bool first = true;
                foreach (GUILayoutItem child in items)
                {
                    if (!IsSpacer(child, spacer))
                    {
                        RectOffset m = child.margin;
                        if (first)
                        {
                            top = m.top;
                            bottom = m.bottom;
                            first = false;
                        }
                        else
                        {
                            top = Mathf.Min(m.top, top);
                            bottom = Mathf.Min(m.bottom, bottom);
                        }
                        contentMinHeight = Mathf.Max(contentMinHeight, child.minHeight);
                        contentMaxHeight = Mathf.Max(contentMaxHeight, child.maxHeight);
                    }
                    stretchItemsY += child.stretchHeight;
                }
            }

            float padTop = 0, padBottom = 0;
            if (HasOwnMarginNone(widthHinted))
            {
                margin.top = top;
                margin.bottom = bottom;
            }
            else
            {
                RectOffset padding = style.padding;
                padTop = Mathf.Max(padding.top, top);
                padBottom = Mathf.Max(padding.bottom, bottom);
            }
            minHeight = Mathf.Max(minHeight, contentMinHeight + padTop + padBottom);
            if (maxHeight == 0)
            {
                stretchHeight += stretchItemsY + (style.stretchHeight ? 1 : 0);
                maxHeight = contentMaxHeight + padTop + padBottom;
            }
            else
            {
                stretchHeight = 0;
            }
            maxHeight = Mathf.Max(maxHeight, minHeight);
            float fixedHeight = style.fixedHeight;
            if (fixedHeight != 0)
            {
                maxHeight = minHeight = fixedHeight;
                stretchHeight = 0;
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            base.PlaceHorizontally(x, width);
            if (items.Count == 0)
                return;
            if (originAtZero)
                x = 0;
            bool styled = !ReferenceEquals(style, GUIStyle.none);
            GUIStyle spacer = GUILayoutUtility.spacerStyle;
            if (!isVertical)
            {
                if (styled)
                {
                    RectOffset padding = style.padding;
                    int padLeft = Mathf.Max(padding.left, items[0].margin.left);
                    int padRight = Mathf.Max(padding.right, items[items.Count - 1].margin.right);
                    x += padLeft;
                    width -= padLeft + padRight;
                }
                // The content sums hold the spacings already, so stretched items fall short by them.
                float available = width - spacing * (items.Count - 1);
                float t = 0;
                if (contentMinWidth != contentMaxWidth)
                    t = Mathf.Clamp((available - contentMinWidth) / (contentMaxWidth - contentMinWidth), 0, 1);
                float extraPerWeight = 0;
                if (available > contentMaxWidth && stretchItemsX > 0)
                    extraPerWeight = (available - contentMaxWidth) / stretchItemsX;
                int lastRight = 0;
                bool first = true;
                foreach (GUILayoutItem child in items)
                {
                    float childWidth = Mathf.Lerp(child.minWidth, child.maxWidth, t) + extraPerWeight * child.stretchWidth;
                    if (!IsSpacer(child, spacer))
                    {
                        RectOffset m = child.margin;
                        x += Mathf.Max(lastRight, first ? 0 : m.left);
                        lastRight = m.right;
                        first = false;
                    }
                    child.PlaceHorizontally(Mathf.Round(x), Mathf.Round(childWidth));
                    x += childWidth + spacing;
                }
            }
            else if (!styled)
            {
                float start = x - margin.left;
                float full = width + margin.horizontal;
                foreach (GUILayoutItem child in items)
                {
                    RectOffset m = child.margin;
                    float childWidth = full - m.horizontal;
                    if (child.stretchWidth == 0)
                        childWidth = Mathf.Clamp(childWidth, child.minWidth, child.maxWidth);
                    child.PlaceHorizontally(start + m.left, childWidth);
                }
            }
            else
            {
                RectOffset padding = style.padding;
                foreach (GUILayoutItem child in items)
                {
                    RectOffset m = child.margin;
                    int l = Mathf.Max(m.left, padding.left);
                    int r = Mathf.Max(m.right, padding.right);
                    float childWidth = width - r - l;
                    if (child.stretchWidth == 0)
                        childWidth = Mathf.Clamp(childWidth, child.minWidth, child.maxWidth);
                    child.PlaceHorizontally(x + l, childWidth);
                }
            }
        }

        public override void PlaceVertically(float y, float height)
        {
            base.PlaceVertically(y, height);
            if (items.Count == 0)
                return;
            if (originAtZero)
                y = 0;
            bool styled = !ReferenceEquals(style, GUIStyle.none);
            GUIStyle spacer = GUILayoutUtility.spacerStyle;
            if (isVertical)
            {
                if (styled)
                {
                    RectOffset padding = style.padding;
                    int padTop = Mathf.Max(padding.top, items[0].margin.top);
                    int padBottom = Mathf.Max(padding.bottom, items[items.Count - 1].margin.bottom);
                    y += padTop;
                    height -= padTop + padBottom;
                }
                float available = height - spacing * (items.Count - 1);
                float t = 0;
                if (contentMinHeight != contentMaxHeight)
                    t = Mathf.Clamp((available - contentMinHeight) / (contentMaxHeight - contentMinHeight), 0, 1);
                float extraPerWeight = 0;
                if (available > contentMaxHeight && stretchItemsY > 0)
                    extraPerWeight = (available - contentMaxHeight) / stretchItemsY;
                int lastBottom = 0;
                bool first = true;
                foreach (GUILayoutItem child in items)
                {
                    float childHeight = Mathf.Lerp(child.minHeight, child.maxHeight, t) +
                        extraPerWeight * child.stretchHeight;
                    if (!IsSpacer(child, spacer))
                    {
                        RectOffset m = child.margin;
                        y += Mathf.Max(lastBottom, first ? 0 : m.top);
                        lastBottom = m.bottom;
                        first = false;
                    }
                    child.PlaceVertically(Mathf.Round(y), Mathf.Round(childHeight));
                    y += childHeight + spacing;
                }
            }
            else if (!styled)
            {
                float start = y - margin.top;
                float full = height + margin.vertical;
                foreach (GUILayoutItem child in items)
                {
                    RectOffset m = child.margin;
                    float childHeight = full - m.vertical;
                    if (child.stretchHeight == 0)
                        childHeight = Mathf.Clamp(childHeight, child.minHeight, child.maxHeight);
                    child.PlaceVertically(start + m.top, childHeight);
                }
            }
            else
            {
                RectOffset padding = style.padding;
                foreach (GUILayoutItem child in items)
                {
                    RectOffset m = child.margin;
                    int top = Mathf.Max(m.top, padding.top);
                    int bottom = Mathf.Max(m.bottom, padding.bottom);
                    float childHeight = height - bottom - top;
                    if (child.stretchHeight == 0)
                        childHeight = Mathf.Clamp(childHeight, child.minHeight, child.maxHeight);
                    child.PlaceVertically(y + top, childHeight);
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
            {
                if (minWidth > kMinimumScrollSize)
                    minWidth = kMinimumScrollSize;
                if (hintedMin != 0)
                    minWidth = hintedMin;
                if (hintedMax != 0)
                {
                    maxWidth = hintedMax;
                    stretchWidth = 0;
                }
            }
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
            {
                if (minHeight > kMinimumScrollSize)
                    minHeight = kMinimumScrollSize;
                if (hintedMin != 0)
                    minHeight = hintedMin;
                if (hintedMax != 0)
                {
                    maxHeight = hintedMax;
                    stretchHeight = 0;
                }
            }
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
