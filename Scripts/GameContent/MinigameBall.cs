using System.Collections;
using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;
using Debug = NerraEngine.Debug;

// A ball of the ball mini-game, handed out by the ball pool: launched with a type and a flight pattern, it
// moves in screen pixels on game time, is placed into the scene through the second UI layer's camera, spins
// its pooled model and leaves play below or above the screen. Swipes through the screen's touches hit it;
// each type has its outcome. Pattern -10 is the ball the sensei holds and drops. Main thread only.
public class MinigameBall : MonoBehaviour
{
    public const string UnknownPatternText = "MinigameBall: unknown flight pattern {0}";
    public const string UnknownTypeText = "MinigameBall: no outcome for ball type {0}";
    // The models by type group: 30 and above, 20 to 29, 15 and 16, the rest of 10 to 19, below 10.
    public const string PowerUpModel = "BallModelOrange";
    public const string SpecialModel = "BallModelGreen";
    public const string DoubleModel = "BallModelBlue";
    public const string RegularModel = "BallModelRed";
    public const string BombModel = "BallModelGrey";
    // The hit effects: 20 and above, 10 to 19, below 10.
    public const string SpecialEffect = "fx_ball_glow";
    public const string RegularEffect = "fx_ball_spark";
    public const string BombEffect = "fx_ball_blast";
    public const float ShadowHeight = -1.648823f;
    // Layer B's, whose camera places the balls and draws them.
    public const int BallLayer = 10;
    // The models' radius in the ball's own units: a sphere of radius 0.5 at scale 0.5.
    public const float ModelRadius = 0.25f;
    // The depth in front of layer B's camera at which the balls fly (the depth index adds a little).
    public const float FlightDepth = 3.4f;
    public const string NoMenusText =
        "MinigameBall: not launched: the menus (the screen manager's layer B camera) or the ball screen are missing";

    public GameObject shadow;
    public AudioClip[] hitClips;
    public AudioClip hitClip;
    public AudioClip specialClip;
    public ModelRotator model;
    public Vector2 velocity;
    public Vector2 screenPosition;
    public FlightPattern pattern;
    public int depthIndex;
    public float gravity;
    public bool pendulumFromLeft;
    public Vector2 pivot;
    public int pendulumDamping;
    public int ropeLength;
    public float angle;
    public float angularAcceleration;
    public float angularVelocity;
    public float hitRadius;
    public float hitEnabledAt;
    public float hopStartTime;
    public int generation;
    public int hitSoundIntervalMs = 45;
    public float flyAwayGrowth;
    public bool hit;
    public float hopPause;
    public float hopMinDistance = 0.4f;
    public float hopSpeed = 3.0f;
    public float launchVerticalSpeed;
    public float baseScale;
    public float spinSpeed;
    public Vector3 modelRotation;
    public Vector2 hopTarget;
    public bool untouchable;
    public bool released;
    public Vector2 dropLaunchVelocity = new Vector2(0.1f, 1.93f);
    public Vector3 dropStep;
    public Vector3 holdOffset = new Vector3(0.0f, 0.05f, -0.14f);
    public bool hopping;
    public float heldScale = 1.728f;
    public float clock;
    public bool moveWhilePaused;
    // Reached the fighter after its hit.
    public bool caught;
    BallMinigameUI.BallType type;
    bool finished;
    int stage;
    Vector2 dropVelocity;
    // Taken anew by every launch: a fly-away ends once its ball was launched again or went back to the pool.
    int launchSerial;

    static RandomCycler<AudioClip> hitClipPicker;
    // On the monotonic clock, so that setting the wall clock back does not silence the sound.
    static long lastHitSoundTicks = long.MinValue / 2;

    public BallMinigameUI.BallType Type
    {
        get { return type; }
        set { type = value; }
    }

    public bool Finished
    {
        get { return finished; }
        set { finished = value; }
    }

    public int Stage
    {
        get { return stage; }
        set { stage = value; }
    }

    public Vector2 DropVelocity
    {
        get { return dropVelocity; }
        set { dropVelocity = value; }
    }

    public int LaunchSerial
    {
        get { return launchSerial; }
    }

