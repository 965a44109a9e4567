using System;
using NerraEngine;

// The toolkit's arithmetic: indices and angles, hexadecimal and binary text, colours packed in 32 bits,
// pixel and texture rectangles, the bounds of widget trees, frame-rate independent springs, hit distances,
// pivots, whole-pixel moves and resizes of widgets, density scaling and screen, world and UI positions.
// Single precision throughout; RoundToInt rounds halves to even, "half up" is FloorToInt(v + 0.5).
public static class UIMath
{
    private const string NoCameraForLayer = "No camera draws the UI layer ";
    private const string BinaryGroupSeparator = " ";
    private const float EmptyBound = 3.4028235e38f;
    private const float ByteToUnit = 0.003921568859368563f;
    private const int LargestSize = 100000;

    public static float LerpUnclamped(float from, float to, float factor)
    {
        return from * (1 - factor) + to * factor;
    }

    public static int ClampToIndexRange(int value, int count)
    {
        if (value < 0)
            return 0;
        if (value < count)
            return value;
        return count - 1;
    }

    public static int WrapIndex(int value, int count)
    {
        if (count < 1)
            return 0;
        while (value < 0)
            value += count;
        while (value >= count)
            value -= count;
        return value;
    }

    // Into -180 .. 180, both ends kept.
    public static float NormalizeAngle180(float angle)
    {
        while (angle > 180)
            angle -= 360;
        while (angle < -180)
            angle += 360;
        return angle;
    }

    public static float FractionalPart(float value)
    {
        return value - Mathf.FloorToInt(value);
    }

    // From towards to the short way round, by at most maxStep degrees.
    public static float StepAngleTowards(float from, float to, float maxStep)
    {
        float difference = NormalizeAngle180(to - from);
        if (Mathf.Abs(difference) > maxStep)
            difference = maxStep * Mathf.Sign(difference);
        return from + difference;
    }

    // 15 for a character that is no hexadecimal digit.
    public static int HexDigitValue(char ch)
    {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        return 15;
    }

    public static char HexDigitChar(int value)
    {
        if (value > 15)
            return 'F';
        if (value > 9)
            return (char)(value + 55);
        return (char)(value + 48);
    }

    // Exactly 2, 6 and 8 upper-case digits with leading zeros.
    public static string FormatHex8(int value)
    {
        return (value & 0xFF).ToString("X2");
    }

    public static string FormatHex24(int value)
    {
        return (value & 0xFFFFFF).ToString("X6");
    }

    public static string FormatHex32(int value)
    {
        return value.ToString("X8");
    }

    // Red in the high byte, alpha in the low one; the channels are not clamped.
    public static int PackColor(Color color)
    {
        int result = Mathf.RoundToInt(color.r * 255) << 24;
        result |= Mathf.RoundToInt(color.g * 255) << 16;
        result |= Mathf.RoundToInt(color.b * 255) << 8;
        result |= Mathf.RoundToInt(color.a * 255);
        return result;
    }

    public static Color UnpackColor(int value)
    {
        return new Color(ByteToUnit * ((value >> 24) & 255), ByteToUnit * ((value >> 16) & 255),
            ByteToUnit * ((value >> 8) & 255), ByteToUnit * (value & 255));
    }

    public static Color UnpackColorUnsigned(uint value)
    {
        return new Color(ByteToUnit * ((value >> 24) & 255), ByteToUnit * ((value >> 16) & 255),
            ByteToUnit * ((value >> 8) & 255), ByteToUnit * (value & 255));
    }

    // The low bitCount bits, most significant first, a separator before each group of eight that follows.
    public static string FormatBinary(int value, int bitCount)
    {
        System.Text.StringBuilder text = new System.Text.StringBuilder();
        while (bitCount > 0)
        {
            if (bitCount == 8 || bitCount == 16 || bitCount == 24)
                text.Append(BinaryGroupSeparator);
            --bitCount;
            text.Append((value & (1 << bitCount)) != 0 ? '1' : '0');
        }
        return text.ToString();
    }

