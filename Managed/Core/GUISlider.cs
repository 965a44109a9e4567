using System;

namespace NerraEngine
{
    // What survives between the events of one slider control: the drag under way.
    public sealed class SliderThumbState
    {
        internal float startMousePosition;
        internal float startValue;
        internal bool dragging;

        public SliderThumbState()
        {
        }
    }

    // The worker behind every slider and scrollbar, built per call: drags the thumb, pages the trough and draws
    // both. Single-precision results of double-precision arithmetic.
    internal struct SliderHandler
    {
        // The thumb is grabbed within at least this many pixels.
        const float kMinimumHitSize = 12;
        const double kFirstPagingDelayMs = 250;
        const double kPagingRepeatMs = 30;

        readonly Rect rect;
        readonly float value;
        readonly float size;
        readonly float rangeStart;
        readonly float rangeEnd;
        readonly GUIStyle sliderStyle;
        readonly GUIStyle thumbStyle;
        readonly bool horizontal;
        readonly int controlId;

        public SliderHandler(Rect rect, float value, float size, float rangeStart, float rangeEnd, GUIStyle sliderStyle,
            GUIStyle thumbStyle, bool horizontal, int controlId)
        {
            this.rect = rect;
            this.value = value;
            this.size = size;
            this.rangeStart = rangeStart;
            this.rangeEnd = rangeEnd;
            this.sliderStyle = sliderStyle;
            this.thumbStyle = thumbStyle;
            this.horizontal = horizontal;
            this.controlId = controlId;
        }

        public float Handle()
        {
            if (sliderStyle == null || thumbStyle == null)
                return value;
            switch (Event.current.GetTypeForControl(controlId))
            {
                case (int)EventType.MouseDown:
                    return OnMouseDown();
                case (int)EventType.MouseDrag:
                    return OnMouseDrag();
                case (int)EventType.MouseUp:
                    return OnMouseUp();
                case (int)EventType.Repaint:
                    return OnRepaint();
            }
            return value;
        }

        float OnMouseDown()
        {
            Event current = Event.current;
            Vector2 mouse = current.mousePosition;
            if (!rect.Contains(mouse) || HasEmptyRange)
                return value;
            GUI.pagingSide = 0;
            GUIUtility.hotControl = controlId;
            current.Use();
            if (ThumbHitRect().Contains(mouse))
            {
                BeginDrag(ClampedValue);
                return value;
            }
            GUI.changed = true;
            if (AllowsPaging)
            {
                DragState.dragging = false;
                GUI.nextPagingTime = DateTimeSource.now.AddMilliseconds(kFirstPagingDelayMs);
                GUI.pagingSide = TroughSideOfMouse();
                return PagedValue();
            }
            float atMouse = ValueAtMouse();
            BeginDrag(atMouse);
            return ClampToRange(atMouse);
        }

        float OnMouseDrag()
        {
            if (GUIUtility.hotControl != controlId)
                return value;
            SliderThumbState state = DragState;
            if (!state.dragging)
                return value;
            GUI.changed = true;
            Event.current.Use();
            return ClampToRange((float)(state.startValue + ((double)MouseOffset - state.startMousePosition) / PixelsPerUnit));
        }

        float OnMouseUp()
        {
            if (GUIUtility.hotControl == controlId)
            {
                Event.current.Use();
                GUIUtility.hotControl = 0;
            }
            return value;
        }

        float OnRepaint()
        {
            sliderStyle.Draw(rect, GUIContent.none, controlId);
            Rect thumb = ThumbRect();
            // An empty range has no finite thumb: nothing to draw.
            if (IsFinite(thumb))
                thumbStyle.Draw(thumb, GUIContent.none, controlId);
            if (GUIUtility.hotControl != controlId)
                return value;
            Vector2 mouse = Event.current.mousePosition;
            if (!rect.Contains(mouse) || HasEmptyRange)
                return value;
            if (thumb.Contains(mouse))
            {
                // Paging ends once the thumb has reached the mouse.
                if (GUI.pagingSide != 0)
                    GUIUtility.hotControl = 0;
                return value;
            }
            GUI.InternalRepaintEditorWindow();
            DateTime now = DateTimeSource.now;
            if (now < GUI.nextPagingTime)
                return value;
            if (TroughSideOfMouse() != GUI.pagingSide)
                return value;
            GUI.nextPagingTime = now.AddMilliseconds(kPagingRepeatMs);
            if (AllowsPaging)
            {
                DragState.dragging = false;
                GUI.changed = true;
                return PagedValue();
            }
            return ClampedValue;
        }

        static bool IsFinite(Rect r)
        {
            return !float.IsNaN(r.x) && !float.IsInfinity(r.x) && !float.IsNaN(r.y) && !float.IsInfinity(r.y) &&
                !float.IsNaN(r.width) && !float.IsInfinity(r.width) && !float.IsNaN(r.height) &&
                !float.IsInfinity(r.height);
        }

