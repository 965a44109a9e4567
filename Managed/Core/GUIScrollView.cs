using System;

namespace NerraEngine
{
    // What one scroll view keeps between calls: where it was, what it showed, and a scroll position that the
    // next BeginScrollView must return (after the wheel or a reveal).
    internal sealed class ScrollViewRecord
    {
        internal Rect area;
        internal Rect visibleArea;
        internal Rect contentArea;
        internal Vector2 offset;
        internal bool pending;

        public ScrollViewRecord()
        {
        }

        internal void RevealRect(Rect rect)
        {
            RevealRectStep(rect, float.PositiveInfinity);
        }

        // Moves at most maxDelta towards showing the rectangle; false when it is shown already. A maxDelta of 0
        // only tells whether a move is needed.
        internal bool RevealRectStep(Rect rect, float maxDelta)
        {
            Vector2 needed = OffsetToReveal(rect);
            if (needed.magnitudeSquared < 0.0001f)
                return false;
            if (maxDelta == 0)
                return true;
            if (needed.magnitude > maxDelta)
                needed = needed.normalized * maxDelta;
            offset += needed;
            pending = true;
            return true;
        }

        // The move that brings the rectangle (its middle, when larger than the view) into the visible area,
        // within the content.
        internal Vector2 OffsetToReveal(Rect rect)
        {
            Rect visible = new Rect(visibleArea.x + offset.x, visibleArea.y + offset.y, visibleArea.width,
                visibleArea.height);
            if (rect.width > visibleArea.width)
            {
                rect.x += (rect.width - visibleArea.width) * 0.5f;
                rect.width = visibleArea.width;
            }
            if (rect.height > visibleArea.height)
            {
                rect.y += (rect.height - visibleArea.height) * 0.5f;
                rect.height = visibleArea.height;
            }
            Vector2 needed = Vector2.zero;
            if (rect.xMax > visible.xMax)
                needed.x = rect.xMax - visible.xMax;
            else if (rect.xMin < visible.xMin)
                needed.x = -(visible.xMin - rect.xMin);
            if (rect.yMax > visible.yMax)
                needed.y = rect.yMax - visible.yMax;
            else if (rect.yMin < visible.yMin)
                needed.y = -(visible.yMin - rect.yMin);
            needed.x = Mathf.Clamp(needed.x, contentArea.xMin - offset.x,
                contentArea.xMin + Mathf.Max(contentArea.width, visibleArea.width) - visibleArea.width - offset.x);
            needed.y = Mathf.Clamp(needed.y, contentArea.yMin - offset.y,
                contentArea.yMin + Mathf.Max(contentArea.height, visibleArea.height) - visibleArea.height - offset.y);
            return needed;
        }
    }

