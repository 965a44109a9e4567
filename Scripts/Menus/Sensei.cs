using System;
using System.Collections.Generic;
using NerraEngine;

// The animated tutor. In the menus it idles through random clips with voice lines while its decorative parts
// spin; in the ball game it stands in its demonstration pose holding a ball, loops its greetings and, when the
// round starts, strikes and releases the ball. Timed behaviour lives in per-frame watchers that the clips add
// and remove; a watcher added or removed while the watchers run takes effect from the next frame on.
public class Sensei : ShowHideItem
{
    public const string DemoClipName = "SenseiDemo";
    public static readonly Vector3 DemoEuler = new Vector3(-83.87114715576172f, 0.13f, 0.0f);
    public static readonly Vector3 DemoBallPosition = new Vector3(0.0f, 0.05f, -0.14f);
    public static readonly Vector3 DemoBallEuler = new Vector3(-53.0f, 117.0f, 82.0f);
    public static readonly Vector3 MenuBoneEuler = new Vector3(-5.0f, 0.0f, 0.0f);
    public const float ReleaseTime = 0.9f;
    public const float RaiseTime = 0.8666666746139526f;
    public const float IntroDoneTime = 0.8f;
    public const float SpinDegreesPerFrame = 10.0f;

    // One clip with its voice lines; the picker is made on first use.
    [Serializable]
    public class AnimationSoundsKvp
    {
        public AnimationClip clip;
        public AudioClip[] sounds;
        public RandomCycler<AudioClip> picker;

        public AnimationSoundsKvp()
        {
        }

        public AnimationSoundsKvp(AnimationClip clip, AudioClip[] sounds)
        {
            this.clip = clip;
            this.sounds = sounds;
        }

        public AudioClip NextSound()
        {
            if (sounds == null || sounds.Length == 0)
                return null;
            if (picker == null)
                picker = new RandomCycler<AudioClip>(sounds);
            return picker.Next();
        }
    }

    public Action frameWatchers;
    public AnimationSoundsKvp[] idleSet = new AnimationSoundsKvp[0];
    // At least two entries.
    public AnimationSoundsKvp[] greetingSet = new AnimationSoundsKvp[0];
    public AnimationSoundsKvp[] reactionSet = new AnimationSoundsKvp[0];
    public new Animation animation;
    // Must not be empty.
    public AudioClip[] demoSounds = new AudioClip[0];
    public AudioClip demoVoice;
    public Transform ballParent;
    public GameObject demoRoot;
    public Transform model;
    public AudioClip currentVoice;
    public Transform[] spinners = new Transform[0];
    public Transform[] anchors = new Transform[8];
    public Dictionary<Transform, BoneOffset> boneOffsets = new Dictionary<Transform, BoneOffset>();
    public MinigameBall demoBall;
    public float demoSoundTime = 0.5f;
    public Vector3 savedPosition;
    public Vector3 savedEuler;
    public Vector3 savedScale;
    public bool demoMode;
    public bool introFinished;
    // Initialize has saved the pose.
    public bool initialized;
    readonly List<Action<float>> speedListeners = new List<Action<float>>();

    public MinigameBall DemoBall
    {
        get { return demoBall; }
        set { demoBall = value; }
    }

    public bool IntroFinished
    {
        get { return introFinished; }
        set { introFinished = value; }
    }

    public override void Initialize()
    {
        base.Initialize();
        initialized = true;
        savedPosition = model.localPosition;
        savedEuler = model.localEulerAngles;
        savedScale = model.localScale;
        animation = GetComponent<Animation>();
        if (animation == null)
            animation = GetComponentInChildren<Animation>();
        AddMissingClips(idleSet);
        AddMissingClips(greetingSet);
        AddMissingClips(reactionSet);
        PlayIdle(0.0f);
    }

    void AddMissingClips(AnimationSoundsKvp[] entries)
    {
        foreach (AnimationSoundsKvp entry in entries)
        {
            if (entry == null || entry.clip == null)
                continue;
            if (animation[entry.clip.name] == null)
                animation.AddClip(entry.clip, entry.clip.name);
        }
    }

    // The callback is not used by the tutor.
    public void Show(int layer, bool demonstration, Action callback)
    {
        base.Show();
        demoMode = demonstration;
        if (demonstration)
        {
            model.localPosition = savedPosition;
            model.localEulerAngles = DemoEuler;
            model.localScale = savedScale;
            if (demoRoot != null)
                demoRoot.SetActive(true);
            GameObject parent = ballParent != null ? ballParent.gameObject : null;
            demoBall = PoolRegistry.PoolKind6.Spawn(BallMinigameUI.BallPrefabNameOfScreen(), parent);
            demoBall.Launch(10, (int)FlightPattern.Held, 0, -1, 2.0f);
            demoBall.holdOffset = DemoBallPosition;
            demoBall.transform.localPosition = DemoBallPosition;
            demoBall.SetModelRotation(DemoBallEuler);
            ClearWatchers();
            PlayGreeting();
        }
        else
        {
            model.localPosition = savedPosition;
            model.localEulerAngles = savedEuler;
            model.localScale = savedScale;
            if (demoRoot != null)
                demoRoot.SetActive(false);
            ClearWatchers();
            PlayIdle(0.2f);
        }
        GameUtils.SetLayerRecursively(gameObject, layer);
        Transform bone = GetAnchor(5).parent;
        if (bone != null)
            GetBoneOffset(bone).SetOffsets(Vector3.zero, demonstration ? Vector3.zero : MenuBoneEuler, Vector3.zero);
    }

    public override void Hide()
    {
        base.Hide();
        SoundsManager.StopEffect(currentVoice, 0.0f, null);
    }

