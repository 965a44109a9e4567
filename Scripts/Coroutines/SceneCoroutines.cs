using System.Collections;
using NerraEngine;

public partial class WaypointFollower
{
    // Round the path until the walk is stopped. A one-waypoint path stands still; a segment of zero length
    // is skipped; a destroyed waypoint ends the walk.
    IEnumerator FollowLoop(int number)
    {
        int count = waypoints.Count;
        if (count < 2)
            yield break;
        int from = 0;
        int to = 1;
        while (number == walk)
        {
            Transform start = waypoints[from];
            Transform end = waypoints[to];
            if (start == null || end == null)
                yield break;
            float duration = Vector3.Distance(start.position, end.position) / speed;
            if (duration > 0.0f)
            {
                float t = 0.0f;
                do
                {
                    t = Step(start, end, t, duration);
                    yield return null;
                }
                while (t < 1.0f && number == walk);
            }
            from = to % count;
            to = (to + 1) % count;
            yield return null;
        }
    }
}