    // Texture coordinates of a pixel rectangle whose rows count from the top; unchanged for a zero size.
    public static Rect PixelRectToUV(Rect rect, int width, int height)
    {
        if (width != 0 && height != 0)
        {
            float xMin = rect.xMin / width;
            float xMax = rect.xMax / width;
            float yMin = 1 - rect.yMax / height;
            float yMax = 1 - rect.yMin / height;
            return RectFromEdges(xMin, yMin, xMax, yMax);
        }
        return rect;
    }

    private static Rect RectFromEdges(float xMin, float yMin, float xMax, float yMax)
    {
        return new Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    }

    public static Rect UVRectToPixels(Rect rect, int width, int height, bool round)
    {
        float xMin = rect.xMin * width;
        float xMax = rect.xMax * width;
        float yMin = (1 - rect.yMax) * height;
        float yMax = (1 - rect.yMin) * height;
        if (round)
        {
            xMin = Mathf.RoundToInt(xMin);
            xMax = Mathf.RoundToInt(xMax);
            yMin = Mathf.RoundToInt(yMin);
            yMax = Mathf.RoundToInt(yMax);
        }
        return RectFromEdges(xMin, yMin, xMax, yMax);
    }

    public static Rect RoundRectEdges(Rect rect)
    {
        float xMin = Mathf.RoundToInt(rect.xMin);
        float yMin = Mathf.RoundToInt(rect.yMin);
        float xMax = Mathf.RoundToInt(rect.xMax);
        float yMax = Mathf.RoundToInt(rect.yMax);
        return RectFromEdges(xMin, yMin, xMax, yMax);
    }

    public static Rect SnapUVRectToPixels(Rect rect, int width, int height)
    {
        return PixelRectToUV(RoundRectEdges(UVRectToPixels(rect, width, height, true)), width, height);
    }

    // The smallest move that brings the rectangle inside the area; an area smaller than the rectangle is
    // first widened on both sides by the difference.
    public static Vector2 OffsetToFitRect(Vector2 minRect, Vector2 maxRect, Vector2 minArea, Vector2 maxArea)
    {
        Vector2 offset = Vector2.zero;
        float x = FitAxis(minRect.x, maxRect.x, minArea.x, maxArea.x);
        float y = FitAxis(minRect.y, maxRect.y, minArea.y, maxArea.y);
        offset.x = x;
        offset.y = y;
        return offset;
    }

    private static float FitAxis(float minRect, float maxRect, float minArea, float maxArea)
    {
        float content = maxRect - minRect;
        float area = maxArea - minArea;
        if (area < content)
        {
            float d = content - area;
            minArea -= d;
            maxArea += d;
        }
        float offset = 0;
        if (minRect < minArea)
            offset += minArea - minRect;
        if (maxRect > maxArea)
            offset -= maxRect - maxArea;
        return offset;
    }

    private static void Fold(Vector3 point, ref Vector3 min, ref Vector3 max)
    {
        if (point.x > max.x)
            max.x = point.x;
        if (point.y > max.y)
            max.y = point.y;
        if (point.z > max.z)
            max.z = point.z;
        if (point.x < min.x)
            min.x = point.x;
        if (point.y < min.y)
            min.y = point.y;
        if (point.z < min.z)
            min.z = point.z;
    }

    private static Bounds BoundsOf(Vector3 min, Vector3 max)
    {
        Bounds bounds = new Bounds(min, Vector3.zero);
        bounds.Encapsulate(max);
        return bounds;
    }

    // The world box of the enabled widgets at and below the transform.
    public static Bounds CalculateWorldBounds(Transform transform)
    {
        if (transform == null)
            return new Bounds(Vector3.zero, Vector3.zero);
        UIWidget[] widgets = transform.GetComponentsInChildren<UIWidget>();
        if (widgets.Length == 0)
            return new Bounds(transform.position, Vector3.zero);
        Vector3 min = new Vector3(EmptyBound, EmptyBound, EmptyBound);
        Vector3 max = new Vector3(-EmptyBound, -EmptyBound, -EmptyBound);
        for (int i = 0; i < widgets.Length; ++i)
        {
            UIWidget widget = widgets[i];
            if (!widget.enabled)
                continue;
            Vector3[] corners = widget.worldCornerPoints;
            for (int j = 0; j < 4; ++j)
                Fold(corners[j], ref min, ref max);
        }
        return BoundsOf(min, max);
    }

