using NerraEngine;

namespace Nerra.Bench
{
    // The ball game's hit test of one frame: 30 balls, 5 touches with previous positions (ten path points
    // each), no ball hit; against the same distance tests over one preallocated point array.
    public static class MinigameBallProbe
    {
        const int Balls = 30;
        const int Touches = 5;
        static MinigameBall[] s_Balls;
        static BallMinigameUI s_Screen;
        static readonly Vector2[] s_Points = new Vector2[10];

        public static bool Build()
        {
            if (s_Balls != null)
                return true;
            s_Screen = new GameObject("bench ball screen").AddComponent<BallMinigameUI>();
            BallMinigameUI.Instance = s_Screen;
            s_Screen.touches = new TouchSwipe[Touches];
            s_Screen.previousTouchPositions = new Vector2[Touches];
            for (int t = 0; t < Touches; ++t)
            {
                s_Screen.touches[t] = new TouchSwipe();
                s_Screen.touches[t].currentPosition = new Vector2(100.0f + 150.0f * t, 50.0f);
                s_Screen.previousTouchPositions[t] = new Vector2(60.0f + 150.0f * t, 20.0f);
            }
            s_Balls = new MinigameBall[Balls];
            for (int i = 0; i < Balls; ++i)
            {
                MinigameBall ball = new GameObject("bench ball").AddComponent<MinigameBall>();
                // Out of every path's reach, so that each point is tested.
                ball.screenPosition = new Vector2(30.0f * i, 5000.0f);
                ball.hitRadius = 0.0365f;
                ball.transform.localScale = new Vector3(2.0f, 2.0f, 2.0f);
                s_Balls[i] = ball;
            }
            return true;
        }

        public static int HitTests(int frames)
        {
            int hits = 0;
            for (int f = 0; f < frames; ++f)
            {
                for (int i = 0; i < Balls; ++i)
                {
                    MinigameBall ball = s_Balls[i];
                    ball.HitTest();
                    if (ball.hit)
                        ++hits;
                }
            }
            return hits;
        }

        public static int PreallocatedTests(int frames)
        {
            int hits = 0;
            TouchSwipe[] touches = s_Screen.touches;
            Vector2[] previous = s_Screen.previousTouchPositions;
            for (int f = 0; f < frames; ++f)
            {
                for (int i = 0; i < Balls; ++i)
                {
                    MinigameBall ball = s_Balls[i];
                    float reach = Screen.height * ball.hitRadius * ball.transform.localScale.x;
                    for (int t = 0; t < touches.Length; ++t)
                    {
                        Vector2 current = touches[t].currentPosition;
                        for (int k = 1; k <= 10; ++k)
                            s_Points[k - 1] = Vector2.Lerp(current, previous[t], k / 10.0f);
                        for (int k = 0; k < 10; ++k)
                        {
                            if (Vector2.Distance(s_Points[k], ball.screenPosition) < reach)
                                ++hits;
                        }
                    }
                }
            }
            return hits;
        }

        // Bytes the collector's heap grew by over frames of the hit test (the path arrays).
        public static long HitTestAllocation(int frames)
        {
            long before = System.GC.GetTotalMemory(false);
            HitTests(frames);
            return System.GC.GetTotalMemory(false) - before;
        }
    }
}
