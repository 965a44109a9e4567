using System;
using System.Collections;
using NerraEngine;

// The flapper of the number strip: leans over as the cell under it slides on, snaps back when a boundary
// passes, and clicks once a cell; above a speed the clicks give way to a looping whirr that fades click by
// click when the roll slows down. The strip drives it through SetProgress.
public class StripPointer : MonoBehaviour
{
    [NonSerialized]
    public Transform cachedTransform;

    public AudioClip[] tickClips = new AudioClip[0];

    public AudioClip loopClip;

    [NonSerialized]
    public RandomCycler<AudioClip> clipPicker;

    [NonSerialized]
    public AudioSource audioSource;

    // The sound state: TickState or LoopState.
    [NonSerialized]
    public Action<float> tickHandler;

    // Degrees about z: x at rest, y fully deflected.
    public Vector2 angles;

    // Deflection units a second of the snap-back.
    public float returnSpeed;

    [NonSerialized]
    public Quaternion restRotation;
    [NonSerialized]
    public Quaternion deflectedRotation;

    // Roll speed in panel units a second above which the loop replaces the clicks.
    public float loopSpeedThreshold = 500;

    public float tickVolume = 1.0f;

    [NonSerialized]
    public float deflection;
    [NonSerialized]
    public bool returning;
    [NonSerialized]
    public float lastSpeed;

    const string SpringBackName = "SpringBack";
    const float FadePerClick = 0.1f;

    public void Initialize()
    {
        cachedTransform = transform;
        audioSource = GetComponent<AudioSource>();
        clipPicker = new RandomCycler<AudioClip>(tickClips ?? new AudioClip[0]);
        restRotation = Quaternion.Euler(0, 0, angles.x);
        deflectedRotation = Quaternion.Euler(0, 0, angles.y);
        tickHandler = TickState;
        enabled = false;
    }

    public void Reset()
    {
        StopCoroutine(SpringBackName);
        ResetPose();
        ResetSound();
    }

    public void ResetPose()
    {
        cachedTransform.localRotation = restRotation;
        returning = false;
        deflection = 0;
        SoundSettings.AddEffectsVolumeListener(SetLoopVolume);
    }

    public void ResetSound()
    {
        SoundSettings.RemoveEffectsVolumeListener(SetLoopVolume);
        tickHandler = TickState;
        audioSource.Stop();
    }

    public void SetLoopVolume(float volume)
    {
        audioSource.volume = volume;
    }

    void ApplyRotation()
    {
        cachedTransform.localRotation = Quaternion.Lerp(restRotation, deflectedRotation, deflection);
    }

    public void SetProgress(float progress, float speed, bool settling)
    {
        lastSpeed = speed;
        float p = Mathf.Clamp(progress, 0, 1);
        if (deflection < p)
        {
            if (returning)
            {
                returning = false;
                StopCoroutine(SpringBackName);
                GameUtils.InvokeIfSet(tickHandler, speed);
            }
            deflection = p;
            ApplyRotation();
        }
        else if (settling)
        {
            deflection = p;
            ApplyRotation();
        }
        else
        {
            // A boundary has passed: each such call starts one more snap-back beside those running.
            returning = true;
            StartCoroutine(SpringBackName);
        }
    }

    IEnumerator SpringBack()
    {
        while (deflection > 0)
        {
            deflection = Mathf.Clamp(deflection - returnSpeed * GameSpeed.DeltaTime, 0, 1);
            ApplyRotation();
            yield return null;
        }
        returning = false;
        GameUtils.InvokeIfSet(tickHandler, lastSpeed);
    }

    public void TickState(float speed)
    {
        if (speed > loopSpeedThreshold)
        {
            tickHandler = LoopState;
            audioSource.clip = loopClip;
            SetLoopVolume(SoundSettings.EffectsVolume);
            audioSource.loop = true;
            audioSource.Play();
            return;
        }
        // Without clips a click is silent.
        AudioClip clip = tickClips != null && tickClips.Length > 0 ? clipPicker.Next() : null;
        SoundsManager.PlayEffect(clip, tickVolume * SoundSettings.EffectsVolume);
        if (audioSource.volume > 0)
            audioSource.volume -= FadePerClick;
    }

    public void LoopState(float speed)
    {
        if (speed < loopSpeedThreshold)
        {
            audioSource.loop = false;
            tickHandler = TickState;
        }
    }
}