    public void Launch(int ballType, int pattern, int depthIndex, int stage, float scale)
    {
        // Without the camera that places it and the screen it reports to, the ball would fail every frame.
        if (PlacingCamera() == null || BallMinigameUI.Instance == null)
        {
            Debug.LogError(NoMenusText);
            enabled = false;
            return;
        }
        enabled = true;
        untouchable = false;
        moveWhilePaused = false;
        released = false;
        caught = false;
        this.stage = stage;
        hitRadius = ballType == 0 || ballType == 1 ? 0.01825f : 0.0365f;
        baseScale = scale;
        hopTarget = Vector2.zero;
        flyAwayGrowth = 0.0f;
        spinSpeed = 0.0f;
        transform.localScale = new Vector3(scale, scale, scale);
        transform.position = new Vector3(10000.0f, 0.0f, 0.0f);
        launchVerticalSpeed = velocity.y;
        finished = false;
        angle = 0.1787237f;
        angularAcceleration = -0.05840637f;
        angularVelocity = -0.6177308f;
        generation = 0;
        hit = false;
        hopStartTime = clock;
        this.pattern = (FlightPattern)pattern;
        this.depthIndex = depthIndex;
        type = (BallMinigameUI.BallType)ballType;
        ++launchSerial;

        modelRotation = new Vector3(Random.Range(-50, -90), Random.Range(150, 210), Random.Range(0, 360));
        spinSpeed = 100.0f;

        if (pattern == 3)
        {
            pendulumFromLeft = screenPosition.x < Screen.width * 0.5f;
            pivot = screenPosition;
            ropeLength = Random.Range((int)(0.5f * Screen.height), (int)(0.9f * Screen.height));
            pendulumDamping = Random.Range(20, 40);
        }
        else if (pattern != 10)
        {
            gravity = 1.4045f;
            velocity *= 0.53f;
            if (pattern == 6)
            {
                velocity *= 1.5f;
                gravity *= 2.25f;
            }
        }

        string modelName;
        if (ballType >= 20)
            modelName = ballType >= 30 ? PowerUpModel : SpecialModel;
        else if (ballType == 15 || ballType == 16)
            modelName = DoubleModel;
        else if (ballType >= 10)
            modelName = RegularModel;
        else
            modelName = BombModel;
        model = PoolRegistry.PoolKind7.Spawn(modelName, gameObject);
        if (ballType >= 20)
        {
            velocity /= 1.5f;
            gravity /= 2.25f;
        }
        else if (ballType < 10)
        {
            modelRotation = new Vector3(Random.Range(0, 360), Random.Range(0, 360), Random.Range(0, 360));
            spinSpeed = 200.0f;
        }

        // The tutor's ball is drawn with the tutor that holds it.
        Transform holder = transform.parent;
        bool held = pattern == (int)FlightPattern.Held && holder != null;
        UITools.SetLayerRecursively(gameObject, held ? holder.gameObject.layer : BallLayer);
        model.SetRotation(modelRotation);
        hitEnabledAt = clock + 0.1f;
    }

    // Layer B's camera of the menus; null without the menus.
    public static Camera PlacingCamera()
    {
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        if (menus == null || menus.layerB == null)
            return null;
        return menus.layerB.camera;
    }

    // The world scale under which a ball of local scale s draws its model through the camera at s times its
    // hit radius (a share of the screen's height) at the flight depth.
    public static float WorldScaleFor(Camera camera, float hitRadius)
    {
        float viewHeight = 2.0f * FlightDepth * Mathf.Tan(0.5f * camera.fieldOfView * ((float)System.Math.PI / 180.0f));
        return hitRadius * viewHeight / ModelRadius;
    }

    public virtual void Catch(bool value)
    {
        caught = value;
    }

    public void SetModelRotation(Vector3 eulerAngles)
    {
        model.transform.localEulerAngles = eulerAngles;
    }

    public static int NegatedClamp(int value)
    {
        return -Mathf.Clamp(value, 0, 5);
    }