    public Transform GetAnchor(int index)
    {
        if (index >= 0 && index < 8 && anchors != null && index < anchors.Length && anchors[index] != null)
            return anchors[index];
        return transform;
    }

    public BoneOffset GetBoneOffset(Transform bone)
    {
        return BoneOffset.GetOrAdd(boneOffsets, bone);
    }

    // The previous line fades out over 0.1 s; a null clip only stops it.
    public void PlayVoice(AudioClip clip)
    {
        SoundsManager.StopEffect(currentVoice, 0.1f, null);
        SoundsManager.PlayEffect(clip, 1.0f);
        currentVoice = clip;
    }

    void Update()
    {
        if (!demoMode && spinners != null)
        {
            foreach (Transform spinner in spinners)
            {
                if (spinner != null)
                    spinner.localEulerAngles = spinner.localEulerAngles + new Vector3(0.0f, SpinDegreesPerFrame, 0.0f);
            }
        }
        // The list is a value: changes made by the watchers apply from the next frame.
        Action watchers = frameWatchers;
        if (watchers != null)
            watchers();
    }

    void AddWatcher(Action watcher)
    {
        frameWatchers += watcher;
    }

    void RemoveWatcher(Action watcher)
    {
        frameWatchers -= watcher;
    }

    // A clip's game-speed follower; it goes with the watchers that own it (see ClearWatchers) and drops itself
    // once the tutor is destroyed.
    Action<float> FollowSpeed(string name)
    {
        Action<float> listener = null;
        listener = speed =>
        {
            if (this == null || animation == null)
            {
                GameSpeedManager.RemoveSpeedChanged(listener);
                return;
            }
            AnimationState state = animation[name];
            if (state != null)
                state.speed = speed;
        };
        speedListeners.Add(listener);
        GameSpeedManager.AddSpeedChangedAndNotify(listener);
        return listener;
    }

    void DropSpeedListener(Action<float> listener)
    {
        speedListeners.Remove(listener);
        GameSpeedManager.RemoveSpeedChanged(listener);
    }

    // Every watcher goes, and with them the speed followers they would have removed.
    void ClearWatchers()
    {
        frameWatchers = null;
        foreach (Action<float> listener in speedListeners)
            GameSpeedManager.RemoveSpeedChanged(listener);
        speedListeners.Clear();
    }

    void OnDestroy()
    {
        ClearWatchers();
    }

    public static int IdleIndex(int draw, int count)
    {
        return draw < 85 ? 0 : draw % count;
    }

    public void PlayIdle(float fade)
    {
        if (idleSet == null || idleSet.Length == 0)
            return;
        int index = IdleIndex(NerraEngine.Random.Range(0, 100), idleSet.Length);
        AnimationSoundsKvp entry = idleSet[index];
        string name = entry.clip.name;
        animation.CrossFade(name, fade);
        PlayVoice(entry.NextSound());
        Action<float> speedListener = FollowSpeed(name);
        Action watcher = null;
        watcher = () =>
        {
            if (animation.isPlaying)
                return;
            DropSpeedListener(speedListener);
            RemoveWatcher(watcher);
            PlayIdle(0.0f);
        };
        AddWatcher(watcher);
    }

    public void PlayGreeting()
    {
        if (greetingSet == null || greetingSet.Length < 2)
            return;
        int index = NerraEngine.Random.Range(0, 100) < 70 ? 0 : 1;
        AnimationSoundsKvp entry = greetingSet[index];
        PlayVoice(entry.NextSound());
        animation.Play(entry.clip.name);
        Action watcher = null;
        watcher = () =>
        {
            if (animation.isPlaying)
                return;
            RemoveWatcher(watcher);
            PlayGreeting();
        };
        AddWatcher(watcher);
    }

    public void PlayReaction()
    {
        if (reactionSet == null || reactionSet.Length == 0)
            return;
        AnimationSoundsKvp entry = reactionSet[NerraEngine.Random.Range(0, reactionSet.Length)];
        string name = entry.clip.name;
        AnimationState queued = animation.CrossFadeQueued(name, 0.2f, AnimationQueueOption.PlayNow,
            AnimationPlayOption.StopSameLayer);
        PlayVoice(entry.NextSound());
        Action<float> speedListener = FollowSpeed(name);
        Action watcher = null;
        watcher = () =>
        {
            if (queued != null)
                return;
            DropSpeedListener(speedListener);
            RemoveWatcher(watcher);
            PlayIdle(0.0f);
        };
        AddWatcher(watcher);
    }

    // The demonstration strike: the sounds after demoSoundTime, the ball raised and then released, the intro
    // done at 0.8 s of the clip; when the clip ends every watcher goes.
    public void OnRoundStarted()
    {
        introFinished = false;
        animation.CrossFade(DemoClipName, 0.1f);
        bool soundPlayed = false;
        Action watcher = () =>
        {
            AnimationState state = animation[DemoClipName];
            float t = state != null ? state.time : 0.0f;
            if (!soundPlayed && t > demoSoundTime)
            {
                if (demoSounds != null && demoSounds.Length > 0)
                    SoundsManager.PlayEffectDelayed(demoSounds[NerraEngine.Random.Range(0, demoSounds.Length)], 0.25f, 1.0f);
                PlayVoice(demoVoice);
                soundPlayed = true;
            }
            if (demoBall != null)
            {
                if (t >= ReleaseTime)
                    demoBall.released = true;
                else if (t >= RaiseTime)
                    demoBall.holdOffset = demoBall.holdOffset + new Vector3(0.0f, 10.0f * Time.deltaTime, 0.0f);
            }
            if (t >= IntroDoneTime)
                introFinished = true;
            if (!animation.isPlaying)
                ClearWatchers();
        };
        AddWatcher(watcher);
    }
}