    public static Bounds CalculateRelativeBounds(Transform transform)
    {
        return CalculateRelativeBounds2(transform, transform, false);
    }

    public static Bounds CalculateRelativeBounds(Transform transform, bool considerInactive)
    {
        return CalculateRelativeBounds2(transform, transform, considerInactive);
    }

    public static Bounds CalculateRelativeBounds2(Transform relativeTo, Transform content)
    {
        return CalculateRelativeBounds2(relativeTo, content, false);
    }

    // The box, in relativeTo's space, of the widgets under content: a disabled panel hides its branch and a
    // clipping panel counts as its clip rectangle.
    public static Bounds CalculateRelativeBounds2(Transform relativeTo, Transform content, bool considerInactive)
    {
        if (content != null && relativeTo != null)
        {
            bool found = false;
            Matrix4x4 toLocal = relativeTo.worldToLocalMatrix;
            Vector3 min = new Vector3(EmptyBound, EmptyBound, EmptyBound);
            Vector3 max = new Vector3(-EmptyBound, -EmptyBound, -EmptyBound);
            AccumulateBounds(content, considerInactive, true, ref toLocal, ref min, ref max, ref found);
            if (found)
                return BoundsOf(min, max);
        }
        return new Bounds(Vector3.zero, Vector3.zero);
    }

    public static void AccumulateBounds(Transform t, bool considerInactive, bool root, ref Matrix4x4 toLocal,
        ref Vector3 min, ref Vector3 max, ref bool found)
    {
        if (t == null)
            return;
        if (!considerInactive && !UITools.IsActive(t.gameObject))
            return;
        UIPanel panel = root ? null : t.GetComponent<UIPanel>();
        if (panel != null && !panel.enabled)
            return;
        if (panel != null && panel.clipping != UIPanel.PanelClipping.None)
        {
            Vector3[] corners = panel.worldCornerPoints;
            for (int j = 0; j < 4; ++j)
                Fold(toLocal.MultiplyPointAffine(corners[j]), ref min, ref max);
            found = true;
            return;
        }
        UIWidget widget = t.GetComponent<UIWidget>();
        if (widget != null && widget.enabled)
        {
            Vector3[] corners = widget.worldCornerPoints;
            for (int j = 0; j < 4; ++j)
                Fold(toLocal.MultiplyPointAffine(corners[j]), ref min, ref max);
            found = true;
        }
        for (int i = 0, count = t.childCount; i < count; ++i)
            AccumulateBounds(t.GetChild(i), considerInactive, false, ref toLocal, ref min, ref max, ref found);
    }

    // Slows the velocity as a spring of that strength does over deltaTime (at most a second) and answers
    // the distance to move this frame.
    public static Vector3 DampVelocity(ref Vector3 velocity, float strength, float deltaTime)
    {
        if (deltaTime > 1)
            deltaTime = 1;
        float f = 1 - strength * 0.001f;
        int ms = Mathf.RoundToInt(deltaTime * 1000);
        float total = Mathf.Pow(f, ms);
        Vector3 moved = velocity * ((total - 1) / Mathf.Log(f));
        velocity = velocity * total;
        return moved * 0.06f;
    }

    public static Vector2 DampVelocity(ref Vector2 velocity, float strength, float deltaTime)
    {
        if (deltaTime > 1)
            deltaTime = 1;
        float f = 1 - strength * 0.001f;
        int ms = Mathf.RoundToInt(deltaTime * 1000);
        float total = Mathf.Pow(f, ms);
        Vector2 moved = velocity * ((total - 1) / Mathf.Log(f));
        velocity = velocity * total;
        return moved * 0.06f;
    }

