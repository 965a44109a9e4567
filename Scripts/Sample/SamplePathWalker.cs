using System.Globalization;
using NerraEngine;

// Logs where the path's walker stands at two frames of the player's count.
public class SamplePathWalker : MonoBehaviour
{
    static readonly int[] LoggedFrames = { 30, 60 };

    WaypointFollower follower;
    int frame;

    void Start()
    {
        follower = GetComponent<WaypointFollower>();
        if (follower == null || follower.target == null)
            Debug.LogError("SamplePathWalker: no waypoint follower with a target on " + name);
    }

    void Update()
    {
        ++frame;
        if (follower == null || follower.target == null || System.Array.IndexOf(LoggedFrames, frame) < 0)
            return;
        Vector3 at = follower.target.position;
        Debug.Log(string.Format(CultureInfo.InvariantCulture, "SamplePathWalker: frame {0} at {1:F4} {2:F4} {3:F4}",
            frame, at.x, at.y, at.z));
    }
}
