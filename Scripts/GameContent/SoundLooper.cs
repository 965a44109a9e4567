using System;
using System.Collections;
using NerraEngine;
using Vintar.Common;

// One looping sound over two sources on its own object. Period 0 loops the first source through the
// engine; a positive period restarts the two sources in turn so that a copy starts every period, copies
// overlapping when the clip is longer. Fades and the loop are jobs, so a newer one can stop the running one.
// Main thread only.
public class SoundLooper : CoroutineJobRunner
{
    public AudioClip firstClip;
    public AudioClip secondClip;
    public int loopPeriodMs;
    public float volume;
    public bool playOnStart;

    CoroutineJob fadeOutRoutine;
    CoroutineJob fadeInRoutine;
    CoroutineJob loopRoutine;
    AudioSource firstSource;
    AudioSource secondSource;
    bool paused;

    public SoundLooper()
    {
        volume = 1.0f;
    }

    public int LoopPeriod
    {
        get { return loopPeriodMs; }
        set { loopPeriodMs = value < 0 ? 0 : value; }
    }

    public float Volume
    {
        get { return volume; }
    }

    public bool Paused
    {
        get { return paused; }
    }

    public AudioSource FirstSource
    {
        get { return firstSource; }
    }

    public AudioSource SecondSource
    {
        get { return secondSource; }
    }

    void Awake()
    {
        LoopPeriod = loopPeriodMs;
        firstSource = gameObject.AddComponent<AudioSource>();
        firstSource.playOnAwake = playOnStart;
        secondSource = gameObject.AddComponent<AudioSource>();
        secondSource.playOnAwake = playOnStart;
        // Unclamped here, as set in the scene.
        firstSource.volume = volume;
        secondSource.volume = volume;
    }

    void Start()
    {
        if (playOnStart)
            Play();
    }

    bool HasSources
    {
        get { return firstSource != null && secondSource != null; }
    }

    void SetSourceVolumes(float level)
    {
        firstSource.volume = level;
        secondSource.volume = level;
    }

    public void SetVolume(float value)
    {
        volume = Mathf.Clamp(value, 0.0f, 1.0f);
        if (HasSources)
            SetSourceVolumes(volume);
    }

    public void SetClip(AudioClip clip, int periodMs)
    {
        firstClip = clip;
        secondClip = clip;
        LoopPeriod = periodMs;
    }

    public void SetClips(AudioClip first, AudioClip second, int periodMs)
    {
        firstClip = first;
        secondClip = second;
        LoopPeriod = periodMs;
    }

    public bool HasClip(AudioClip clip)
    {
        if (!HasSources || firstSource.clip == null || secondSource.clip == null)
            return false;
        return firstSource.clip == clip && secondSource.clip == clip;
    }

    // Order does not matter.
    public bool HasClips(AudioClip first, AudioClip second)
    {
        if (!HasSources)
            return false;
        AudioClip a = firstSource.clip;
        AudioClip b = secondSource.clip;
        if (a == null || b == null)
            return false;
        return (first == a || first == b) && (second == a || second == b);
    }

    public bool IsPlaying()
    {
        return (firstSource != null && firstSource.isPlaying) || (secondSource != null && secondSource.isPlaying);
    }

    public void Play()
    {
        if (!HasSources || firstClip == null || secondClip == null)
            return;
        SetSourceVolumes(volume);
        firstSource.clip = firstClip;
        secondSource.clip = secondClip;
        if (fadeOutRoutine != null)
        {
            CoroutineJob fading = fadeOutRoutine;
            fadeOutRoutine = null;
            fading.Stop();
        }
        if (!paused)
            firstSource.Play();
        if (loopPeriodMs > 0)
        {
            firstSource.loop = false;
            secondSource.loop = false;
            if (loopRoutine == null)
                loopRoutine = Run(AlternateLoop(loopPeriodMs / 1000.0));
        }
        else
        {
            firstSource.loop = true;
        }
    }

    public void Stop()
    {
        Stop(0.0f, null);
    }

    public void Stop(float fadeSeconds, Action onStopped)
    {
        if (loopRoutine != null)
        {
            CoroutineJob loop = loopRoutine;
            loopRoutine = null;
            loop.Stop();
        }
        if (HasSources && (firstSource.isPlaying || secondSource.isPlaying))
            FadeOut(fadeSeconds, onStopped, true);
        else if (onStopped != null)
            onStopped();
    }