    // How far towards its target a spring of that strength moves in deltaTime (at most a second), one
    // step per millisecond.
    public static float SpringFactor(float strength, float deltaTime)
    {
        if (deltaTime > 1)
            deltaTime = 1;
        int ms = Mathf.RoundToInt(deltaTime * 1000);
        float step = 0.001f * strength;
        float value = 0;
        for (int i = 0; i < ms; ++i)
            value = Mathf.Lerp(value, 1, step);
        return value;
    }

    public static float SpringStep(float from, float to, float strength, float deltaTime)
    {
        if (deltaTime > 1)
            deltaTime = 1;
        int ms = Mathf.RoundToInt(deltaTime * 1000);
        float step = 0.001f * strength;
        for (int i = 0; i < ms; ++i)
            from = Mathf.Lerp(from, to, step);
        return from;
    }

    public static Vector2 SpringStep(Vector2 from, Vector2 to, float strength, float deltaTime)
    {
        return Vector2.Lerp(from, to, SpringFactor(strength, deltaTime));
    }

    public static Vector3 SpringStep(Vector3 from, Vector3 to, float strength, float deltaTime)
    {
        return Vector3.Lerp(from, to, SpringFactor(strength, deltaTime));
    }

    public static Quaternion SpringStep(Quaternion from, Quaternion to, float strength, float deltaTime)
    {
        return Quaternion.Slerp(from, to, SpringFactor(strength, deltaTime));
    }

    public static float DistanceToSegment(Vector2 point, Vector2 a, Vector2 b)
    {
        Vector2 along = b - a;
        float l2 = along.magnitudeSquared;
        if (l2 == 0)
            return (point - a).magnitude;
        float t = Vector2.Dot(point - a, along) / l2;
        if (t < 0)
            return (point - a).magnitude;
        if (t > 1)
            return (point - b).magnitude;
        return (point - (a + along * t)).magnitude;
    }

    // 0 inside the quad (even-odd), else the distance to its nearest edge.
    public static float DistanceToQuad(Vector2[] corners, Vector2 point)
    {
        bool inside = false;
        for (int i = 0, j = 3; i < 4; j = i++)
        {
            Vector2 ci = corners[i];
            Vector2 cj = corners[j];
            if ((ci.y > point.y) != (cj.y > point.y) &&
                point.x < (cj.x - ci.x) * (point.y - ci.y) / (cj.y - ci.y) + ci.x)
                inside = !inside;
        }
        if (inside)
            return 0;
        float nearest = -1;
        for (int i = 0; i < 4; ++i)
        {
            float distance = DistanceToSegment(point, corners[i], corners[(i + 1) % 4]);
            if (nearest < 0 || distance < nearest)
                nearest = distance;
        }
        return nearest;
    }

    public static float DistanceToQuad(Vector3[] worldCorners, Vector2 point, Camera camera)
    {
        Vector2[] screen = new Vector2[4];
        for (int i = 0; i < 4; ++i)
        {
            Vector3 p = camera.WorldToScreenPoint(worldCorners[i]);
            screen[i] = new Vector2(p.x, p.y);
        }
        return DistanceToQuad(screen, point);
    }

    public static Vector2 PivotToOffset(UIPivot pivot)
    {
        Vector2 offset = Vector2.zero;
        if (pivot == UIPivot.Top || pivot == UIPivot.Center || pivot == UIPivot.Bottom)
            offset.x = 0.5f;
        else if (pivot == UIPivot.TopRight || pivot == UIPivot.Right || pivot == UIPivot.BottomRight)
            offset.x = 1;
        if (pivot == UIPivot.TopLeft || pivot == UIPivot.Top || pivot == UIPivot.TopRight)
            offset.y = 1;
        else if (pivot == UIPivot.Left || pivot == UIPivot.Center || pivot == UIPivot.Right)
            offset.y = 0.5f;
        return offset;
    }

