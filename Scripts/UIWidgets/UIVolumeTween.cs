using System;
using NerraEngine;

// Tweens the volume of the object's audio source (else of one below it), enabling the source exactly while
// its volume is above 0.01. Without any source every access logs an error and disables the tween.
public class UIVolumeTween : UITweenBase
{
    private const float AudibleVolume = 0.01f;
    private const string NoSourceText = "The volume tween needs an audio source on its object or below it";

    public float from = 1;
    public float to = 1;

    [NonSerialized]
    private AudioSource audioSource;

    private AudioSource GetSource()
    {
        if (audioSource == null)
        {
            audioSource = audio;
            if (audioSource == null)
                audioSource = GetComponentInChildren<AudioSource>();
            if (audioSource == null)
            {
                Debug.LogError(NoSourceText, this);
                enabled = false;
            }
        }
        return audioSource;
    }

    // 0 without a source.
    public float value
    {
        get
        {
            AudioSource source = GetSource();
            return source != null ? source.volume : 0;
        }
        set
        {
            AudioSource source = GetSource();
            if (source != null)
                source.volume = value;
        }
    }

    public float volume
    {
        get { return value; }
        set { this.value = value; }
    }

    protected override void ApplyValue(float v, bool finished)
    {
        value = from * (1 - v) + to * v;
        if (audioSource != null)
            audioSource.enabled = audioSource.volume > AudibleVolume;
    }

    public override void CaptureFrom()
    {
        from = value;
    }

    public override void CaptureTo()
    {
        to = value;
    }

    // From the current volume to the given one. A duration not above 0 ends on the tween's next update,
    // which also runs its completion.
    public static UIVolumeTween Begin(GameObject go, float duration, float volume)
    {
        UIVolumeTween tween = Begin<UIVolumeTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.value;
        tween.to = volume;
        return tween;
    }
}
