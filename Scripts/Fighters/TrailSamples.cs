using System;
using System.Collections.Generic;
using NerraEngine;
using Wrenloft.Effects.Trails;

// Small scene components of the trail samples: objects that move, turn, shoot, follow the mouse or drive
// while their trails emit. Amounts apply once per frame unless multiplied by the frame time.

// Moves along its forward axis and turns about its up axis every frame.
public class SpinMover : MonoBehaviour
{
    public float Speed;
    public float TurnDegrees;

    void Update()
    {
        transform.position += transform.forward * Speed;
        transform.Rotate(0.0f, TurnDegrees, 0.0f);
    }
}

// Points the drift of every drifting trail below it along its own forward axis.
public class ChildDirectionSetter : MonoBehaviour
{
    public float Strength;

    void Start()
    {
    }

    void Update()
    {
        Vector3 drift = transform.forward * Strength;
        foreach (TimedDriftTrail trail in GetComponentsInChildren<TimedDriftTrail>())
            trail.driftBase = drift;
    }
}

public class DestroyAfterDelay : MonoBehaviour
{
    public const string DestroyStep = "DestroyNow";

    public float Delay;

    void Start()
    {
        Invoke(DestroyStep, Delay);
    }

    void DestroyNow()
    {
        Destroy(gameObject);
    }
}

// W walks (and moves forward), Space jumps.
public class KeyAnimatorDriver : MonoBehaviour
{
    public const string WalkParameter = "Walking";
    public const string JumpParameter = "Jumping";

    public Animator WalkAnimator;
    public Animator JumpAnimator;
    public float Speed;

    void Update()
    {
        bool walking = Input.GetKey(KeyCode.W);
        WalkAnimator.SetBool(WalkParameter, walking);
        JumpAnimator.SetBool(JumpParameter, Input.GetKey(KeyCode.Space));
        if (walking)
            transform.position += transform.forward * Speed * Time.deltaTime;
    }
}

// A gun that heats with each shot and smokes while hotter than its threshold, cooling by the frame time.
public class HeatGun : MonoBehaviour
{
    public const string HideFlashStep = "HideFlash";
    public const float FlashSeconds = 0.05f;
    public const float Scatter = 0.25f;

    public Transform Muzzle;
    public Rigidbody ProjectilePrefab;
    public Transform EjectPoint;
    public GameObject Casing;
    public TrailRenderer_Base SmokeTrail;
    public GameObject MuzzleFlash;
    public float ProjectileSpeed = 20.0f;
    public float SmokeThreshold = 1.0f;
    public float MaxHeat = 3.0f;
    public float HeatPerShot = 0.5f;
    public float Heat;

    void Update()
    {
        SmokeTrail.Emitting = SmokeThreshold < Heat;
        Heat = Mathf.Max(Mathf.Min(Heat - Time.deltaTime, MaxHeat), 0.0f);
    }

    public void Fire()
    {
        MuzzleFlash.SetActive(true);
        Invoke(HideFlashStep, FlashSeconds);
        Heat += HeatPerShot;
        Rigidbody shot = (Rigidbody)Instantiate(ProjectilePrefab, Muzzle.position, Muzzle.rotation);
        shot.velocity = Muzzle.forward * ProjectileSpeed + NerraEngine.Random.onUnitSphere * Scatter;
        shot.angularVelocity = NerraEngine.Random.onUnitSphere * ProjectileSpeed;
        Instantiate(Casing, EjectPoint.position, EjectPoint.rotation);
    }

    void HideFlash()
    {
        MuzzleFlash.SetActive(false);
    }
}

// Follows the mouse while its button is held, its trails emitting only then.
public class MouseTrailPointer : MonoBehaviour
{
    public const float DepthPastNearPlane = 0.01f;

    public List<TrailRenderer_Base> Trails = new List<TrailRenderer_Base>();

    void Start()
    {
    }

    void Update()
    {
        bool held = Input.GetMouseButton(0);
        foreach (TrailRenderer_Base trail in Trails)
            trail.Emitting = held;
        if (!held)
            return;
        Camera main = Camera.main;
        if (main == null)
            return;
        Vector3 mouse = Input.mousePosition;
        mouse.z = main.nearClipPlane + DepthPastNearPlane;
        transform.position = main.ScreenToWorldPoint(mouse);
    }
}

// What the hover selector can pick.
public class HoverSelectable : MonoBehaviour
{
    public bool IsSelected;
}

// A marker that spins over the selectable under the mouse, its trail on only there; a click selects it.
public class HoverSelector : MonoBehaviour
{
    public const float RayLength = 1000.0f;

    public TrailRenderer_Base MarkerTrail;
    public HoverSelectable Selected;
    public float MarkerScale = 1.5f;
    public float SpinDegreesPerSecond = 1.0f;
    public Vector3 TargetPoint;

    void Start()
    {
        TargetPoint = Vector3.zero;
    }

    void Update()
    {
        Camera main = Camera.main;
        if (main == null)
            return;
        HoverSelectable hovered = null;
        RaycastHit hit;
        if (Physics.Raycast(main.ScreenPointToRay(Input.mousePosition), out hit, RayLength))
        {
            hovered = hit.transform.root.GetComponent<HoverSelectable>();
            if (hovered != null)
            {
                TargetPoint = hovered.transform.position;
            }
            else
            {
                TargetPoint = hit.point;
                MarkerTrail.Emitting = false;
            }
        }
        else
        {
            MarkerTrail.Emitting = false;
        }
        if (hovered != null && hovered != Selected)
        {
            MarkerTrail.Emitting = true;
            transform.localScale = new Vector3(MarkerScale, MarkerScale, MarkerScale);
            transform.Rotate(0.0f, SpinDegreesPerSecond * Time.deltaTime, 0.0f);
            transform.position = TargetPoint;
        }
        if (hovered != null && Input.GetMouseButtonDown(0))
        {
            if (Selected != null)
                Selected.IsSelected = false;
            hovered.IsSelected = true;
            Selected = hovered;
        }
    }
}