    public static UIPivot OffsetToPivot(Vector2 offset)
    {
        if (offset.x == 0)
            return offset.y == 0 ? UIPivot.BottomLeft : offset.y == 1 ? UIPivot.TopLeft : UIPivot.Left;
        if (offset.x == 1)
            return offset.y == 0 ? UIPivot.BottomRight : offset.y == 1 ? UIPivot.TopRight : UIPivot.Right;
        return offset.y == 0 ? UIPivot.Bottom : offset.y == 1 ? UIPivot.Top : UIPivot.Center;
    }

    // Moves by whole pixels (half up), the anchored edges' offsets with it.
    public static void MoveElement(UIElement element, float x, float y)
    {
        int ix = Mathf.FloorToInt(x + 0.5f);
        int iy = Mathf.FloorToInt(y + 0.5f);
        Transform t = element.GetCachedTransform();
        t.localPosition = t.localPosition + new Vector3(ix, iy, 0);
        bool anchored = false;
        if (element.anchorLeft.targetTransform != null)
        {
            anchored = true;
            element.anchorLeft.pixelOffset += ix;
        }
        if (element.anchorRight.targetTransform != null)
        {
            anchored = true;
            element.anchorRight.pixelOffset += ix;
        }
        if (element.anchorBottom.targetTransform != null)
        {
            anchored = true;
            element.anchorBottom.pixelOffset += iy;
        }
        if (element.anchorTop.targetTransform != null)
        {
            anchored = true;
            element.anchorTop.pixelOffset += iy;
        }
        if (anchored)
            element.ApplyAnchorsNow();
    }

    public static void ResizeByHandle(UIWidget widget, UIPivot pivot, float x, float y)
    {
        ResizeByHandle(widget, pivot, x, y, 2, 2, LargestSize, LargestSize);
    }

    // The edges on the handle's side follow a drag of (x, y) in the parent's space; the centre handle takes
    // (x, y) as the new size and grows both sides evenly.
    public static void ResizeByHandle(UIWidget widget, UIPivot pivot, float x, float y, int minWidth, int minHeight,
        int maxWidth, int maxHeight)
    {
        if (pivot == UIPivot.Center)
        {
            int dx = Mathf.RoundToInt(x - widget.width);
            int dy = Mathf.RoundToInt(y - widget.height);
            dx -= dx & 1;
            dy -= dy & 1;
            if ((dx | dy) != 0)
                AdjustEdges(widget, -(dx >> 1), -(dy >> 1), dx >> 1, dy >> 1, minWidth, minHeight);
            return;
        }
        Vector3 offset = Quaternion.Inverse(widget.GetCachedTransform().localRotation) * new Vector3(x, y, 0);
        float left = 0, bottom = 0, right = 0, top = 0;
        switch (pivot)
        {
            case UIPivot.TopLeft: left = offset.x; top = offset.y; break;
            case UIPivot.Top: top = offset.y; break;
            case UIPivot.TopRight: right = offset.x; top = offset.y; break;
            case UIPivot.Left: left = offset.x; break;
            case UIPivot.Right: right = offset.x; break;
            case UIPivot.BottomLeft: left = offset.x; bottom = offset.y; break;
            case UIPivot.Bottom: bottom = offset.y; break;
            case UIPivot.BottomRight: right = offset.x; bottom = offset.y; break;
        }
        AdjustEdges(widget, left, bottom, right, top, minWidth, minHeight, maxWidth, maxHeight);
    }

    public static void AdjustEdges(UIWidget widget, float left, float bottom, float right, float top)
    {
        AdjustEdges(widget, left, bottom, right, top, 2, 2, LargestSize, LargestSize);
    }

    public static void AdjustEdges(UIWidget widget, float left, float bottom, float right, float top, int minWidth,
        int minHeight)
    {
        AdjustEdges(widget, left, bottom, right, top, minWidth, minHeight, LargestSize, LargestSize);
    }

