using NerraEngine;

// A touchable menu item that flies in: its collider is on only while it runs, and a run plays the appear
// sound. Items started forward in one frame play it once between them; every backward start plays it.
public class FlyInTweener : MoveTweener
{
    public const float RunSeconds = 0.15f;

    // The frame of the last forward appear sound, shared by every item.
    static int lastSoundFrame;

    public Collider itemCollider;

    public Collider ItemCollider
    {
        get { return itemCollider; }
    }

    // The run lasts RunSeconds whatever the scene set.
    protected override void OnInitialise()
    {
        if (itemCollider != null)
            itemCollider.enabled = false;
        duration = RunSeconds;
        base.OnInitialise();
    }

    protected override void OnStateChanged(InternalState newState)
    {
        base.OnStateChanged(newState);
        if (SoundSettings.EffectsVolume > 0.0f && newState == InternalState.PlayingForward)
        {
            if (lastSoundFrame != Time.frameCount)
            {
                lastSoundFrame = Time.frameCount;
                MenuItemSounds.PlayAppear();
            }
        }
        else if (newState == InternalState.PlayingBackward)
        {
            MenuItemSounds.PlayAppear();
        }
        if (itemCollider != null)
            itemCollider.enabled = newState == InternalState.PlayingForward || newState == InternalState.PlayingBackward;
    }
}