        float MouseOffset
        {
            get
            {
                Vector2 mouse = Event.current.mousePosition;
                return horizontal ? (float)((double)mouse.x - rect.x) : (float)((double)mouse.y - rect.y);
            }
        }

        internal float ThumbLength
        {
            get
            {
                if (horizontal)
                    return thumbStyle.fixedWidth != 0 ? thumbStyle.fixedWidth : thumbStyle.padding.horizontal;
                return thumbStyle.fixedHeight != 0 ? thumbStyle.fixedHeight : thumbStyle.padding.vertical;
            }
        }

        internal float PixelsPerUnit
        {
            get
            {
                double span = (double)rangeEnd - rangeStart;
                if (horizontal)
                    return (float)(((double)rect.width - sliderStyle.padding.horizontal - ThumbLength) / span);
                return (float)(((double)rect.height - sliderStyle.padding.vertical - ThumbLength) / span);
            }
        }

        internal float LowerLimit
        {
            get { return Mathf.Min(rangeStart, rangeEnd); }
        }

        internal float UpperLimit
        {
            get { return (float)((double)Mathf.Max(rangeStart, rangeEnd) - size); }
        }

        internal float ClampToRange(float v)
        {
            return Mathf.Clamp(v, LowerLimit, UpperLimit);
        }

        float ClampedValue
        {
            get { return ClampToRange(value); }
        }

        bool HasEmptyRange
        {
            get { return rangeStart == rangeEnd; }
        }

        bool AllowsPaging
        {
            get { return size != 0 && GUI.usePageScrollbars; }
        }

        SliderThumbState DragState
        {
            get { return (SliderThumbState)GUIUtility.GetStateObject(typeof(SliderThumbState), controlId); }
        }

        void BeginDrag(float from)
        {
            SliderThumbState state = DragState;
            state.startMousePosition = MouseOffset;
            state.startValue = from;
            state.dragging = true;
        }

        internal Rect ThumbRect()
        {
            return horizontal ? HorizontalThumbRect() : VerticalThumbRect();
        }

        internal Rect ThumbHitRect()
        {
            Rect hit = ThumbRect();
            if (hit.width < kMinimumHitSize)
            {
                hit.x = (float)(hit.x - (kMinimumHitSize - (double)hit.width) / 2);
                hit.width = kMinimumHitSize;
            }
            if (hit.height < kMinimumHitSize)
            {
                hit.y = (float)(hit.y - (kMinimumHitSize - (double)hit.height) / 2);
                hit.height = kMinimumHitSize;
            }
            return hit;
        }

        float ThumbFarEdge
        {
            get
            {
                Rect thumb = ThumbRect();
                return horizontal ? (float)((double)thumb.x + thumb.width - rect.x)
                                  : (float)((double)thumb.y + thumb.height - rect.y);
            }
        }

        // +1 when the thumb's leading edge lies before the mouse, -1 otherwise (equality included).
        internal int TroughSideOfMouse()
        {
            Rect thumb = ThumbRect();
            Vector2 mouse = Event.current.mousePosition;
            return (horizontal ? thumb.x < mouse.x : thumb.y < mouse.y) ? 1 : -1;
        }

        // The value that centres the thumb under the mouse.
        internal float ValueAtMouse()
        {
            Rect thumb = ThumbRect();
            double extent = horizontal ? thumb.width : thumb.height;
            return (float)(((double)MouseOffset - extent * 0.5) / PixelsPerUnit + rangeStart - size * 0.5);
        }

        // Nine tenths of the thumb's size towards the mouse.
        internal float PagedValue()
        {
            double v = value;
            double direction = rangeEnd < rangeStart ? -1 : 1;
            if (ThumbFarEdge < MouseOffset)
                v += size * direction * 0.9;
            else
                v -= size * direction * 0.9;
            return ClampToRange((float)v);
        }

        Rect HorizontalThumbRect()
        {
            double p = PixelsPerUnit, c = ClampedValue, length = ThumbLength;
            RectOffset padding = sliderStyle.padding;
            if (rangeStart < rangeEnd)
                return new Rect((float)((c - rangeStart) * p + rect.x + padding.left), (float)((double)rect.y + padding.top),
                    (float)(size * p + length), (float)((double)rect.height - padding.vertical));
            // Reversed or empty: the full height, without the top padding.
            return new Rect((float)((c + size - rangeStart) * p + rect.x + padding.left), rect.y,
                (float)(size * -p + length), rect.height);
        }

        Rect VerticalThumbRect()
        {
            double p = PixelsPerUnit, c = ClampedValue, length = ThumbLength;
            RectOffset padding = sliderStyle.padding;
            float x = (float)((double)rect.x + padding.left);
            float width = (float)((double)rect.width - padding.horizontal);
            if (rangeStart < rangeEnd)
                return new Rect(x, (float)((c - rangeStart) * p + rect.y + padding.top), width, (float)(size * p + length));
            return new Rect(x, (float)((c + size - rangeStart) * p + rect.y + padding.top), width,
                (float)(size * -p + length));
        }
    }
}

