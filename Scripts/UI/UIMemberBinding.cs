using NerraEngine;

// Keeps two members of components in step: copies the source member's value to the target member (or
// back, or both ways) once at start or on every update, late update or fixed update.
public class UIMemberBinding : MonoBehaviour
{
    public enum Direction
    {
        SourceToTarget = 0,
        TargetToSource = 1,
        BothWays = 2,
    }

    public enum UpdateMoment
    {
        StartOnly = 0,
        EveryUpdate = 1,
        EveryLateUpdate = 2,
        EveryFixedUpdate = 3,
    }

    public UIMemberReference source;
    public UIMemberReference target;
    // The value copied last in either direction of a both-ways binding.
    public object lastSeenValue;
    public Direction direction = Direction.SourceToTarget;
    public UpdateMoment updateMoment = UpdateMoment.EveryUpdate;

    public void Start()
    {
        SyncValues();
        if (updateMoment == UpdateMoment.StartOnly)
            enabled = false;
    }

    public void Update()
    {
        if (updateMoment == UpdateMoment.EveryUpdate)
            SyncValues();
    }

    public void LateUpdate()
    {
        if (updateMoment == UpdateMoment.EveryLateUpdate)
            SyncValues();
    }

    public void FixedUpdate()
    {
        if (updateMoment == UpdateMoment.EveryFixedUpdate)
            SyncValues();
    }

    public void SyncValues()
    {
        if (source == null || target == null || !source.isUsable || !target.isUsable)
            return;
        if (direction == Direction.SourceToTarget)
        {
            target.SetValue(source.GetValue());
            return;
        }
        if (direction == Direction.TargetToSource)
        {
            source.SetValue(target.GetValue());
            return;
        }
        if (source.GetMemberType() != target.GetMemberType())
            return;
        object value = source.GetValue();
        if (lastSeenValue == null || !lastSeenValue.Equals(value))
        {
            lastSeenValue = value;
            target.SetValue(value);
            return;
        }
        value = target.GetValue();
        if (!lastSeenValue.Equals(value))
        {
            lastSeenValue = value;
            source.SetValue(value);
        }
    }

    public void ClearReferenceCaches()
    {
        if (source != null)
            source.ForgetLookup();
        if (target != null)
            target.ForgetLookup();
    }
}