    void Update()
    {
        if (pattern == FlightPattern.Held)
        {
            UpdateHeld();
            return;
        }
        float dt = GameSpeed.DeltaTime;
        clock += dt;
        model.Spin(spinSpeed);
        if (hit)
            return;

        float height = Screen.height;
        switch (pattern)
        {
            case FlightPattern.Thrown:
            case FlightPattern.ThrownHigh:
            case FlightPattern.ThrownLow:
            case FlightPattern.Hover:
            case FlightPattern.FastThrow:
            case FlightPattern.HoverHigh:
                screenPosition += velocity * dt * height;
                if (screenPosition.y < -height || (screenPosition.y > 1.5f * height && !untouchable))
                    Escape();
                break;
            case FlightPattern.Pendulum:
                if (angle > 0.2f)
                    Escape();
                break;
            case FlightPattern.Standing:
            case FlightPattern.Placed:
                break;
            case FlightPattern.Bounce:
                screenPosition += velocity * dt * height;
                if (velocity.y < 0.0f && screenPosition.y < -0.1f * height)
                    velocity = new Vector2(-velocity.x, 0.5f * launchVerticalSpeed);
                break;
            case FlightPattern.Hop:
                Hop();
                break;
            default:
                Debug.LogError(string.Format(UnknownPatternText, (int)pattern));
                break;
        }

        if (!finished && (GameSpeed.Factor != 0.0f || moveWhilePaused))
        {
            Camera camera = ServiceObjectStartup.ScreenManager.layerB.camera;
            transform.position = camera.ScreenToWorldPoint(
                new Vector3(screenPosition.x, screenPosition.y, FlightDepth + 0.05f * depthIndex));
            if (BallMinigameUI.Instance.touches != null && hitEnabledAt < clock)
                HitTest();
        }
        PlaceShadow();
    }

    void Hop()
    {
        if (clock < hopStartTime + hopPause)
            return;
        float width = Screen.width;
        if (!hopping)
        {
            float distance = 0.0f;
            while (distance < hopMinDistance * width)
            {
                hopTarget = new Vector2(Random.Range(0.1f, 0.9f) * width, Random.Range(0.1f, 0.9f) * Screen.height);
                distance = Vector2.Distance(hopTarget, screenPosition);
            }
        }
        hopping = true;
        float f = (clock - (hopStartTime + hopPause)) * hopSpeed;
        screenPosition = Vector2.Lerp(screenPosition, hopTarget, f);
        if (f > 1.0f)
        {
            hopping = false;
            hopStartTime = clock;
        }
    }

    void UpdateHeld()
    {
        BallMinigameUI screen = BallMinigameUI.Instance;
        Transform playArea = screen.playArea.transform;
        if (!released)
        {
            if (transform.parent != playArea)
            {
                UserInformation user = UserManager.CurrentUser;
                dropVelocity = user != null && user.progressLevel == 1 ? dropLaunchVelocity * 0.75f : dropLaunchVelocity;
                baseScale = heldScale;
                transform.localPosition = holdOffset;
                model.transform.localEulerAngles = new Vector3(-53.0f, 117.0f, 82.0f);
                shadow.SetActive(false);
            }
            return;
        }
        shadow.SetActive(true);
        Vector3 euler = transform.localEulerAngles;
        if (euler != Vector3.zero)
        {
            model.transform.localEulerAngles = -euler;
            transform.localEulerAngles = Vector3.zero;
        }
        transform.parent = playArea;
        transform.position += dropStep * Time.deltaTime;
        float s = Mathf.Clamp(transform.localScale.x + Time.deltaTime * 1.8f, 0.0f, heldScale);
        transform.localScale = new Vector3(s, s, s);
        PlaceShadow();
        model.Spin(spinSpeed * 3.0f);
        if (transform.position.y < -2.0f)
        {
            released = false;
            Escape();
        }
    }

