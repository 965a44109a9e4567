using System;
using System.Collections.Generic;
using NerraEngine;

// Plays an animation of a UI object forward or backward on real time, so a paused game does not stop it,
// and tells its callback list once it comes to rest. It drives a legacy animation by moving its clip times
// itself (the component is disabled so that it does not advance too), or an animator by updating it by
// hand. It can activate the object first and deactivate it when a play in a given direction ends.
public class UIAnimationPlayer : MonoBehaviour
{
    public enum Direction
    {
        Backward = -1,
        Flip = 0,
        Forward = 1,
    }

    public enum EnableCondition
    {
        KeepState = 0,
        ActivateFirst = 1,
        PlayRegardless = 2,
    }

    // Compared with the direction of the play that ended.
    public enum DisableCondition
    {
        DeactivateAfterBackward = -1,
        StayActive = 0,
        DeactivateAfterForward = 1,
    }

    // The player whose callback list is running.
    public static UIAnimationPlayer announcing;

    public List<UIEventCallback> onPlaybackEnd = new List<UIEventCallback>();

    // The older notification: a message sent to the target when a play ends.
    public GameObject messageTarget;
    public string messageName;

    [NonSerialized]
    private Animation legacyAnimation;

    [NonSerialized]
    private Animator animator;

    [NonSerialized]
    private string clipName = string.Empty;

    [NonSerialized]
    private int lastDirection;

    [NonSerialized]
    private int disableDirection;

    [NonSerialized]
    private bool notify;

    // The animator's normalised time in its current state on layer 0, clamped to [0, 1].
    private float playbackTime
    {
        get { return Mathf.Clamp(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0f, 1f); }
    }

    public bool isRunning
    {
        get
        {
            if (legacyAnimation != null)
            {
                foreach (AnimationState state in legacyAnimation)
                {
                    if (!legacyAnimation.IsPlaying(state.name))
                        continue;
                    if (lastDirection == (int)Direction.Forward)
                    {
                        if (state.time < state.length)
                            return true;
                    }
                    else if (lastDirection == (int)Direction.Backward)
                    {
                        if (state.time > 0)
                            return true;
                    }
                    else
                    {
                        return true;
                    }
                }
                return false;
            }
            if (animator != null)
            {
                float time = playbackTime;
                return lastDirection == (int)Direction.Backward ? time != 0 : time != 1;
            }
            return false;
        }
    }

    public void JumpToEnd()
    {
        JumpTo(lastDirection);
    }

    public void JumpToStart()
    {
        JumpTo(-lastDirection);
    }

    // Forward ends at the clips' lengths, Backward at 0.
    private void JumpTo(int end)
    {
        if (legacyAnimation != null)
        {
            foreach (AnimationState state in legacyAnimation)
            {
                if (end == (int)Direction.Forward)
                    state.time = state.length;
                else if (end == (int)Direction.Backward)
                    state.time = 0;
            }
        }
        else if (animator != null)
        {
            animator.Play(clipName, 0, end == (int)Direction.Forward ? 1 : 0);
        }
    }

    public void Play(string clip, Direction direction)
    {
        if (direction == Direction.Flip)
            direction = lastDirection == (int)Direction.Forward ? Direction.Backward : Direction.Forward;
        if (legacyAnimation != null)
        {
            enabled = true;
            legacyAnimation.enabled = false;
            bool all = string.IsNullOrEmpty(clip);
            if (all)
            {
                if (!legacyAnimation.isPlaying)
                    legacyAnimation.Play();
            }
            else if (!legacyAnimation.IsPlaying(clip))
            {
                legacyAnimation.Play(clip);
            }
            foreach (AnimationState state in legacyAnimation)
            {
                if (!all && state.name != clip)
                    continue;
                state.speed = Mathf.Abs(state.speed) * (int)direction;
                if (direction == Direction.Backward && state.time == 0)
                    state.time = state.length;
                else if (direction == Direction.Forward && state.time == state.length)
                    state.time = 0;
            }
            lastDirection = (int)direction;
            notify = true;
            legacyAnimation.Sample();
        }
        else if (animator != null)
        {
            if (enabled && isRunning && clipName == clip)
            {
                lastDirection = (int)direction;
                return;
            }
            enabled = true;
            notify = true;
            lastDirection = (int)direction;
            clipName = clip;
            animator.Play(clip, 0, direction == Direction.Forward ? 0 : 1);
        }
    }

