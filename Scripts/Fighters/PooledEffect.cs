using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using Wrenloft.Effects.Trails;

// The base of the effects the effect pool hands out: each effect prefab's root carries one member of this
// family. Initialise runs once per pooled instance (at its creation); activation and deactivation follow each
// spawn and despawn. Main thread only.
public class PooledEffect : MonoBehaviour
{
    public Transform CachedTransform;

    void Awake()
    {
        Initialise();
    }

    public virtual void Stop(bool force)
    {
    }

    public virtual void Initialise()
    {
        CachedTransform = transform;
    }

    // The component's particle system starts its particles opaque white, living lifetime seconds; a component
    // without a particle system is left as it is.
    public static void SetParticleStart(Component component, float lifetime)
    {
        ParticleSystem particles = component != null ? component.particleSystem : null;
        if (particles == null)
            return;
        particles.startColor = new Color(1.0f, 1.0f, 1.0f, 1.0f);
        particles.startLifetime = lifetime;
    }

    protected void Despawn()
    {
        PoolRegistry.EffectPool.Despawn(this);
    }
}

// A sound picked at random from its clips on each activation.
public class PooledSoundEffect : PooledEffect
{
    public const string NoSoundsPrefix = "PooledSoundEffect: ";
    public const string NoSoundsSuffix = " has no sounds; it is disabled";
    public const string PlaysLog = "PooledSoundEffect: plays ";

    public AudioClip[] Sounds;
    public RandomCycler<AudioClip> Picker;
    public AudioClip Current;
    public bool StopSoundOnStop = true;
    public bool KeepSound;

    public override void Initialise()
    {
        base.Initialise();
        if (Sounds != null && Sounds.Length > 0)
        {
            Picker = new RandomCycler<AudioClip>(Sounds);
            return;
        }
        Debug.LogWarning(NoSoundsPrefix + gameObject + NoSoundsSuffix);
        enabled = false;
    }

    void OnEnable()
    {
        OnActivated();
    }

    void OnDisable()
    {
        OnDeactivated();
    }

    public void PlaySound()
    {
        if (Picker == null)
            return;
        Current = Picker.Next();
        SoundsManager.PlayEffect(Current, 1.0f);
        Debug.Log(PlaysLog + (Current != null ? Current.name : "nothing"));
    }

    public void OnActivated()
    {
        PlaySound();
    }

    public void KeepPlaying()
    {
        KeepSound = true;
    }

    public void OnDeactivated()
    {
        if (!KeepSound && Current != null)
            SoundsManager.StopEffect(Current, 0.1f, null);
    }

    public override void Stop(bool force)
    {
        if (!StopSoundOnStop && !force)
            return;
        if (Current != null)
            SoundsManager.StopEffect(Current, 0.2f, null);
        Despawn();
    }
}

// Ten pieces flying off under gravity, drawn once per instance and only moved afterwards, beside an
// optional particle system.
public class DebrisBurst : PooledEffect
{
    public const int PieceCount = 10;

    public GameObject[] Prefabs;
    public DebrisPiece[] Pieces;
    public ParticleSystem ParticleSystem;
    public float SpeedScale = 1.0f;
    public float Gravity = 1.0f;
    public float Duration;
    public float Elapsed;
    public bool Running;

    public override void Initialise()
    {
        base.Initialise();
        ParticleSystem = particleSystem;
        if (Prefabs == null || Prefabs.Length == 0)
            return;
        Pieces = new DebrisPiece[PieceCount];
        for (int i = 0; i < PieceCount; ++i)
        {
            GameObject prefab = Prefabs[DrawIndex(Prefabs.Length)];
            Pieces[i] = new DebrisPiece(this, prefab);
            Pieces[i].Randomize();
        }
    }

    static int DrawIndex(int length)
    {
        return NerraEngine.Random.Range(0, length);
    }

    void OnEnable()
    {
        Play();
    }

    void Update()
    {
        Tick();
    }

    public void Play()
    {
        if (ParticleSystem != null)
            ParticleSystem.Play();
        if (Pieces == null || Pieces.Length == 0)
        {
            Running = false;
            return;
        }
        Running = true;
        Elapsed = 0.0f;
        for (int i = 0; i < Pieces.Length; ++i)
            Pieces[i].Start();
    }

    public void Tick()
    {
        float dt = GameSpeedManager.DeltaTime;
        if (Running)
        {
            if (Duration <= Elapsed)
            {
                Running = false;
                for (int i = 0; i < Pieces.Length; ++i)
                    Pieces[i].Stop();
            }
            else
            {
                for (int i = 0; i < Pieces.Length; ++i)
                    Pieces[i].Step(dt);
            }
        }
        Elapsed += dt;
    }
}