    void LateUpdate()
    {
        if (!(GameSpeed.Factor > 0.0f))
            return;
        if (pattern == FlightPattern.Standing || pattern == FlightPattern.Placed || pattern == FlightPattern.Held ||
            pattern == FlightPattern.Hop)
            return;
        float dt = GameSpeed.DeltaTime;
        switch (pattern)
        {
            case FlightPattern.Thrown:
            case FlightPattern.ThrownHigh:
            case FlightPattern.ThrownLow:
            case FlightPattern.FastThrow:
            case FlightPattern.Bounce:
                velocity.y -= dt * gravity;
                break;
            case FlightPattern.Hover:
            case FlightPattern.HoverHigh:
                if (velocity.y <= 0.0f)
                    velocity.y = 0.0f;
                else
                    velocity.y -= dt * gravity;
                break;
            case FlightPattern.Pendulum:
            {
                float sx = (float)(int)(Mathf.Sin(angle) * ropeLength);
                float cy = (float)(int)(Mathf.Cos(angle) * ropeLength);
                angularAcceleration = (-9.81f / pendulumDamping) * Mathf.Sin(angle);
                angularVelocity += angularAcceleration * dt * 2.12f;
                angle += angularVelocity * dt * 2.12f;
                float x = pendulumFromLeft ? pivot.x - sx : pivot.x + sx;
                screenPosition = new Vector2(x, -(pivot.y + cy));
                break;
            }
            default:
                Debug.LogError(string.Format(UnknownPatternText, (int)pattern));
                break;
        }
    }

    void FixedUpdate()
    {
        if (pattern != FlightPattern.Held || !released)
            return;
        float factor = GameSpeed.Factor;
        dropVelocity.y -= 0.05f * factor;
        dropStep = new Vector3(dropVelocity.x, dropVelocity.y, 0.0f) * factor;
    }

    void PlaceShadow()
    {
        Vector3 at = transform.position;
        shadow.transform.position = new Vector3(at.x, ShadowHeight, at.z);
    }

    // The points a touch sweeps this frame: its position alone on its slot's first frame (no previous position
    // in the slot's own entry), else ten from it toward its previous one, the position itself left out.
    public Vector2[] GetSwipePath(TouchSwipe touch, int index)
    {
        if (touch == null)
            return new Vector2[0];
        Vector2[] previous = BallMinigameUI.Instance.previousTouchPositions;
        Vector2 current = touch.currentPosition;
        if (index >= previous.Length || previous[index] == Vector2.zero)
            return new Vector2[] { current };
        Vector2 from = previous[index];
        Vector2[] path = new Vector2[10];
        for (int k = 1; k <= 10; ++k)
            path[k - 1] = Vector2.Lerp(current, from, k / 10.0f);
        return path;
    }

    // Every touch's swipe path in turn against the ball; at most one hit a frame.
    public void HitTest()
    {
        BallMinigameUI screen = BallMinigameUI.Instance;
        TouchSwipe[] touches = screen.touches;
        bool knocked = false;
        for (int i = 0; i < touches.Length; ++i)
        {
            Vector2[] path = GetSwipePath(touches[i], i);
            for (int k = 0; k < path.Length; ++k)
            {
                if (hit)
                    continue;
                float reach = Screen.height * hitRadius * transform.localScale.x;
                if (Vector2.Distance(path[k], screenPosition) < reach && !untouchable)
                    knocked |= HitBy(path[k], screen);
            }
        }
        if (knocked)
            hit = false;
    }

