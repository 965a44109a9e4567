using System;
using NerraEngine;

// A two-position switch: a thumb at one of two ends, toggled by a tap or dragged along the axis. The ends come
// from where the thumb was placed: its position and the point on the axis at 0. Moves are immediate.
public class UISwitch : MonoBehaviour
{
    public enum ThumbPosition
    {
        First = 0,
        Second = 1,
    }

    public enum Direction
    {
        Horizontal = 0,
        Vertical = 1,
    }

    public GameObject thumb;

    [NonSerialized]
    public Transform thumbTransform;

    [NonSerialized]
    public Action<ThumbPosition> onChanged;

    public Direction direction = Direction.Horizontal;

    public ThumbPosition position = ThumbPosition.Second;

    [NonSerialized]
    public Vector3 firstPosition;
    [NonSerialized]
    public Vector3 secondPosition;
    [NonSerialized]
    public Vector2 threshold;
    [NonSerialized]
    public Vector3 dragPosition;
    [NonSerialized]
    public bool initialized;
    [NonSerialized]
    public bool dragging;

    void Start()
    {
        Setup();
    }

    public void Setup()
    {
        thumbTransform = thumb.transform;
        UIInputHooks.FindOrAdd(gameObject).onSignal2 = OnClicked;
        UIInputHooks thumbHooks = UIInputHooks.FindOrAdd(thumb);
        thumbHooks.onPressed = OnThumbPressed;
        thumbHooks.onDragDelta = OnThumbDragged;

        Vector3 p = thumbTransform.localPosition;
        if (direction == Direction.Horizontal)
        {
            Vector3 axis = new Vector3(0, p.y, p.z);
            firstPosition = p.x < 0 ? p : axis;
            secondPosition = p.x < 0 ? axis : p;
            threshold = new Vector2(p.x / 2, p.y);
        }
        else
        {
            Vector3 axis = new Vector3(p.x, 0, p.z);
            firstPosition = p.y < 0 ? axis : p;
            secondPosition = p.y < 0 ? p : axis;
            threshold = new Vector2(p.x, p.y / 2);
        }
        ApplyPosition();
        initialized = true;
        Disable();
    }

    public void SetPosition(ThumbPosition value)
    {
        position = value;
        if (initialized)
            ApplyPosition();
    }

    public void Toggle()
    {
        SetPosition(position == ThumbPosition.Second ? ThumbPosition.First : ThumbPosition.Second);
    }

    public void SetCallback(Action<ThumbPosition> callback)
    {
        onChanged = callback;
    }

    public void ApplyPosition()
    {
        thumbTransform.localPosition = position == ThumbPosition.First ? firstPosition : secondPosition;
    }

    public void OnClicked(GameObject clicked)
    {
        Toggle();
        GameUtils.InvokeIfSet(onChanged, position);
    }

    public void OnThumbPressed(GameObject pressedThumb, bool pressed)
    {
        if (pressed)
        {
            dragPosition = thumbTransform.localPosition;
        }
        else if (dragging)
        {
            dragging = false;
            Vector3 p = thumbTransform.localPosition;
            SetPosition(p.x < threshold.x || p.y > threshold.y ? ThumbPosition.First : ThumbPosition.Second);
            // The release after a drag reports twice.
            GameUtils.InvokeIfSet(onChanged, position);
            GameUtils.InvokeIfSet(onChanged, position);
        }
        else
        {
            Toggle();
            GameUtils.InvokeIfSet(onChanged, position);
        }
    }

    public void OnThumbDragged(GameObject draggedThumb, Vector2 delta)
    {
        dragging = true;
        dragPosition += direction == Direction.Horizontal ? new Vector3(delta.x, 0, 0) : new Vector3(0, delta.y, 0);
        if (dragPosition.x < firstPosition.x || dragPosition.y > firstPosition.y)
            thumbTransform.localPosition = firstPosition;
        else if (dragPosition.x > secondPosition.x || dragPosition.y < secondPosition.y)
            thumbTransform.localPosition = secondPosition;
        else
            thumbTransform.localPosition = dragPosition;
    }

    public void Disable()
    {
        enabled = false;
    }
}