// One flying piece of a debris burst: a copy of a piece prefab under the burst.
public class DebrisPiece
{
    public GameObject Object;
    public Transform Transform;
    public DebrisBurst Owner;
    public Vector3 InitialVelocity;
    // Degrees per second about the local axes.
    public Vector3 InitialSpin;
    public Vector3 Velocity;
    public Vector3 Spin;

    public DebrisPiece(DebrisBurst owner, GameObject prefab)
    {
        Object = (GameObject)NerraEngine.Object.Instantiate(prefab);
        Transform = Object.transform;
        Transform.parent = owner.transform;
        Owner = owner;
    }

    public void Randomize()
    {
        float x = NerraEngine.Random.Range(-1.0f, 1.0f);
        float y = NerraEngine.Random.Range(0.0f, 1.0f);
        float z = NerraEngine.Random.Range(-1.0f, 1.0f);
        InitialVelocity = new Vector3(x, y, z);
        float sx = NerraEngine.Random.Range(-90, 90);
        float sy = NerraEngine.Random.Range(-90, 90);
        float sz = NerraEngine.Random.Range(-90, 90);
        InitialSpin = new Vector3(sx, sy, sz);
    }

    public void Start()
    {
        Transform.localPosition = Vector3.zero;
        Velocity = InitialVelocity;
        Spin = InitialSpin;
        Object.SetActive(true);
    }

    public void Stop()
    {
        Object.SetActive(false);
    }

    public void Step(float dt)
    {
        Velocity += Vector3.up * -Owner.Gravity * dt;
        Transform.localPosition = Transform.localPosition + Velocity * Owner.SpeedScale * dt;
        Transform.Rotate(Spin * dt);
    }
}

// The current stage's impact effect, spawned at the spawner on every activation after the first (the pool's
// own, at creation, only arms it).
public class StageImpactSpawner : PooledEffect
{
    // The fight's spawn list.
    public static readonly List<PooledEffect> Spawned = FightObjects.Spawned;

    public bool Armed;

    void OnEnable()
    {
        OnActivated();
    }

    public void OnActivated()
    {
        if (!Armed)
        {
            Armed = true;
            return;
        }
        FightStage stage = StageHolder.Instance.CurrentStage;
        if (stage == null)
            return;
        FightObjects.Add(PoolRegistry.EffectPool.Spawn(stage.ImpactEffectName, transform.position, Quaternion.identity));
    }

    public static void DespawnAll()
    {
        FightObjects.ReleaseAll();
    }

    public override void Stop(bool force)
    {
        Despawn();
    }
}

// A particle burst at the game speed that goes back to the pool once its system has stopped.
public class ParticleEffect : PooledEffect
{
    public ParticleSystem MainSystem;
    public ParticleSystem[] AllSystems;
    // Made once: a pooled effect subscribes at every hand-out and unsubscribes at every return.
    Action<float> speedHandler;

    public override void Initialise()
    {
        base.Initialise();
        MainSystem = particleSystem;
        AllSystems = MainSystem != null ? MainSystem.GetComponentsInChildren<ParticleSystem>(true) : null;
    }

    void OnEnable()
    {
        OnActivated();
    }

    void OnDisable()
    {
        OnDeactivated();
    }

    void Update()
    {
        Tick();
    }

    public virtual void OnActivated()
    {
        if (MainSystem != null)
            MainSystem.Play();
        if (speedHandler == null)
            speedHandler = OnGameSpeedChanged;
        GameSpeedManager.AddSpeedChangedAndNotify(speedHandler);
    }

    public virtual void OnDeactivated()
    {
        if (speedHandler == null)
            speedHandler = OnGameSpeedChanged;
        GameSpeedManager.RemoveSpeedChanged(speedHandler);
    }

    public void OnGameSpeedChanged(float speed)
    {
        if (MainSystem != null)
            MainSystem.playbackSpeed = speed;
        if (AllSystems == null)
            return;
        for (int i = 0; i < AllSystems.Length; ++i)
            AllSystems[i].playbackSpeed = speed;
    }

    public void Tick()
    {
        if (MainSystem == null || !MainSystem.isStopped)
            return;
        MainSystem.Clear();
        Despawn();
    }

    public override void Stop(bool force)
    {
        Despawn();
    }
}

// A particle effect with a sound of its own at the player's sound volume.
public class ParticleSoundEffect : ParticleEffect
{
    public AudioSource Audio;

    public override void Initialise()
    {
        base.Initialise();
        Audio = audio;
    }

    public override void OnActivated()
    {
        base.OnActivated();
        if (Audio != null && VolumeSettings.SoundVolume > 0.0f)
            Audio.Play();
        VolumeSettings.AddSoundVolumeChanged(OnVolumeChanged);
    }

    public override void OnDeactivated()
    {
        base.OnDeactivated();
        if (Audio != null)
            Audio.Stop();
        VolumeSettings.RemoveSoundVolumeChanged(OnVolumeChanged);
    }

    public void OnVolumeChanged(float volume)
    {
        if (Audio != null)
            Audio.volume = volume;
    }
}

