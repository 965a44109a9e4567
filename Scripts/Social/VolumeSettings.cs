using System;

// The game's volume levels: the sound and music volumes, the player's settings kept in the save store, and
// a run-time sound scale that is never saved. Setting a level clamps it to 0..1 and tells its listeners;
// a saved level is written to its slot and reaches the file with the store's next save. Main thread only.
public static class VolumeSettings
{
    public const int SoundVolumeSlot = (int)Data.EffectsVolume;
    public const int MusicVolumeSlot = (int)Data.MusicVolume;

    // NaN until first read or set.
    static float soundVolume = float.NaN;
    static float musicVolume = float.NaN;
    static float soundScale = 1.0f;

    static event Action<float> SoundVolumeChanged;
    static event Action<float> MusicVolumeChanged;
    static event Action<float> SoundScaleChanged;

    public static float SoundVolume
    {
        get
        {
            if (float.IsNaN(soundVolume))
                soundVolume = GameSave.GetFloat(SoundVolumeSlot);
            return soundVolume;
        }
        set
        {
            soundVolume = Clamp(value);
            Raise(SoundVolumeChanged, soundVolume);
            GameSave.SetFloat(SoundVolumeSlot, soundVolume);
        }
    }

    public static float MusicVolume
    {
        get
        {
            if (float.IsNaN(musicVolume))
                musicVolume = GameSave.GetFloat(MusicVolumeSlot);
            return musicVolume;
        }
        set
        {
            musicVolume = Clamp(value);
            Raise(MusicVolumeChanged, musicVolume);
            GameSave.SetFloat(MusicVolumeSlot, musicVolume);
        }
    }

    public static float SoundScale
    {
        get { return soundScale; }
        set
        {
            soundScale = Clamp(value);
            Raise(SoundScaleChanged, soundScale);
        }
    }

    // The new handler is called at once with the current level.
    public static void AddSoundVolumeChanged(Action<float> handler)
    {
        SoundVolumeChanged += handler;
        if (handler != null)
            handler(SoundVolume);
    }

    public static void RemoveSoundVolumeChanged(Action<float> handler)
    {
        SoundVolumeChanged -= handler;
    }

    // The new handler is called at once with the current level.
    public static void AddMusicVolumeChanged(Action<float> handler)
    {
        MusicVolumeChanged += handler;
        if (handler != null)
            handler(MusicVolume);
    }

    public static void RemoveMusicVolumeChanged(Action<float> handler)
    {
        MusicVolumeChanged -= handler;
    }

    // The handler is called from the next change on.
    public static void AddSoundScaleChanged(Action<float> handler)
    {
        SoundScaleChanged += handler;
    }

    public static void RemoveSoundScaleChanged(Action<float> handler)
    {
        SoundScaleChanged -= handler;
    }

    static float Clamp(float value)
    {
        return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    }

    static void Raise(Action<float> handlers, float value)
    {
        if (handlers != null)
            handlers(value);
    }
}

// The names the sound code uses for the same levels: the effects volume is the sound volume.
public static class SoundSettings
{
    public static float EffectsVolume
    {
        get { return VolumeSettings.SoundVolume; }
        set { VolumeSettings.SoundVolume = value; }
    }

    public static float MusicVolume
    {
        get { return VolumeSettings.MusicVolume; }
        set { VolumeSettings.MusicVolume = value; }
    }

    public static void AddEffectsVolumeListener(Action<float> handler)
    {
        VolumeSettings.AddSoundVolumeChanged(handler);
    }

    public static void RemoveEffectsVolumeListener(Action<float> handler)
    {
        VolumeSettings.RemoveSoundVolumeChanged(handler);
    }
}