    // Scroll views.
    public partial class GUI
    {
        // Pixels per wheel step.
        const float kWheelStep = 20;

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
            bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            GUISkin current = skin;
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                current.horizontalScrollbar, current.verticalScrollbar, current.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
            GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar,
                verticalScrollbar, skin.scrollView);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
            bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                horizontalScrollbar, verticalScrollbar, null);
        }

        // Opens a clipped space offset by the scroll position for the view rectangle's contents; answers the
        // position, moved by the bars or by a pending wheel or reveal.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
            bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
            GUIStyle background)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ScrollviewHash, (int)FocusType.Passive);
            ScrollViewRecord state = (ScrollViewRecord)GUIUtility.GetStateObject(typeof(ScrollViewRecord), id);
            if (state.pending)
            {
                scrollPosition = state.offset;
                state.pending = false;
            }
            state.area = position;
            state.offset = scrollPosition;
            state.contentArea = viewRect;
            state.visibleArea = new Rect(viewRect.x, viewRect.y, position.width, position.height);
            s_ScrollViewStates.Push(state);

            Rect screenRect = position;
            Event current = Event.current;
            EventType type = current.type;
            if (type == EventType.Layout)
            {
                // The ids the two bars take in the other events.
                SpareScrollbarIds();
                SpareScrollbarIds();
            }
            else if (type != EventType.Used)
            {
                bool needH = alwaysShowHorizontal, needV = alwaysShowVertical;
                if (needH || screenRect.width < viewRect.width)
                {
                    state.visibleArea.height = position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                    screenRect.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                    needH = true;
                }
                if (needV || screenRect.height < viewRect.height)
                {
                    state.visibleArea.width = position.width - verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                    screenRect.width -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                    needV = true;
                    if (!needH && screenRect.width < viewRect.width)
                    {
                        state.visibleArea.height = position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                        screenRect.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                        needH = true;
                    }
                }

                if (type == EventType.Repaint && background != null && !ReferenceEquals(background, GUIStyle.none))
                    background.Draw(position, GUIContent.none, position.Contains(current.mousePosition), false,
                        needH && needV, false);

                if (needH && !ReferenceEquals(horizontalScrollbar, GUIStyle.none))
                {
                    scrollPosition.x = HorizontalScrollbar(
                        new Rect(position.x, position.yMax - horizontalScrollbar.fixedHeight, screenRect.width,
                            horizontalScrollbar.fixedHeight),
                        scrollPosition.x, screenRect.width, 0, viewRect.width, horizontalScrollbar);
                }
                else
                {
                    SpareScrollbarIds();
                    scrollPosition.x = ReferenceEquals(horizontalScrollbar, GUIStyle.none)
                        ? Mathf.Clamp(scrollPosition.x, 0, Mathf.Max(viewRect.width - position.width, 0))
                        : 0;
                }

                if (needV && !ReferenceEquals(verticalScrollbar, GUIStyle.none))
                {
                    scrollPosition.y = VerticalScrollbar(
                        new Rect(screenRect.xMax + verticalScrollbar.margin.left, screenRect.y,
                            verticalScrollbar.fixedWidth, screenRect.height),
                        scrollPosition.y, screenRect.height, 0, viewRect.height, verticalScrollbar);
                }
                else
                {
                    SpareScrollbarIds();
                    scrollPosition.y = ReferenceEquals(verticalScrollbar, GUIStyle.none)
                        ? Mathf.Clamp(scrollPosition.y, 0, Mathf.Max(viewRect.height - position.height, 0))
                        : 0;
                }
            }

            GUIClip.Push(screenRect,
                new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y)),
                Vector2.zero, false);
            return scrollPosition;
        }

        // A bar's trough and two arrows, when the bar itself is not there.
        static void SpareScrollbarIds()
        {
            GUIUtility.GetControlID(s_SliderHash, (int)FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHash, (int)FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHash, (int)FocusType.Passive);
        }

        public static void EndScrollView()
        {
            EndScrollView(true);
        }

        // Closes the innermost scroll view; a wheel over it moves its pending position. Without an open scroll
        // view the state stack's InvalidOperationException is raised.
        public static void EndScrollView(bool handleScrollWheel)
        {
            ScrollViewRecord state = (ScrollViewRecord)s_ScrollViewStates.Peek();
            GUIUtility.CheckOnGUI();
            GUIClip.Pop();
            s_ScrollViewStates.Pop();
            Event current = Event.current;
            if (!handleScrollWheel || current.type != EventType.ScrollWheel || !state.area.Contains(current.mousePosition))
                return;
            Vector2 delta = current.delta;
            state.offset.x = Mathf.Clamp(state.offset.x + delta.x * kWheelStep, 0,
                state.contentArea.width - state.visibleArea.width);
            state.offset.y = Mathf.Clamp(state.offset.y + delta.y * kWheelStep, 0,
                state.contentArea.height - state.visibleArea.height);
            state.pending = true;
            current.Use();
        }

        internal static ScrollViewRecord InnermostScrollView()
        {
            return s_ScrollViewStates.Count > 0 ? (ScrollViewRecord)s_ScrollViewStates.Peek() : null;
        }

        // Asks the innermost open scroll view to show the rectangle (in its content's coordinates).
        public static void ScrollTo(Rect position)
        {
            ScrollViewRecord state = InnermostScrollView();
            if (state != null)
                state.RevealRect(position);
        }

        public static bool ScrollTowards(Rect position, float maxDelta)
        {
            ScrollViewRecord state = InnermostScrollView();
            return state != null && state.RevealRectStep(position, maxDelta);
        }
    }
}