    // Moves the four edges by whole pixels, keeping the size within the limits (and even on a centred axis)
    // and the pivot where the moved edges put it; an anchored widget's anchors are re-based on the result.
    public static void AdjustEdges(UIWidget widget, float left, float bottom, float right, float top, int minWidth,
        int minHeight, int maxWidth, int maxHeight)
    {
        Vector2 pivot = widget.pivotOffset;
        Transform t = widget.GetCachedTransform();
        Quaternion rotation = t.localRotation;

        int l = Mathf.FloorToInt(left + 0.5f);
        int b = Mathf.FloorToInt(bottom + 0.5f);
        int r = Mathf.FloorToInt(right + 0.5f);
        int tp = Mathf.FloorToInt(top + 0.5f);
        if (pivot.x == 0.5f && (l == 0 || r == 0))
        {
            l = l >> 1 << 1;
            r = r >> 1 << 1;
        }
        if (pivot.y == 0.5f && (b == 0 || tp == 0))
        {
            b = b >> 1 << 1;
            tp = tp >> 1 << 1;
        }

        Vector3 topLeft = rotation * new Vector3(l, tp, 0);
        Vector3 topRight = rotation * new Vector3(r, tp, 0);
        Vector3 bottomLeft = rotation * new Vector3(l, b, 0);
        Vector3 bottomRight = rotation * new Vector3(r, b, 0);
        Vector3 leftEdge = rotation * new Vector3(l, 0, 0);
        Vector3 rightEdge = rotation * new Vector3(r, 0, 0);
        Vector3 topEdge = rotation * new Vector3(0, tp, 0);
        Vector3 bottomEdge = rotation * new Vector3(0, b, 0);

        Vector3 offset = Vector3.zero;
        if (pivot.x == 0 && pivot.y == 1)
            offset = topLeft;
        else if (pivot.x == 1 && pivot.y == 0)
            offset = bottomRight;
        else if (pivot.x == 0 && pivot.y == 0)
            offset = bottomLeft;
        else if (pivot.x == 1 && pivot.y == 1)
            offset = topRight;
        else if (pivot.x == 0 && pivot.y == 0.5f)
            offset = leftEdge + (topEdge + bottomEdge) * 0.5f;
        else if (pivot.x == 1 && pivot.y == 0.5f)
            offset = rightEdge + (topEdge + bottomEdge) * 0.5f;
        else if (pivot.x == 0.5f && pivot.y == 1)
            offset = topEdge + (leftEdge + rightEdge) * 0.5f;
        else if (pivot.x == 0.5f && pivot.y == 0)
            offset = bottomEdge + (leftEdge + rightEdge) * 0.5f;
        else if (pivot.x == 0.5f && pivot.y == 0.5f)
            offset = (leftEdge + rightEdge + topEdge + bottomEdge) * 0.5f;

        minWidth = Mathf.Max(minWidth, widget.minWidth);
        minHeight = Mathf.Max(minHeight, widget.minHeight);

        Vector3 adjustment = Vector3.zero;
        int unclampedWidth = widget.width + r - l;
        int newWidth = unclampedWidth < minWidth ? minWidth : unclampedWidth > maxWidth ? maxWidth : unclampedWidth;
        if (newWidth != unclampedWidth)
        {
            float d = newWidth - unclampedWidth;
            if (l != 0)
                adjustment.x -= Mathf.Lerp(d, 0, pivot.x);
            else
                adjustment.x += Mathf.Lerp(0, d, pivot.x);
        }
        int unclampedHeight = widget.height + tp - b;
        int newHeight = unclampedHeight < minHeight ? minHeight : unclampedHeight > maxHeight ? maxHeight :
            unclampedHeight;
        if (newHeight != unclampedHeight)
        {
            float d = newHeight - unclampedHeight;
            if (b != 0)
                adjustment.y -= Mathf.Lerp(d, 0, pivot.y);
            else
                adjustment.y += Mathf.Lerp(0, d, pivot.y);
        }
        if (pivot.x == 0.5f)
            newWidth = newWidth >> 1 << 1;
        if (pivot.y == 0.5f)
            newHeight = newHeight >> 1 << 1;

        Vector3 position = t.localPosition + offset + rotation * adjustment;
        t.localPosition = position;
        widget.SetSize(newWidth, newHeight);

        if (widget.hasAnyAnchor)
        {
            Transform parent = t.parent;
            float x = position.x - pivot.x * newWidth;
            float y = position.y - pivot.y * newHeight;
            if (widget.anchorLeft.targetTransform != null)
                widget.anchorLeft.CaptureHorizontal(parent, x);
            if (widget.anchorRight.targetTransform != null)
                widget.anchorRight.CaptureHorizontal(parent, x + newWidth);
            if (widget.anchorBottom.targetTransform != null)
                widget.anchorBottom.CaptureVertical(parent, y);
            if (widget.anchorTop.targetTransform != null)
                widget.anchorTop.CaptureVertical(parent, y + newHeight);
        }
    }

