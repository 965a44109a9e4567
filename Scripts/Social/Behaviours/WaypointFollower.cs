using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;

// Walks a target endlessly round the closed path of this object's children, taken in name order, at a
// constant speed, easing it towards the ideal pose on the path. Walk, smoothing and the target's animation
// all follow the game speed.
public partial class WaypointFollower : MonoBehaviour
{
    const float PositionSmoothingScale = 0.005f;
    const float RotationSmoothingScale = 0.041f;
    const float GizmoForwardLength = 1.5f;

    static Comparison<Transform> nameOrder;

    public Transform target;
    public new Animation animation;
    public List<Transform> waypoints = new List<Transform>();
    public float speed = 1.0f;
    public float positionLag;
    public float rotationLag;
    public Quaternion desiredRotation;
    public Vector3 desiredPosition;
    public float positionSmoothing;
    public float rotationSmoothing;

    Action<float> speedHandler;
    bool subscribed;
    bool following;
    // A walk whose number is no longer this one ends at its next step.
    int walk;

    static Comparison<Transform> NameOrder
    {
        get
        {
            if (nameOrder == null)
            {
                StringComparer comparer = StringComparer.CurrentCulture;
                nameOrder = (a, b) => comparer.Compare(a.name, b.name);
            }
            return nameOrder;
        }
    }

    void Awake()
    {
        BuildWaypoints();
        if (target == null)
        {
            Destroy(this);
            return;
        }
        animation = target.GetComponent<Animation>();
    }

    // Follows exactly while the behaviour is active, so the speed subscription never outlives it.
    void OnEnable()
    {
        StartFollowing();
    }

    void OnDisable()
    {
        StopFollowing();
    }

    public void BuildWaypoints()
    {
        waypoints.Clear();
        Transform own = transform;
        int count = own.childCount;
        for (int i = 0; i < count; ++i)
            waypoints.Add(own.GetChild(i));
        waypoints.Sort(NameOrder);
        positionSmoothing = Mathf.ClampUnit(PositionSmoothingScale / positionLag);
        rotationSmoothing = Mathf.ClampUnit(RotationSmoothingScale / rotationLag);
        if (target != null)
            target.position = own.position;
    }

    public void StartFollowing()
    {
        if (target == null || waypoints.Count == 0 || following)
            return;
        if (animation != null)
        {
            animation.wrapMode = WrapMode.Loop;
            animation.Play();
            if (speedHandler == null)
                speedHandler = OnSpeedChanged;
            GameSpeedManager.AddSpeedChangedAndNotify(speedHandler);
            subscribed = true;
        }
        following = true;
        StartCoroutine(FollowLoop(++walk));
    }

    public void StopFollowing()
    {
        if (subscribed)
        {
            GameSpeedManager.RemoveSpeedChanged(speedHandler);
            subscribed = false;
        }
        following = false;
        ++walk;
    }

    void OnSpeedChanged(float value)
    {
        if (animation == null || animation.clip == null)
            return;
        AnimationState state = animation[animation.clip.name];
        if (state != null)
            state.speed = value;
    }

    // One frame of the walk: the ideal pose at t on the segment, then the target eased towards it.
    // Returns the new t.
    float Step(Transform from, Transform to, float t, float duration)
    {
        desiredPosition = Vector3.Lerp(from.position, to.position, t);
        desiredRotation = Quaternion.Lerp(from.rotation, to.rotation, t);
        float gameSpeed = GameSpeedManager.Speed;
        // The game's delta time carries its speed already.
        t += GameSpeedManager.DeltaTime / duration;
        target.position = Vector3.Lerp(target.position, desiredPosition, positionSmoothing * gameSpeed);
        target.rotation = Quaternion.Lerp(target.rotation, desiredRotation, rotationSmoothing * gameSpeed);
        return t;
    }

    // Editors only: the player draws no gizmos.
    void OnDrawGizmos()
    {
        if (!Application.isPlaying)
            BuildWaypoints();
        int count = waypoints.Count;
        for (int i = 0; i < count; ++i)
        {
            Transform point = waypoints[i];
            Gizmos.DrawLine(point.position, point.position + point.forward * GizmoForwardLength);
            Gizmos.color = Color.blue;
            Gizmos.DrawLine(point.position, waypoints[(i + 1) % count].position);
            Gizmos.color = Color.white;
        }
    }
}
