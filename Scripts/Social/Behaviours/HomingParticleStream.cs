using System;
using NerraEngine;

// A stream of particles that leaves a source and curves towards two targets: even-numbered particles to
// the first, odd-numbered ones to the second. Two end effects stay on the targets while it runs. When none
// of the watched systems plays any more, the stream switches itself off and reports once. Its buffers and
// random tables are made once; a frame allocates nothing.
public class HomingParticleStream : MonoBehaviour
{
    const int TableSize = 10;

    public Transform targetA;
    public Transform targetB;
    public Transform source;
    public ParticleSystem system;
    public Component endEffectA;
    public Component endEffectB;
    public ParticleSystem[] waitSystems;
    public float turnRate = 0.3f;
    public float speed = 2.0f;
    public int maxParticles = 100;

    [NonSerialized] public ParticleSystem.Particle[] buffer;
    [NonSerialized] public Transform ownTransform;
    [NonSerialized] public Transform endTransformA;
    [NonSerialized] public Transform endTransformB;
    [NonSerialized] public Vector3[] upVectors;
    [NonSerialized] public Vector3[] launchJitter;
    [NonSerialized] public Vector3[] spawnJitter;
    [NonSerialized] public Action onFinished;

    bool ready;

    // Start switches the stream off, unless a Play before it has switched it on already.
    void Start()
    {
        if (ready)
            return;
        SetUp();
        enabled = false;
    }

    void SetUp()
    {
        ready = true;
        ownTransform = transform;
        endTransformA = endEffectA != null ? endEffectA.transform : null;
        endTransformB = endEffectB != null ? endEffectB.transform : null;
        if (maxParticles < 0)
            maxParticles = 0;
        buffer = new ParticleSystem.Particle[maxParticles];
        upVectors = RandomTable(1.0f);
        launchJitter = RandomTable(0.2f);
        spawnJitter = RandomTable(0.1f);
    }

    static Vector3[] RandomTable(float extent)
    {
        Vector3[] table = new Vector3[TableSize];
        for (int i = 0; i < TableSize; ++i)
        {
            table[i] = new Vector3(NerraEngine.Random.Range(-extent, extent), NerraEngine.Random.Range(-extent, extent),
                NerraEngine.Random.Range(-extent, extent));
        }
        return table;
    }

    static Vector3 RandomEntry(Vector3[] table)
    {
        return table[NerraEngine.Random.Range(0, table.Length)];
    }

    // Nothing happens unless all three transforms are given.
    public void Play(Transform from, Transform toA, Transform toB, Action finished)
    {
        if (from == null || toA == null || toB == null)
            return;
        if (!ready)
            SetUp();
        source = from;
        targetA = toA;
        targetB = toB;
        if (system != null)
        {
            system.Clear();
            system.Play();
        }
        enabled = true;
        onFinished = finished;
    }

    // Keeps onFinished without calling it.
    public void Stop()
    {
        enabled = false;
        if (system != null)
        {
            system.Clear();
            system.Stop();
        }
    }

    bool AnyWatchedSystemPlays()
    {
        if (waitSystems == null)
            return false;
        for (int i = 0; i < waitSystems.Length; ++i)
        {
            if (waitSystems[i] != null && waitSystems[i].isPlaying)
                return true;
        }
        return false;
    }

    // Public so that a caller can run a frame of the stream without the engine.
    public void Update()
    {
        if (!AnyWatchedSystemPlays())
        {
            enabled = false;
            Action finished = onFinished;
            onFinished = null;
            if (finished != null)
                finished();
            return;
        }
        if (source == null || targetA == null || targetB == null)
            return;
        ownTransform.position = source.position;
        Steer(particleSystem);
        PlaceEndEffect(endTransformA, targetA);
        PlaceEndEffect(endTransformB, targetB);
    }

    void Steer(ParticleSystem own)
    {
        if (own == null)
            return;
        int count = own.GetParticles(buffer);
        if (count <= 0)
            return;
        Vector3 forward = source.forward;
        Vector3 positionA = targetA.position;
        Vector3 positionB = targetB.position;
        float blend = turnRate * GameSpeedManager.DeltaTime;
        for (int i = 0; i < count; ++i)
        {
            Vector3 velocity = buffer[i].velocity;
            Vector3 position = buffer[i].position;
            // Not launched yet.
            if (velocity.x + velocity.y + velocity.z == 0.0f)
            {
                velocity = (forward + RandomEntry(launchJitter)) * speed;
                position = position + RandomEntry(spawnJitter);
                buffer[i].position = position;
            }
            Vector3 target = (i & 1) == 0 ? positionA : positionB;
            Quaternion desired = Quaternion.LookRotation(target - position, RandomEntry(upVectors));
            Quaternion current = Quaternion.LookRotation(velocity, RandomEntry(upVectors));
            Quaternion rotation = Quaternion.Lerp(current, desired, blend);
            buffer[i].velocity = rotation * Vector3.forward * speed;
        }
        own.SetParticles(buffer, count);
    }

    static void PlaceEndEffect(Transform effect, Transform target)
    {
        if (effect == null)
            return;
        effect.position = target.position;
        effect.rotation = target.rotation;
    }
}