    // The outcome of a hit by point; true when the ball was knocked away and flies on.
    bool HitBy(Vector2 point, BallMinigameUI screen)
    {
        hit = true;
        int t = (int)type;
        if (t >= 20)
        {
            SpawnEffect(SpecialEffect, 1.0f, 0.3f);
            screen.ShowHitLabel(stage, t);
        }
        else if (t >= 10)
        {
            SpawnEffect(RegularEffect, t == 15 ? 0.7f : 0.5f, 0.3f);
            screen.ShowHitLabel(stage, t);
        }
        else
        {
            SpawnEffect(BombEffect, 2.0f, 0.5f);
            screen.NoteRegularHit();
        }

        switch (t)
        {
            case 0:
                PlayHitClip();
                screen.OnBombHit(this);
                Despawn();
                break;
            case 1:
                PlayHitClip();
                screen.OnType1Hit();
                screen.OnBombHit(this);
                Despawn();
                break;
            case 10:
                PlayRandomHitSound();
                FlyToTarget();
                screen.AddHits(1);
                break;
            case 11:
                FlyToTarget();
                break;
            case 12:
                velocity = 2.0f * (screenPosition - point).normalized;
                hitEnabledAt = clock + 0.1f;
                screen.AddHits(1);
                return true;
            case 13:
                Split(screen);
                FlyToTarget();
                break;
            case 15:
            case 16:
                PlayRandomHitSound();
                FlyToTarget();
                screen.AddHits(2);
                break;
            case 20:
                screen.OnType20Hit();
                Despawn();
                screen.AddHits(1);
                break;
            case 21:
                Despawn();
                screen.AddHits(1);
                break;
            case 22:
                screen.OnType22Hit();
                Despawn();
                screen.AddHits(1);
                break;
            case 23:
            case 37:
                if (t == 37)
                    PlaySpecialClip();
                if (generation < 5)
                    Clone(screen);
                FlyToTarget();
                screen.AddHits(1);
                break;
            case 30:
            case 32:
            case 34:
            case 35:
            case 41:
                PlaySpecialClip();
                screen.ApplyPowerUp(t);
                Despawn();
                screen.AddHits(1);
                break;
            case 31:
            case 36:
                PlaySpecialClip();
                Despawn();
                screen.ApplyPowerUp(t);
                screen.AddHits(1);
                break;
            default:
                Debug.LogError(string.Format(UnknownTypeText, t));
                Despawn();
                break;
        }
        return false;
    }

    GameObject ParentObject()
    {
        Transform parent = transform.parent;
        return parent != null ? parent.gameObject : null;
    }

    void Split(BallMinigameUI screen)
    {
        for (int k = -1; k <= 1; k += 2)
        {
            MinigameBall child = PoolRegistry.PoolKind6.Spawn(screen.ballPrefabName, ParentObject());
            child.Launch(13, 0, depthIndex, -1, 2.0f);
            child.screenPosition = screenPosition;
            child.hitRadius = hitRadius * 0.95f;
            child.velocity = new Vector2(k * 1.0f, 1.0f);
            Vector3 s = transform.localScale;
            if (s.x >= s.y && s.x >= s.z)
                s.x *= 0.95f;
            else if (s.y >= s.x && s.y >= s.z)
                s.y *= 0.95f;
            else
                s.z *= 0.95f;
            child.transform.localScale = s;
        }
    }

    void Clone(BallMinigameUI screen)
    {
        MinigameBall child = PoolRegistry.PoolKind6.Spawn(screen.ballPrefabName, ParentObject());
        child.enabled = true;
        child.Launch(23, 4, depthIndex, -1, 2.0f);
        child.generation = generation + 1;
        float width = Screen.width;
        float height = Screen.height;
        Vector2 q;
        float distance;
        do
        {
            q = new Vector2(Random.Range(0.1f, 0.9f) * width, Random.Range(0.1f, 0.9f) * height);
            distance = Vector2.Distance(q, screenPosition);
        } while (distance < 0.1f * width || distance > 0.5f * width);
        child.screenPosition = q;
    }

    public void SpawnEffect(string effectName, float startSize, float startLifetime)
    {
        PooledEffect effect = PoolRegistry.EffectPool.Spawn(effectName, ParentObject());
        PooledEffect.SetParticleStart(effect, startLifetime);
        effect.transform.position = transform.position;
        GameUtils.SetLayerRecursively(effect.gameObject, BallLayer);
        ParticleSystem particles = effect.particleSystem;
        if (particles != null)
            particles.startSize = startSize;
        List<PooledEffect> effects = BallMinigameUI.Instance.activeEffects;
        effects.Remove(effect);
        effects.Add(effect);
    }

    public void FlyToTarget()
    {
        Vector3 target;
        float speed = BallMinigameUI.Instance.GetFlyAwayTarget(out target);
        CoroutineHost.Start(FlyToTargetRoutine(speed, target));
    }

    // Still this flight: not launched again and not back in the pool since serial was taken.
    bool StillFlying(int serial)
    {
        return this != null && serial == launchSerial && PoolRegistry.PoolKind6.IsActive(this);
    }