    // A UI height in pixels as it would be at 96 dots per inch, made even.
    public static int ScaleForDpi(float height)
    {
        float dpi = Screen.dpi;
        if (dpi == 0)
        {
            int platform = Application.platform;
            dpi = platform == 8 || platform == 11 ? 160 : 96;
        }
        int h = Mathf.RoundToInt(height * (96 / dpi));
        if ((h & 1) == 1)
            ++h;
        return h;
    }

    private static Camera CameraDrawing(Transform relativeTo)
    {
        int layer = relativeTo.gameObject.layer;
        Camera camera = UITools.CameraForLayer(layer);
        if (camera == null)
            Debug.LogWarning(NoCameraForLayer + layer);
        return camera;
    }

    // A screen position in relativeTo's space, through the camera drawing its layer; unchanged (z 0) when
    // no camera does.
    public static Vector3 ScreenToLocal(Vector2 position, Transform relativeTo)
    {
        Camera camera = CameraDrawing(relativeTo);
        if (camera == null)
            return new Vector3(position.x, position.y, 0);
        Vector3 world = camera.ScreenToWorldPoint(new Vector3(position.x, position.y, 0));
        return relativeTo.InverseTransformPoint(world);
    }

    // The same in the space of relativeTo's parent (relativeTo's own without a parent).
    public static Vector3 ScreenToParentLocal(Vector2 position, Transform relativeTo)
    {
        Camera camera = CameraDrawing(relativeTo);
        if (camera == null)
            return new Vector3(position.x, position.y, 0);
        Vector3 world = camera.ScreenToWorldPoint(new Vector3(position.x, position.y, 0));
        Transform parent = relativeTo.parent;
        return parent != null ? parent.InverseTransformPoint(world) : relativeTo.InverseTransformPoint(world);
    }

    // Where a world point seen by the world camera appears under the UI camera, in relativeTo's parent
    // space (world space without one).
    public static Vector3 WorldToUILocal(Vector3 worldPosition, Camera worldCamera, Camera uiCamera, Transform relativeTo)
    {
        Vector3 point = uiCamera.ViewportToWorldPoint(worldCamera.WorldToViewportPoint(worldPosition));
        if (relativeTo != null)
        {
            Transform parent = relativeTo.parent;
            if (parent != null)
                point = parent.InverseTransformPoint(point);
        }
        return point;
    }

    public static void PlaceOverWorldPoint(Transform transform, Vector3 worldPosition, Camera worldCamera,
        Camera uiCamera)
    {
        Vector3 point = uiCamera.ViewportToWorldPoint(worldCamera.WorldToViewportPoint(worldPosition));
        Transform parent = transform.parent;
        transform.localPosition = parent != null ? parent.InverseTransformPoint(point) : point;
    }

    public static void PlaceOverWorldPoint(Transform transform, Vector3 worldPosition, Camera worldCamera)
    {
        Camera uiCamera = UITools.CameraForLayer(transform.gameObject.layer);
        if (uiCamera != null)
            PlaceOverWorldPoint(transform, worldPosition, worldCamera, uiCamera);
    }

    public static void PlaceOverWorldPoint(Transform transform, Transform target)
    {
        Camera worldCamera = UITools.CameraForLayer(target.gameObject.layer);
        Camera uiCamera = UITools.CameraForLayer(transform.gameObject.layer);
        if (worldCamera != null && uiCamera != null)
            PlaceOverWorldPoint(transform, target.position, worldCamera, uiCamera);
    }
}