namespace NerraEngine
{
    // Sliders and scrollbars.
    public partial class GUI
    {
        const double kFirstArrowRepeatMs = 250;
        const double kArrowRepeatMs = 30;

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.horizontalSlider, skin.horizontalSliderThumb);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider,
            GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(s_SliderHash, FocusType.Native, position);
            return SliderCore(position, value, 0, leftValue, rightValue, slider, thumb, true, id);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.verticalSlider, skin.verticalSliderThumb);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue, GUIStyle slider,
            GUIStyle thumb)
        {
            int id = GUIUtility.GetControlID(s_SliderHash, FocusType.Native, position);
            return SliderCore(position, value, 0, topValue, bottomValue, slider, thumb, false, id);
        }

        internal static float SliderCore(Rect position, float value, float size, float start, float end, GUIStyle slider,
            GUIStyle thumb, bool horizontal, int id)
        {
            GUIUtility.CheckOnGUI();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horizontal, id).Handle();
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            GUISkin current = skin;
            return ScrollbarCore(position, value, size, leftValue, rightValue, current.horizontalScrollbar,
                current.horizontalScrollbarThumb, current.horizontalScrollbarLeftButton,
                current.horizontalScrollbarRightButton, true);
        }

        // The thumb and buttons are the skin's styles named after the style.
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
            GUIStyle style)
        {
            GUISkin current = skin;
            string name = style.name;
            return ScrollbarCore(position, value, size, leftValue, rightValue, style,
                current.GetStyle(name + GUISkin.kThumbSuffix), current.GetStyle(name + GUISkin.kLeftButtonSuffix),
                current.GetStyle(name + GUISkin.kRightButtonSuffix), true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            GUISkin current = skin;
            return ScrollbarCore(position, value, size, topValue, bottomValue, current.verticalScrollbar,
                current.verticalScrollbarThumb, current.verticalScrollbarUpButton, current.verticalScrollbarDownButton,
                false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
            GUIStyle style)
        {
            GUISkin current = skin;
            string name = style.name;
            return ScrollbarCore(position, value, size, topValue, bottomValue, style,
                current.GetStyle(name + GUISkin.kThumbSuffix), current.GetStyle(name + GUISkin.kUpButtonSuffix),
                current.GetStyle(name + GUISkin.kDownButtonSuffix), false);
        }

        // A trough between two arrow buttons; the result stays within the range less the thumb's size.
        internal static float ScrollbarCore(Rect position, float value, float size, float leftValue, float rightValue,
            GUIStyle slider, GUIStyle thumb, GUIStyle leftButton, GUIStyle rightButton, bool horizontal)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_SliderHash, FocusType.Passive, position);
            Rect trough, lower, upper;
            if (horizontal)
            {
                float lowerWidth = leftButton.fixedWidth, upperWidth = rightButton.fixedWidth;
                trough = new Rect(position.x + lowerWidth, position.y, position.width - lowerWidth - upperWidth,
                    position.height);
                lower = new Rect(position.x, position.y, lowerWidth, position.height);
                upper = new Rect(position.xMax - upperWidth, position.y, upperWidth, position.height);
            }
            else
            {
                float lowerHeight = leftButton.fixedHeight, upperHeight = rightButton.fixedHeight;
                trough = new Rect(position.x, position.y + lowerHeight, position.width,
                    position.height - lowerHeight - upperHeight);
                lower = new Rect(position.x, position.y, position.width, lowerHeight);
                upper = new Rect(position.x, position.yMax - upperHeight, position.width, upperHeight);
            }
            value = SliderCore(trough, value, size, leftValue, rightValue, slider, thumb, horizontal, id);
            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float direction = leftValue < rightValue ? 1 : -1;
            if (ScrollbarArrowButton(id, lower, leftButton))
                value -= s_ScrollStepSize * direction;
            if (ScrollbarArrowButton(id, upper, rightButton))
                value += s_ScrollStepSize * direction;
            // The mouse-up a part used ends the held arrow.
            if (wasMouseUp && Event.current.type == EventType.Used)
                s_ScrollControlId = 0;
            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, rightValue - size);
            return Mathf.Clamp(value, rightValue, leftValue - size);
        }

        // True at once when pressed, then after 250 ms, then every 30 ms, each in a repaint while held.
        internal static bool ScrollbarArrowButton(int scrollbarId, Rect rect, GUIStyle style)
        {
            bool result = false;
            if (DoRepeatButton(rect, GUIContent.none, style, FocusType.Passive))
            {
                bool first = s_ScrollControlId != scrollbarId;
                s_ScrollControlId = scrollbarId;
                DateTime now = DateTimeSource.now;
                if (first)
                {
                    result = true;
                    s_NextScrollStepTime = now.AddMilliseconds(kFirstArrowRepeatMs);
                }
                else if (now >= s_NextScrollStepTime)
                {
                    result = true;
                    s_NextScrollStepTime = now.AddMilliseconds(kArrowRepeatMs);
                }
                if (Event.current.type == EventType.Repaint)
                    InternalRepaintEditorWindow();
            }
            return result;
        }
    }
}