    public IEnumerator FlyToTargetRoutine(float speed, Vector3 target)
    {
        int serial = launchSerial;
        finished = true;
        float t = 0.0f;
        Vector3 start = transform.position;
        BallMinigameUI screen = BallMinigameUI.Instance;
        Vector3 anchorAt = screen.anchor.transform.position + new Vector3(0.0f, 2.0f, 0.0f) -
            new Vector3(0.0f, 0.0f, 3.626224f);
        screen.marker.transform.position = new Vector3(anchorAt.x, ShadowHeight, anchorAt.z);
        float a0 = 0.4f / speed;
        bool squashSideways = Random.Range(0, 2) == 1;
        while (t < 1.0f)
        {
            float w = 2.5f * speed * Mathf.Abs(a0 - t);
            float q = Mathf.Lerp(0.86f, 1.0f, w);
            if (model != null)
            {
                float q2 = Mathf.Pow(q, 2.0f);
                model.transform.localScale = squashSideways ? new Vector3(1.0f / q, q2, 1.0f / q)
                    : new Vector3(q2, 1.0f / q, 1.0f / q);
            }
            t += GameSpeed.DeltaTime * speed;
            float u = (t - a0) * (1.0f + a0);
            transform.position = Vector3.Lerp(start, target, u);
            float grown = baseScale + u * flyAwayGrowth;
            transform.localScale = new Vector3(grown, grown, grown);
            yield return null;
            if (!StillFlying(serial))
                yield break;
            PlaceShadow();
        }
        t = 1.0f;
        float end = baseScale + flyAwayGrowth;
        transform.localScale = new Vector3(end, end, end);
        transform.position = target;
        screen.OnBallCaught(this);
        yield return null;
        if (!StillFlying(serial))
            yield break;

        Vector3 kick = new Vector3(Random.Range(7, 10), Random.Range(6, 8), 2.0f);
        if (Random.Range(0, 2) == 0)
            kick.x = -kick.x;
        Vector3 endPoint = target + kick;
        t = 0.0f;
        while (t < 1.0f)
        {
            float dt = GameSpeed.DeltaTime;
            t += dt * 3.0f;
            transform.position = Vector3.Lerp(target, endPoint, t);
            endPoint += new Vector3(0.0f, -1.0f, 0.0f) * dt * 20.0f;
            yield return null;
            if (!StillFlying(serial))
                yield break;
            PlaceShadow();
        }
        t = 1.0f;
        transform.position = Vector3.Lerp(target, endPoint, t);
        yield return null;
        if (!StillFlying(serial))
            yield break;
        Despawn();
    }

    // Ticks of 100 ns on the player's real-time clock (which a stepped run moves by its frames).
    static long MonotonicTicks()
    {
        return (long)((double)Time.realtimeSinceStartup * 10000000.0);
    }

    // One clip of the shared picker (made by the first ball that has clips), at most one per interval across
    // all balls.
    public void PlayRandomHitSound()
    {
        // A ball without clips makes no picker: one over no clips would fail on every hit.
        if (hitClipPicker == null && hitClips != null && hitClips.Length > 0)
            hitClipPicker = new RandomCycler<AudioClip>(hitClips);
        if (hitClipPicker == null)
            return;
        long now = MonotonicTicks();
        if (now - lastHitSoundTicks > hitSoundIntervalMs * 10000L)
        {
            SoundsManager.PlayEffect(hitClipPicker.Next());
            lastHitSoundTicks = MonotonicTicks();
        }
    }

    public void PlayHitClip()
    {
        SoundsManager.PlayEffect(hitClip);
    }

    public void PlaySpecialClip()
    {
        SoundsManager.PlayEffect(specialClip);
    }

    // Left play unhit: the screen counts the miss.
    public void Escape()
    {
        BallMinigameUI screen = BallMinigameUI.Instance;
        screen.missedTypes.Add(type);
        if ((int)type >= 10)
            screen.missCounter = 0;
        Despawn();
    }

    public void Despawn()
    {
        finished = true;
        PoolRegistry.PoolKind7.Despawn(model);
        model = null;
        PoolRegistry.PoolKind6.Despawn(this);
    }
}
