using System;
using System.Collections.Generic;
using NerraEngine;

// Runs the camera moves and shakes. One move per key (the camera it moves); starting one for a key finishes
// the key's running move, and a completed move hands its key and successor back through Play, which chains
// and ends moves alike. Shakes jolt the main camera rig, one per key. Exactly the running moves' and shakes'
// steps are subscribed to FrameTick, which the runner's component raises once per frame. Main thread only.
public class CameraMoveRunner : MonoBehaviour
{
    static readonly Dictionary<NerraEngine.Object, CameraMove> activeMoves;
    static readonly Dictionary<NerraEngine.Object, Action> shakes;

    public static event Action FrameTick;

    // The component goes on the game's root object; without one (a scene started without the start-up), on
    // an object of its own at the top of the scene.
    static CameraMoveRunner()
    {
        activeMoves = new Dictionary<NerraEngine.Object, CameraMove>(4);
        shakes = new Dictionary<NerraEngine.Object, Action>(4);
        GameObject root = AppBootstrap.RootObject;
        if (root != null)
            root.AddComponent<CameraMoveRunner>();
        else
            UITools.AddChildWithComponent<CameraMoveRunner>(null);
    }

    void Update()
    {
        RaiseFrameTick();
    }

    // The runner's frame: one invocation of the event.
    public static void RaiseFrameTick()
    {
        GameUtils.InvokeIfSet(FrameTick);
    }

    // Makes sure the runner's component exists.
    public static void Init()
    {
    }

    public static int RunningMoves
    {
        get { return activeMoves.Count; }
    }

    public static int RunningShakes
    {
        get { return shakes.Count; }
    }

    // The running move of a key, or null.
    public static CameraMove GetMove(NerraEngine.Object key)
    {
        CameraMove move;
        return (object)key != null && activeMoves.TryGetValue(key, out move) ? move : null;
    }

    // The running shake of a key, or null.
    public static CameraShakeTick GetShake(NerraEngine.Object key)
    {
        Action step;
        return (object)key != null && shakes.TryGetValue(key, out step) ? (CameraShakeTick)step.Target : null;
    }

    // Whether FrameTick has subscribers.
    public static bool HasSubscribers
    {
        get { return FrameTick != null; }
    }

    // Starts the move on the key's camera, finishing the key's running move first; a null move ends the key's
    // run. A missing or destroyed key does nothing.
    public static void Play(Camera key, CameraMove move)
    {
        if (key == null)
            return;
        CameraMove running;
        if (!activeMoves.TryGetValue(key, out running))
        {
            if (move == null)
                return;
            activeMoves.Add(key, move);
            FrameTick += move.Tick;
            move.Start(key, Play);
            return;
        }
        FrameTick -= running.Tick;
        running.Finish();
        if (move == null)
        {
            activeMoves.Remove(key);
            return;
        }
        activeMoves[key] = move;
        FrameTick += move.Tick;
        move.Start(key, Play);
    }

    // A shake of strengthPercent % of a unit that fades out over duration seconds (1 when not above 0),
    // replacing the key's running shake. A missing or destroyed key does nothing.
    public static void Shake(NerraEngine.Object key, int strengthPercent, float duration)
    {
        if (key == null)
            return;
        Action old;
        if (shakes.TryGetValue(key, out old))
        {
            FrameTick -= old;
            shakes.Remove(key);
        }
        CameraShakeTick shake = new CameraShakeTick(key, strengthPercent * 0.01f, duration);
        Action step = shake.Tick;
        shakes.Add(key, step);
        FrameTick += step;
    }

    // Called by a shake whose amplitude ran out.
    internal static void EndShake(NerraEngine.Object key, Action step)
    {
        FrameTick -= step;
        Action stored;
        if (shakes.TryGetValue(key, out stored) && stored == step)
            shakes.Remove(key);
    }
}

// One running camera shake: each frame it jolts the main camera rig by its amplitude, which decays at its
// rate; it removes itself in the first frame after the amplitude reached 0. The offsets add up and stay.
public class CameraShakeTick
{
    public readonly NerraEngine.Object key;
    public float amplitude;
    public readonly float decay;

    public CameraShakeTick(NerraEngine.Object key, float amplitude, float duration)
    {
        this.key = key;
        this.amplitude = amplitude;
        decay = amplitude / (duration > 0.0f ? duration : 1.0f);
    }

    public void Tick()
    {
        if (amplitude > 0.0f)
        {
            // Without a rig the shake still fades, moving nothing.
            MainCameraRig rig = MainCameraRig.Instance;
            if (rig != null)
            {
                Transform t = rig.transform;
                t.position = t.position + NerraEngine.Random.insideUnitSphere * amplitude;
                Quaternion r = t.rotation;
                float x = r.x + NerraEngine.Random.Range(-amplitude, amplitude) * 0.2f;
                float y = r.y + NerraEngine.Random.Range(-amplitude, amplitude) * 0.2f;
                float z = r.z + NerraEngine.Random.Range(-amplitude, amplitude) * 0.2f;
                float w = r.w + NerraEngine.Random.Range(-amplitude, amplitude) * 0.2f;
                t.rotation = new Quaternion(x, y, z, w);
            }
            amplitude -= Time.deltaTime * decay;
            return;
        }
        CameraMoveRunner.EndShake(key, Tick);
    }
}
