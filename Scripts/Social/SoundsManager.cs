using System;
using System.Collections.Generic;
using NerraEngine;

// The one way the game plays sounds: effects on two pools of reused sources (plain, and those whose pitch
// follows the game speed), loops on one looper per loop channel with their sounds from the loop table, clips
// loaded by resource name once, and every level kept in step with the player's volume settings. The state is
// built on first use and lives for the process. Main thread only.
public static class SoundsManager
{
    public enum LoopSoundChannel
    {
        MusicLoop = 0,
        EffectLoop = 1,
    }

    public enum LoopSoundChannelType
    {
        Music = 0,
        Effects = 1,
    }

    public const string HolderName = "Sounds";
    public const string SourcePrefix = "Sound ";
    public const string LooperPrefix = "Loop ";
    public const string LibraryPath = "Audio/SoundLibrary";

    static readonly Dictionary<LoopSoundChannel, LoopSoundChannelType> channelTypes;
    static readonly GameObject holder;
    static readonly List<AudioSource> effectSources;
    static readonly Dictionary<string, AudioClip> clipCache;
    static readonly List<AudioSource> speedSources;
    static Dictionary<LoopSoundChannel, SoundLooper> loopers;
    static readonly SoundLibrary soundBank;

    static SoundsManager()
    {
        channelTypes = new Dictionary<LoopSoundChannel, LoopSoundChannelType>();
        channelTypes.Add(LoopSoundChannel.MusicLoop, LoopSoundChannelType.Music);
        channelTypes.Add(LoopSoundChannel.EffectLoop, LoopSoundChannelType.Effects);
        holder = new GameObject(HolderName);
        NerraEngine.Object.DontDestroyOnLoad(holder);
        effectSources = new List<AudioSource>();
        clipCache = new Dictionary<string, AudioClip>();
        speedSources = new List<AudioSource>();
        VolumeSettings.AddSoundVolumeChanged(OnSoundVolumeChanged);
        VolumeSettings.AddMusicVolumeChanged(OnMusicVolumeChanged);
        VolumeSettings.AddSoundScaleChanged(OnSoundScaleChanged);
        GameSpeedManager.AddSpeedChangedAndNotify(OnGameSpeedChanged);
        soundBank = LoadSoundBank();
    }

    // Anything but the table is logged and left out: thrown here it would break every later sound call.
    static SoundLibrary LoadSoundBank()
    {
        return LibraryFrom(Resources.Load(LibraryPath));
    }

    // The table of what the resource path held; none, silently, when it held nothing.
    static SoundLibrary LibraryFrom(NerraEngine.Object loaded)
    {
        if (loaded == null)
            return null;
        GameObject prefab = loaded as GameObject;
        SoundLibrary library = prefab != null ? prefab.GetComponent<SoundLibrary>() : null;
        if (library == null)
            Debug.LogError("SoundsManager: \"" + LibraryPath + "\" holds no sound library; loops are off");
        return library;
    }

    // Whether the loop table was found at start-up.
    public static bool HasLibrary
    {
        get { return soundBank != null; }
    }

    public static GameObject Holder
    {
        get { return holder; }
    }

    public static IList<AudioSource> EffectSources
    {
        get { return effectSources.AsReadOnly(); }
    }

    public static IList<AudioSource> SpeedSources
    {
        get { return speedSources.AsReadOnly(); }
    }

    static AudioSource GetFreeSource(List<AudioSource> pool)
    {
        // A source destroyed with its object (at the application's end) plays nothing and is no longer free.
        for (int i = 0; i < pool.Count; ++i)
        {
            if (pool[i] != null && !pool[i].isPlaying)
                return pool[i];
        }
        GameObject item = new GameObject(SourcePrefix + pool.Count);
        NerraEngine.Object.DontDestroyOnLoad(item);
        item.transform.parent = holder.transform;
        AudioSource source = item.AddComponent<AudioSource>();
        item.AddComponent<SoundFader>();
        source.playOnAwake = false;
        pool.Add(source);
        return source;
    }

    // A name that does not load is remembered as absent and never retried.
    public static AudioClip GetClip(string name)
    {
        AudioClip clip;
        if (clipCache.TryGetValue(name, out clip))
            return clip;
        clip = Resources.Load(name) as AudioClip;
        clipCache[name] = clip;
        return clip;
    }

    public static void PreloadClips(IEnumerable<string> names)
    {
        foreach (string name in names)
            GetClip(name);
    }

    // At the effects volume times itself.
    public static void PlayEffect(AudioClip clip)
    {
        PlayEffect(clip, VolumeSettings.SoundVolume);
    }

