using System;
using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// A loop sound of the table: the clip, and the milliseconds between copies when it leads a timed pair (0 or
// less: the clip simply loops).
[Serializable]
public class LoopClip
{
    public AudioClip Clip;
    public int TimingMs;
}

// A table entry: the sound and the id callers name it by.
[Serializable]
public class LoopableSound
{
    public LoopClip Sound;
    public int Id;
}

// The table of loop sounds, loaded from the resources by the sounds manager. Each finder answers the first
// matching entry in table order, or none; entries always carry a sound with a clip.
public class SoundLibrary : MonoBehaviour
{
    public List<LoopableSound> Entries;

    public LoopableSound FindById(int id)
    {
        return Entries == null ? null : Entries.Find(new LoopableSoundIdMatch(id).Matches);
    }

    // Ordinal: a name differing in case does not match.
    public LoopableSound FindByName(string name)
    {
        return Entries == null ? null : Entries.Find(new LoopableSoundNameMatch(name).Matches);
    }

    public LoopableSound FindByClip(AudioClip clip)
    {
        return Entries == null ? null : Entries.Find(new LoopableSoundClipMatch(clip).Matches);
    }

    sealed class LoopableSoundIdMatch
    {
        readonly int id;

        public LoopableSoundIdMatch(int id) { this.id = id; }

        public bool Matches(LoopableSound sound) { return sound.Id == id; }
    }

    sealed class LoopableSoundNameMatch
    {
        readonly string name;

        public LoopableSoundNameMatch(string name) { this.name = name; }

        public bool Matches(LoopableSound sound) { return string.Equals(sound.Sound.Clip.name, name, StringComparison.Ordinal); }
    }

    sealed class LoopableSoundClipMatch
    {
        readonly AudioClip clip;

        public LoopableSoundClipMatch(AudioClip clip) { this.clip = clip; }

        public bool Matches(LoopableSound sound) { return sound.Sound.Clip == clip; }
    }
}

// Fades one audio source out and stops it; one fade at a time, a new one ending the running one first (which
// stops its source and calls its done). The fade is linear in game time, so it halts while the game is
// paused.
public class SoundFader : CoroutineJobRunner
{
    // Nothing the fader does depends on it.
    public bool Verbose;

    public void ToggleVerbose()
    {
        Verbose = !Verbose;
    }

    public void FadeOut(AudioSource source, float seconds, Action done)
    {
        StopAll();
        source.time = 0.0f;
        CoroutineJob job = Run(FadeOutRoutine(source, seconds, done));
        // A fade that ended in its first step has nothing left to stop.
        if (job.IsRunning)
            job.Stopped += new FadeOutStopped(source, done).OnStopped;
    }

    IEnumerator FadeOutRoutine(AudioSource source, float seconds, Action done)
    {
        float saved = source.volume;
        float remaining = seconds;
        float start = source.volume;
        if (seconds > 0.0f)
        {
            while (remaining > 0.0f && source.isPlaying)
            {
                source.volume = start * (remaining / seconds);
                yield return null;
                remaining -= GameSpeed.DeltaTime;
            }
        }
        source.Stop();
        source.volume = saved;
        if (done != null)
            done();
    }

    // The stop handler of a fade ended before its time.
    sealed class FadeOutStopped
    {
        readonly AudioSource source;
        readonly Action onFinished;

        public FadeOutStopped(AudioSource source, Action onFinished)
        {
            this.source = source;
            this.onFinished = onFinished;
        }

        public void OnStopped(object sender, EventArgs arguments)
        {
            if (source != null)
                source.Stop();
            if (onFinished != null)
                onFinished();
        }
    }
}