// A slow-motion moment: the tweener eases the engine's time scale down to SlowTimeScale, holds it for a
// while in real time and eases it back; the end leaves the time scale at exactly 1.
public class SlowMotionEffect : PooledEffect
{
    public Tweener Tweener;
    public Action PerFrame;
    public float SlowTimeScale;

    public override void Initialise()
    {
        base.Initialise();
        Tweener = GetComponent<Tweener>();
        if (Tweener != null)
            Tweener.progressChanged += OnTweenProgress;
    }

    void Update()
    {
        Tick();
    }

    // The eased time down to SlowTimeScale over duration, then hold seconds of real time, then back. (Not
    // named Start: that is the engine's start message, which takes no arguments.)
    public void Finish(float duration, float hold)
    {
        Tweener.duration = duration;
        SlowMotionFinish finish = new SlowMotionFinish(this, hold);
        Tweener.PlayForward(finish.OnReversed);
    }

    public void Tick()
    {
        if (PerFrame != null)
            PerFrame();
    }

    void OnTweenProgress(Tweener.InternalState state, float t)
    {
        OnTweenUpdate(t);
    }

    public void OnTweenUpdate(float t)
    {
        Time.timeScale = Mathf.Lerp(1.0f, SlowTimeScale, Mathf.ClampUnit(t));
    }

    // Also the end of the second tween run.
    public void Release(bool force)
    {
        Stop(force);
    }

    public override void Stop(bool force)
    {
        PerFrame = null;
        Time.timeScale = 1.0f;
        Despawn();
    }

    // The end of the slowing tween: the hold starts.
    public class SlowMotionFinish
    {
        readonly SlowMotionEffect effect;
        readonly float delay;

        public SlowMotionFinish(SlowMotionEffect effect, float delay)
        {
            this.effect = effect;
            this.delay = delay;
        }

        public void OnReversed()
        {
            effect.PerFrame = new SlowMotionWait(this).Tick;
        }

        public class SlowMotionWait
        {
            readonly SlowMotionFinish finish;
            float elapsed;

            public SlowMotionWait(SlowMotionFinish finish)
            {
                this.finish = finish;
            }

            public void Tick()
            {
                elapsed += UIRealTime.GetDeltaTime();
                if (finish.delay > elapsed)
                    return;
                finish.effect.PerFrame = null;
                finish.effect.Tweener.PlayBackward(OnPlayed);
            }

            void OnPlayed()
            {
                finish.effect.Release(true);
            }
        }
    }
}

// A trail whose points' lifetime runs down to 0 over the last FullValue seconds of a span, then goes back to
// the pool. The delay and the countdown run on the global coroutine host; each carries the use it was
// started for, so one left over from an earlier use (after a Stop, or a later spawn) ends without touching
// the trail or the pool.
public class CountdownEffect : PooledEffect
{
    public const float LongestDelay = 2147483648.0f;

    public TrailRenderer_Base Trail;
    public float FullValue;
    // Counts the uses: every Start and Stop begins a new one.
    public int Use;

    public override void Initialise()
    {
        base.Initialise();
        Trail = GetComponent<TrailRenderer_Base>();
        if (Trail != null)
            FullValue = Trail.settings.lifeSpan;
    }

    void OnEnable()
    {
        OnActivated();
    }

    // A despawn by anyone (the pool's despawn-all too) ends the use.
    void OnDisable()
    {
        ++Use;
    }

    public void OnActivated()
    {
        if (Trail != null)
            Trail.settings.lifeSpan = FullValue;
    }

    // The countdown of a span (not named Start, the engine's start message).
    public void StartLifetime(float span)
    {
        ++Use;
        float delay = Mathf.Clamp(span - FullValue, 0.0f, LongestDelay);
        Vintar.Common.CoroutineHost.Start(DelayThenCountdown(this, Use, delay));
    }

    public override void Stop(bool force)
    {
        ++Use;
        if (Trail != null)
            Trail.settings.lifeSpan = 0.0f;
        Despawn();
    }

    static IEnumerator DelayThenCountdown(CountdownEffect effect, int use, float delay)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null && effect.Use == use)
            Vintar.Common.CoroutineHost.Start(Countdown(effect, use));
    }

    static IEnumerator Countdown(CountdownEffect effect, int use)
    {
        float remaining = effect.FullValue;
        RibbonSettings settings = effect.Trail != null ? effect.Trail.settings : null;
        while (settings != null && settings.lifeSpan > 0.0f)
        {
            float dt = GameSpeedManager.DeltaTime;
            if (dt > 0.0f)
            {
                remaining -= dt;
                settings.lifeSpan = remaining;
            }
            else
                settings.lifeSpan = float.MaxValue;
            yield return null;
            if (effect == null || effect.Use != use)
                yield break;
        }
        effect.Despawn();
    }
}
