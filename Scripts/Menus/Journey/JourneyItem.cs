using System;
using NerraEngine;

// A figure standing on a journey road piece: placed over the piece's 2D anchor, animated with random clips of
// three sets (each with its own random sounds) and able to fly to another piece.
public class JourneyItem : MonoBehaviour
{
    public const float CrossFadeSeconds = 0.2f;
    public static readonly Vector3 FacingTurn = new Vector3(5, 30, 0);

    public Transform cachedTransform;
    public Animation itemAnimation;
    public AnimationClip[] idleClips;
    public AnimationClip[] alternateClips;
    public AnimationClip[] claimClips;
    public AudioClip[] idleSounds;
    public AudioClip[] alternateSounds;
    public AudioClip[] claimSounds;
    public AudioClip[] flySounds;
    public Camera sceneCamera;
    public Camera uiCamera;
    public UITransformTween flightTween;
    // The per-frame checks of the clips now playing.
    public Action frameWatchers;

    public virtual void Awake()
    {
        cachedTransform = transform;
        flightTween = GetComponent<UITransformTween>();
        if (flightTween != null)
            flightTween.useRealTime = false;
        itemAnimation = GetComponent<Animation>();
        if (itemAnimation == null)
            itemAnimation = gameObject.AddComponent<Animation>();
        AddClips(idleClips);
        AddClips(alternateClips);
        AddClips(claimClips);
    }

    void AddClips(AnimationClip[] clips)
    {
        if (clips == null)
            return;
        foreach (AnimationClip clip in clips)
        {
            if (clip != null && itemAnimation[clip.name] == null)
                itemAnimation.AddClip(clip, clip.name);
        }
    }

    // Over the anchor as the UI camera sees it, facing the scene camera with the common tilt and turn.
    public virtual void AttachToAnchor(Transform anchor)
    {
        if (anchor == null || sceneCamera == null || uiCamera == null)
            return;
        GameUtils.PlaceOverTarget(cachedTransform, anchor, sceneCamera, uiCamera);
        cachedTransform.LookAt(sceneCamera.transform);
        cachedTransform.rotation = cachedTransform.rotation * Quaternion.Euler(FacingTurn);
    }

    public virtual void PlayAlternateAnimation(Action onDone)
    {
        PlayClipSet(alternateClips, alternateSounds, onDone);
    }

    public virtual void PlayIdleAnimation(Action onDone)
    {
        PlayClipSet(idleClips, idleSounds, onDone);
    }

    public virtual void OnSpawned()
    {
    }

    public void PlayClaimAnimation(Action onDone)
    {
        PlayClipSet(claimClips, claimSounds, onDone);
    }

    // Flies to the target in the given seconds, then goes under it (even when it is the current parent).
    public void FlyTo(Transform target, Action onArrived, float duration)
    {
        if (flightTween == null)
        {
            Debug.LogWarning("JourneyItem: " + name + " has no transform tween; it is placed at once", this);
            cachedTransform.parent = target;
            GameUtils.InvokeIfSet(onArrived);
            return;
        }
        UIEventCallback entry = null;
        entry = new UIEventCallback(() =>
        {
            cachedTransform.parent = target;
            GameUtils.InvokeIfSet(onArrived);
            flightTween.RemoveFinishedCallback(entry);
        });
        flightTween.AddFinishedCallback(entry);
        flightTween.duration = duration;
        flightTween.from = cachedTransform.parent;
        flightTween.to = target;
        flightTween.SetFactor(0);
        flightTween.PlayForward();
        PlayRandomSound(flySounds);
    }

    public void Update()
    {
        if (frameWatchers != null)
            frameWatchers();
        else
            enabled = false;
    }

    static AudioClip PickSound(AudioClip[] sounds)
    {
        if (sounds == null || sounds.Length == 0)
            return null;
        return sounds[RandomIndex(sounds.Length)];
    }

    static int RandomIndex(int length)
    {
        return NerraEngine.Random.Range(0, length);
    }

    static AudioClip PlayRandomSound(AudioClip[] sounds)
    {
        AudioClip sound = PickSound(sounds);
        if (sound != null)
            SoundsManager.PlayEffect(sound);
        return sound;
    }

    void PlayClipSet(AnimationClip[] clips, AudioClip[] sounds, Action onDone)
    {
        AnimationClip clip = clips != null && clips.Length > 0 ? clips[RandomIndex(clips.Length)] : null;
        if (clip == null)
        {
            PlayRandomSound(sounds);
            GameUtils.InvokeIfSet(onDone);
            return;
        }
        string stateName = clip.name;
        itemAnimation.enabled = true;
        itemAnimation.CrossFade(stateName, CrossFadeSeconds, AnimationPlayOption.StopSameLayer);
        new ClipWatcher(this, stateName, sounds, onDone).Start();
        enabled = true;
    }

    // One playing clip: ends with the state, a new sound per loop, onDone once at the first loop's end.
    class ClipWatcher
    {
        readonly JourneyItem item;
        readonly string stateName;
        readonly AudioClip[] sounds;
        Action onDone;
        AudioClip sound;
        int loops = 1;

        public ClipWatcher(JourneyItem item, string stateName, AudioClip[] sounds, Action onDone)
        {
            this.item = item;
            this.stateName = stateName;
            this.sounds = sounds;
            this.onDone = onDone;
        }

        public void Start()
        {
            sound = PlayRandomSound(sounds);
            item.frameWatchers += Check;
        }

        void Check()
        {
            AnimationState state = item.itemAnimation[stateName];
            if (state == null || !item.itemAnimation.IsPlaying(stateName))
            {
                if (sound != null)
                    SoundsManager.StopEffect(sound, 0, null);
                Finish();
                item.frameWatchers -= Check;
                return;
            }
            if (state.length > 0 && state.time / state.length >= loops)
            {
                sound = PlayRandomSound(sounds);
                ++loops;
                Finish();
                if (state.wrapMode != WrapMode.Loop)
                    item.frameWatchers -= Check;
            }
        }

        void Finish()
        {
            Action done = onDone;
            onDone = null;
            GameUtils.InvokeIfSet(done);
        }
    }
}

public class JourneyItemKindA : JourneyItem
{
}

public class JourneyItemKindB : JourneyItem
{
}

// Tapping a road whose item is a milestone claims the milestone reward.
public class JourneyMilestoneItem : JourneyItem
{
}

// The player's own figure: stays where it is put and shows the user's picture.
public class JourneyPlayerItem : JourneyItem
{
    public UITextureWidget avatarTexture;

    public override void AttachToAnchor(Transform anchor)
    {
    }

    public override void OnSpawned()
    {
        UserInformation user = UserManager.CurrentUser;
        if (user != null && avatarTexture != null)
            avatarTexture.mainTexture = user.GetAvatar();
    }
}