    // False when the object stays inactive and the play is dropped.
    private static bool MakePlayable(GameObject go, EnableCondition enable)
    {
        if (enable == EnableCondition.PlayRegardless || go.activeInHierarchy)
            return true;
        if (enable == EnableCondition.KeepState)
            return false;
        UITools.SetActive(go, true);
        foreach (UIPanel panel in go.GetComponentsInChildren<UIPanel>())
            panel.Refresh();
        return true;
    }

    private static UIAnimationPlayer Prepare(Component target, DisableCondition disable)
    {
        UIAnimationPlayer player = UITools.GetOrAddComponent<UIAnimationPlayer>(target.gameObject);
        player.disableDirection = (int)disable;
        player.onPlaybackEnd.Clear();
        return player;
    }

    public static UIAnimationPlayer Play(Animation animation, Direction direction)
    {
        return Play(animation, null, direction, EnableCondition.KeepState, DisableCondition.StayActive);
    }

    public static UIAnimationPlayer Play(Animation animation, string clip, Direction direction)
    {
        return Play(animation, clip, direction, EnableCondition.KeepState, DisableCondition.StayActive);
    }

    public static UIAnimationPlayer Play(Animation animation, string clip, Direction direction,
        EnableCondition enable)
    {
        return Play(animation, clip, direction, enable, DisableCondition.StayActive);
    }

    public static UIAnimationPlayer Play(Animation animation, string clip, Direction direction,
        EnableCondition enable, DisableCondition disable)
    {
        if (animation == null || !MakePlayable(animation.gameObject, enable))
            return null;
        UIAnimationPlayer player = Prepare(animation, disable);
        player.legacyAnimation = animation;
        player.Play(clip, direction);
        animation.Sample();
        return player;
    }

    public static UIAnimationPlayer Play(Animator animator, string clip, Direction direction)
    {
        return Play(animator, clip, direction, EnableCondition.KeepState, DisableCondition.StayActive);
    }

    public static UIAnimationPlayer Play(Animator animator, string clip, Direction direction,
        EnableCondition enable)
    {
        return Play(animator, clip, direction, enable, DisableCondition.StayActive);
    }

    public static UIAnimationPlayer Play(Animator animator, string clip, Direction direction,
        EnableCondition enable, DisableCondition disable)
    {
        if (animator == null || !MakePlayable(animator.gameObject, enable))
            return null;
        UIAnimationPlayer player = Prepare(animator, disable);
        player.animator = animator;
        player.Play(clip, direction);
        animator.Update(0);
        return player;
    }

    public void Start()
    {
        if (UIEventCallback.AnyUsable(onPlaybackEnd))
        {
            messageTarget = null;
            messageName = null;
        }
    }

    public void Update()
    {
        float dt = UIRealTime.GetDeltaTime();
        if (dt == 0)
            return;
        if (animator != null)
        {
            animator.Update(lastDirection == (int)Direction.Backward ? -dt : dt);
            if (isRunning)
                return;
            animator.enabled = false;
            enabled = false;
        }
        else if (legacyAnimation != null)
        {
            bool playing = false;
            foreach (AnimationState state in legacyAnimation)
            {
                if (!legacyAnimation.IsPlaying(state.name))
                    continue;
                float step = state.speed * dt;
                float time = state.time + step;
                if ((step < 0 && time > 0) || (step > 0 && time < state.length))
                {
                    playing = true;
                    state.time = time;
                }
                else
                {
                    state.time = step < 0 ? 0 : (step > 0 ? state.length : Mathf.Clamp(time, 0, state.length));
                }
            }
            legacyAnimation.Sample();
            if (playing)
                return;
            enabled = false;
        }
        else
        {
            enabled = false;
            return;
        }

        if (!notify)
            return;
        notify = false;
        if (announcing == null)
        {
            announcing = this;
            try
            {
                UIEventCallback.Execute(onPlaybackEnd);
                if (messageTarget != null && !string.IsNullOrEmpty(messageName))
                    messageTarget.SendMessage(messageName, SendMessageOptions.DontRequireReceiver);
            }
            finally
            {
                announcing = null;
            }
        }
        if (disableDirection != 0 && disableDirection == lastDirection)
            UITools.SetActive(gameObject, false);
    }
}
