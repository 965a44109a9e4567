using System;
using NerraEngine;
using Wrenloft.Effects.Trails;

// One finger's touch for the ball game: where it began and where it is, and whether the move is a swipe
// (7 mm on screens above 300 dpi, 5 mm otherwise).
public class TouchSwipe
{
    // Marks dpi as not read yet.
    public const float UnreadDpi = -2147483648.0f;
    // Taken when the screen does not know its dots per inch.
    public const float FallbackDpi = 108.0f;
    public const float DenseScreenDpi = 300.0f;
    public const float DenseScreenSwipeInches = 0.27559054f;
    public const float SwipeInches = 0.19685039f;

    public SplineTrail trail;
    public Vector2 startPosition;
    public Vector2 currentPosition;
    // Game time of the touch's first and latest frame.
    public float startTime;
    public float lastTime;
    // Ended before it travelled far enough to be a swipe.
    public bool isTap;
    public float dpi;

    public TouchSwipe()
    {
        dpi = UnreadDpi;
    }

    // The screen's dots per inch, read once.
    public float GetDpi()
    {
        if (dpi == UnreadDpi)
        {
            dpi = Screen.dpi;
            if (dpi == 0.0f)
                dpi = FallbackDpi;
        }
        return dpi;
    }

    public Vector2 GetDelta()
    {
        return new Vector2(currentPosition.x - startPosition.x, currentPosition.y - startPosition.y);
    }

    public float GetDistanceInches()
    {
        Vector2 delta = GetDelta();
        return (float)Math.Sqrt(delta.x * delta.x + delta.y * delta.y) / GetDpi();
    }

    // A NaN distance fails both comparisons: no swipe.
    public bool IsSwipe()
    {
        float distance = GetDistanceInches();
        if (GetDpi() > DenseScreenDpi)
            return distance >= DenseScreenSwipeInches;
        return distance >= SwipeInches;
    }
}