    // A fade-out already running goes on; the newer one takes the reference.
    public void FadeOut(float seconds, Action onDone, bool stopAtEnd)
    {
        CoroutineJob job = Run(FadeOutRoutine(seconds, onDone, stopAtEnd));
        // A fade that ended in its first step is not kept.
        fadeOutRoutine = job.IsRunning ? job : null;
        job.Stopped += (sender, arguments) =>
        {
            if (HasSources)
            {
                firstSource.Stop();
                secondSource.Stop();
            }
            if (fadeOutRoutine == job)
                fadeOutRoutine = null;
        };
        job.Finished += (sender, arguments) =>
        {
            if (fadeOutRoutine == job)
                fadeOutRoutine = null;
        };
    }

    // Volume only: playback is not started.
    public void FadeIn(float seconds, Action onDone)
    {
        if (fadeInRoutine != null)
        {
            CoroutineJob previous = fadeInRoutine;
            fadeInRoutine = null;
            previous.Stop();
        }
        CoroutineJob job = Run(FadeInRoutine(seconds, onDone));
        fadeInRoutine = job.IsRunning ? job : null;
        job.Stopped += (sender, arguments) =>
        {
            if (HasSources)
                SetSourceVolumes(volume);
            if (fadeInRoutine == job)
                fadeInRoutine = null;
        };
        job.Finished += (sender, arguments) =>
        {
            if (fadeInRoutine == job)
                fadeInRoutine = null;
        };
    }

    // The timer does not resume playback: the loop routine restarts the sources after it, an engine loop
    // waits for the next Play.
    public void Pause(float seconds)
    {
        if (!HasSources)
            return;
        paused = true;
        firstSource.Pause();
        secondSource.Pause();
        StartCoroutine_Auto(PauseRoutine(seconds, null));
    }

    // The second number is accepted and has no effect.
    public void PauseWithFade(float pauseSeconds, float unused, float fadeSeconds)
    {
        SoundFadePause step = new SoundFadePause(this, pauseSeconds, fadeSeconds);
        if (HasSources)
            FadeOut(fadeSeconds, step.OnFadedOut, false);
    }

    IEnumerator AlternateLoop(double loopPeriodSeconds)
    {
        float period = (float)loopPeriodSeconds;
        while (true)
        {
            if (!paused && HasSources)
            {
                if (!firstSource.isPlaying)
                {
                    float delay = period - secondSource.time;
                    if (delay < period)
                        firstSource.PlayDelayed(delay);
                    else
                        firstSource.Play();
                }
                if (!secondSource.isPlaying)
                    secondSource.PlayDelayed(period - firstSource.time);
            }
            yield return null;
        }
    }

    IEnumerator FadeOutRoutine(float seconds, Action onDone, bool stopAtEnd)
    {
        float remaining = seconds;
        float startFirst = firstSource.volume;
        float startSecond = secondSource.volume;
        while (remaining > 0.0f && (firstSource.isPlaying || secondSource.isPlaying))
        {
            firstSource.volume = startFirst * remaining / seconds;
            secondSource.volume = startSecond * remaining / seconds;
            yield return null;
            remaining -= GameSpeed.DeltaTime;
        }
        if (stopAtEnd)
        {
            firstSource.Stop();
            secondSource.Stop();
            firstSource.volume = startFirst;
            secondSource.volume = startSecond;
        }
        if (onDone != null)
            onDone();
    }

    IEnumerator FadeInRoutine(float seconds, Action onDone)
    {
        float remaining = seconds;
        SetSourceVolumes(0.0f);
        while (remaining > 0.0f)
        {
            float fraction = 1.0f - remaining / seconds;
            SetSourceVolumes(fraction * volume);
            yield return null;
            remaining -= GameSpeed.DeltaTime;
        }
        SetSourceVolumes(volume);
        if (onDone != null)
            onDone();
    }

    IEnumerator PauseRoutine(float seconds, Action onDone)
    {
        yield return new WaitForSeconds(seconds);
        paused = false;
        if (onDone != null)
            onDone();
    }

    // The pause step of a fade: silent and paused once faded out, then faded back in after the wait.
    sealed class SoundFadePause
    {
        readonly SoundLooper emitter;
        readonly float wait;
        readonly float fade;

        public SoundFadePause(SoundLooper emitter, float wait, float fade)
        {
            this.emitter = emitter;
            this.wait = wait;
            this.fade = fade;
        }

        public void OnFadedOut()
        {
            emitter.paused = true;
            emitter.firstSource.Pause();
            emitter.secondSource.Pause();
            emitter.SetSourceVolumes(0.0f);
            emitter.StartCoroutine_Auto(emitter.PauseRoutine(wait, OnWaited));
        }

        void OnWaited()
        {
            emitter.FadeIn(fade, null);
        }
    }
}