    public static void PlayEffect(AudioClip clip, float volume)
    {
        if (volume <= 0.0f || clip == null)
            return;
        AudioSource source = StartEffect(clip, volume);
        source.Play();
    }

    public static void PlayEffect(string name)
    {
        PlayEffect(GetClip(name));
    }

    public static void PlayEffect(string name, float volume)
    {
        PlayEffect(GetClip(name), volume);
    }

    public static void PlayEffectDelayed(AudioClip clip, float delay, float volume)
    {
        if (volume <= 0.0f || clip == null)
            return;
        AudioSource source = StartEffect(clip, volume);
        source.PlayDelayed(delay);
    }

    public static void PlayEffectDelayed(string name, float delay, float volume)
    {
        PlayEffectDelayed(GetClip(name), delay, volume);
    }

    static AudioSource StartEffect(AudioClip clip, float volume)
    {
        AudioSource source = GetFreeSource(effectSources);
        source.clip = clip;
        source.volume = Mathf.Clamp(VolumeSettings.SoundVolume * volume, 0.0f, 1.0f);
        return source;
    }

    // No playing match: nothing happens and the completion does not run.
    public static void StopEffect(AudioClip clip, float fadeTime, Action completion)
    {
        for (int i = 0; i < effectSources.Count; ++i)
        {
            AudioSource source = effectSources[i];
            if (source != null && source.isPlaying && source.clip == clip)
            {
                source.GetComponent<SoundFader>().FadeOut(source, fadeTime, completion);
                return;
            }
        }
    }

    // A source already playing a clip of that name is restarted at the new pitch; no new source is used.
    public static void PlaySpeedEffect(AudioClip clip, float pitch)
    {
        if (clip == null)
            return;
        AudioSource playing = FindPlayingByName(speedSources, clip.name);
        if (playing != null)
        {
            playing.GetComponent<SoundFader>().FadeOut(playing, 0.0f, new PitchRestart(playing, pitch).Run);
            return;
        }
        AudioSource source = GetFreeSource(speedSources);
        source.volume = VolumeSettings.SoundVolume * VolumeSettings.SoundScale;
        source.clip = clip;
        source.pitch = pitch;
        source.Play();
    }

    public static void StopSpeedEffect(AudioClip clip, float fadeTime, Action completion)
    {
        if (clip == null)
            return;
        AudioSource playing = FindPlayingByName(speedSources, clip.name);
        if (playing != null)
            playing.GetComponent<SoundFader>().FadeOut(playing, fadeTime, completion);
    }

    static AudioSource FindPlayingByName(List<AudioSource> pool, string name)
    {
        for (int i = 0; i < pool.Count; ++i)
        {
            AudioSource source = pool[i];
            if (source != null && source.isPlaying && source.clip != null &&
                string.Equals(source.clip.name, name, StringComparison.Ordinal))
                return source;
        }
        return null;
    }

    public static void PlayLoopById(int id, LoopSoundChannel channel, float volume, float fadeTime)
    {
        if (soundBank == null)
            return;
        PlayLoop(soundBank.FindById(id), channel, volume, fadeTime);
    }

    public static void PlayLoopByName(string name, LoopSoundChannel channel, float volume, float fadeTime)
    {
        if (soundBank == null)
            return;
        PlayLoop(soundBank.FindByName(name), channel, volume, fadeTime);
    }

    public static void PlayLoopByClip(AudioClip clip, LoopSoundChannel channel, float volume, float fadeTime)
    {
        if (soundBank == null)
            return;
        PlayLoop(soundBank.FindByClip(clip), channel, volume, fadeTime);
    }

    // An entry missing from the table restarts whatever the looper held.
    static void PlayLoop(LoopableSound entry, LoopSoundChannel channel, float volume, float fadeTime)
    {
        SoundLooper looper = GetLooper(channel);
        if (entry != null)
        {
            if (looper.HasClip(entry.Sound.Clip) && looper.IsPlaying())
                return;
            looper.SetClip(entry.Sound.Clip, entry.Sound.TimingMs);
        }
        looper.SetVolume(GetChannelVolume(channel) * volume);
        looper.Stop(fadeTime, looper.Play);
    }

    // Two table sounds in turn, at the channel's volume; an id missing from the table ends the call.
    public static void PlayLoopPair(LoopSoundChannel channel, int firstId, int secondId)
    {
        if (soundBank == null)
            return;
        LoopableSound first = soundBank.FindById(firstId);
        LoopableSound second = soundBank.FindById(secondId);
        if (first == null || second == null)
        {
            Debug.LogWarning("SoundsManager: no loop sound " + (first == null ? firstId : secondId) + " in the table");
            return;
        }
        SoundLooper looper = GetLooper(channel);
        if (!(looper.HasClips(first.Sound.Clip, second.Sound.Clip) && looper.IsPlaying()))
            looper.SetClips(first.Sound.Clip, second.Sound.Clip, first.Sound.TimingMs);
        looper.SetVolume(GetChannelVolume(channel));
        looper.Stop();
        looper.Play();
    }