[Serializable]
public class FloatRange
{
    public float Min;
    public float Max;
}

// Plays its sound at a pitch drawn once, at start.
public class RandomPitch : MonoBehaviour
{
    public FloatRange PitchRange = new FloatRange();
    public AudioSource Audio;

    void Start()
    {
        Audio.pitch = NerraEngine.Random.Range(PitchRange.Min, PitchRange.Max);
    }
}

public class ScrollingMover : MonoBehaviour
{
    public Material ScrollMaterial;
    public float Speed;
    public float ScrollStep;

    void Update()
    {
        transform.position += transform.forward * Speed;
        Vector2 offset = ScrollMaterial.mainTextureOffset;
        offset.x += ScrollStep;
        ScrollMaterial.mainTextureOffset = offset;
    }
}

// A tank driven with W, S, A and D: speed and turn build up while held and decay towards 0; its tracks
// scroll with both and its trails emit while it moves.
public class TankDriver : MonoBehaviour
{
    public const string ControlsParameter = "ControlsOn";
    public const string ForwardParameter = "Forward";
    public const string BackwardParameter = "Backward";

    public Material TrackMaterial;
    public Animator TankAnimator;
    public List<TrailRenderer_Base> Trails = new List<TrailRenderer_Base>();
    public Behaviour Controls;
    public float TrackScroll = 0.05f;
    public float MaxSpeed = 5.0f;
    public float SpeedDecay = 2.0f;
    public float Acceleration = 4.0f;
    public float MaxTurn = 2.0f;
    public float TurnDecay = 2.0f;
    public float TurnAcceleration = 4.0f;
    public float Speed;
    public float Turn;
    public bool ControlsEnabled = true;

    void Update()
    {
        float dt = Time.deltaTime;
        TankAnimator.SetBool(ControlsParameter, ControlsEnabled);
        if (ControlsEnabled)
        {
            Controls.enabled = true;
            if (Input.GetKey(KeyCode.W))
            {
                TankAnimator.SetBool(ForwardParameter, true);
                TankAnimator.SetBool(BackwardParameter, false);
                Speed = Mathf.Min(Speed + Acceleration * dt * 2.0f, MaxSpeed);
            }
            else if (Input.GetKey(KeyCode.S))
            {
                TankAnimator.SetBool(ForwardParameter, false);
                TankAnimator.SetBool(BackwardParameter, true);
                Speed = Mathf.Max(Speed - Acceleration * dt * 2.0f, -MaxSpeed);
            }
            else
            {
                TankAnimator.SetBool(ForwardParameter, false);
                TankAnimator.SetBool(BackwardParameter, false);
            }
            if (Input.GetKey(KeyCode.D))
                Turn = Mathf.Min(Turn + TurnAcceleration * dt * 2.0f, MaxTurn);
            else if (Input.GetKey(KeyCode.A))
                Turn = Mathf.Max(Turn - TurnAcceleration * dt * 2.0f, -MaxTurn);
        }
        else
        {
            Controls.enabled = false;
        }
        bool moving = Mathf.Abs(Speed) > 0.0f;
        foreach (TrailRenderer_Base trail in Trails)
            trail.Emitting = moving;
        Transform own = transform;
        own.position += own.forward * Speed * dt;
        own.RotateAround(own.position, own.up, Turn);
        Vector2 offset = TrackMaterial.mainTextureOffset;
        offset.x += Mathf.Sign(Speed) * Mathf.Lerp(0.0f, TrackScroll,
            Mathf.Abs(Speed / MaxSpeed) + Mathf.Abs(Turn / MaxTurn));
        TrackMaterial.mainTextureOffset = offset;
        Speed = Mathf.StepToward(Speed, 0.0f, SpeedDecay * dt);
        Turn = Mathf.StepToward(Turn, 0.0f, TurnDecay * dt);
    }
}

public class Projectile : MonoBehaviour
{
    public const string DestroyStep = "DestroyNow";

    public float Lifetime = 2.0f;
    public float Speed = 10.0f;

    void Start()
    {
        Invoke(DestroyStep, Lifetime);
    }

    void Update()
    {
        transform.position += transform.forward * Speed * Time.deltaTime;
    }

    void DestroyNow()
    {
        Destroy(gameObject);
    }
}

// Hops a lane sideways on A or D, carrying the points of its trails along so they do not streak across.
public class LaneHopper : MonoBehaviour
{
    public float Step = 1.0f;
    public bool ShiftTrails = true;

    void Update()
    {
        Vector3 v = Vector3.zero;
        if (Input.GetKeyDown(KeyCode.A))
            v = transform.right * Step;
        if (Input.GetKeyDown(KeyCode.D))
            v = -transform.right * Step;
        if (v == Vector3.zero)
            return;
        transform.Translate(v);
        if (!ShiftTrails)
            return;
        foreach (TrailRenderer_Base trail in GetComponentsInChildren<TrailRenderer_Base>())
            trail.ShiftAll(v);
    }
}

// Space launches a copy of Prefab at SpawnPoint while its own animation plays.
public class SpaceLauncher : MonoBehaviour
{
    public GameObject Prefab;
    public Transform SpawnPoint;

    void Update()
    {
        Animation own = animation;
        if (own != null && own.isPlaying)
            return;
        if (!Input.GetKeyDown(KeyCode.Space))
            return;
        if (own != null)
            own.Play();
        Instantiate(Prefab, SpawnPoint.position, SpawnPoint.rotation);
    }
}