    public static void ResumeLoop(LoopSoundChannel channel, float volume)
    {
        SoundLooper looper = GetLooper(channel);
        looper.SetVolume(GetChannelVolume(channel) * volume);
        looper.Play();
    }

    public static void SetLoopVolume(LoopSoundChannel channel, float volume)
    {
        GetLooper(channel).SetVolume(GetChannelVolume(channel) * volume);
    }

    // The second number is not used.
    public static void PauseLoop(LoopSoundChannel channel, float pauseTime, float unused, float fadeTime)
    {
        GetLooper(channel).PauseWithFade(pauseTime, unused, fadeTime);
    }

    // The completion runs only when the loop was playing.
    public static void StopLoop(LoopSoundChannel channel, float fadeTime, Action completion)
    {
        SoundLooper looper = GetLooper(channel);
        if (looper.IsPlaying())
            looper.Stop(fadeTime, completion);
    }

    public static void StopLoopsOfType(LoopSoundChannelType type)
    {
        foreach (KeyValuePair<LoopSoundChannel, LoopSoundChannelType> pair in channelTypes)
        {
            if (pair.Value == type)
                StopLoop(pair.Key, 0.0f, null);
        }
    }

    public static void StopAllLoops(float fadeTime)
    {
        if (loopers == null)
            return;
        foreach (SoundLooper looper in loopers.Values)
            looper.Stop(fadeTime, null);
    }

    public static SoundLooper GetLooper(LoopSoundChannel channel)
    {
        if (loopers == null)
            loopers = new Dictionary<LoopSoundChannel, SoundLooper>();
        SoundLooper looper;
        if (!loopers.TryGetValue(channel, out looper))
        {
            GameObject item = new GameObject(LooperPrefix + channel);
            item.transform.parent = holder.transform;
            looper = item.AddComponent<SoundLooper>();
            looper.SetVolume(GetChannelVolume(channel));
            loopers.Add(channel, looper);
        }
        return looper;
    }

    public static float GetChannelVolume(LoopSoundChannel channel)
    {
        LoopSoundChannelType type;
        if (!channelTypes.TryGetValue(channel, out type))
            return 0.0f;
        switch (type)
        {
            case LoopSoundChannelType.Music: return VolumeSettings.MusicVolume;
            case LoopSoundChannelType.Effects: return VolumeSettings.SoundVolume;
            default: return 0.0f;
        }
    }

    public static SoundFader GetHolderFader()
    {
        SoundFader fader = holder.GetComponent<SoundFader>();
        if (fader == null)
            fader = holder.AddComponent<SoundFader>();
        return fader;
    }

    static void OnMusicVolumeChanged(float volume)
    {
        UpdateLoopVolumes(volume, LoopSoundChannelType.Music);
    }

    static void OnSoundVolumeChanged(float volume)
    {
        UpdateLoopVolumes(volume, LoopSoundChannelType.Effects);
        SetSpeedSourceVolumes(volume);
    }

    static void OnSoundScaleChanged(float scale)
    {
        SetSpeedSourceVolumes(scale);
    }

    static void SetSpeedSourceVolumes(float factor)
    {
        float level = Mathf.Clamp(VolumeSettings.SoundVolume * factor, 0.0f, 1.0f);
        for (int i = 0; i < speedSources.Count; ++i)
            speedSources[i].volume = level;
    }

    static void OnGameSpeedChanged(float speed)
    {
        for (int i = 0; i < speedSources.Count; ++i)
            speedSources[i].pitch = speed;
    }

    // Per-call volume factors are not kept.
    static void UpdateLoopVolumes(float volume, LoopSoundChannelType type)
    {
        if (loopers == null)
            return;
        foreach (KeyValuePair<LoopSoundChannel, SoundLooper> pair in loopers)
        {
            if (channelTypes[pair.Key] == type)
                pair.Value.SetVolume(volume);
        }
    }

    // Restarts a source from the beginning at a new pitch once its fade has ended.
    sealed class PitchRestart
    {
        readonly AudioSource source;
        readonly float pitch;

        public PitchRestart(AudioSource source, float pitch)
        {
            this.source = source;
            this.pitch = pitch;
        }

        public void Run()
        {
            source.pitch = pitch;
            source.Play();
        }
    }
}
