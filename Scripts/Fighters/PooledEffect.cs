using NerraEngine;

// A pooled effect: the component the effect pool hands out for each effect prefab.
public class PooledEffect : MonoBehaviour
{
    // New particles of the effect's particle system start white and live lifetime seconds; an effect
    // without a particle system is left as it is.
    public static void SetLifetime(PooledEffect effect, float lifetime)
    {
        ParticleSystem particles = effect.particleSystem;
        if (particles == null)
            return;
        particles.startColor = new Color(1.0f, 1.0f, 1.0f, 1.0f);
        particles.startLifetime = lifetime;
    }

    // Ends the effect: it goes back to the effect pool.
    public void Stop(bool flag)
    {
        PoolRegistry.EffectPool.Despawn(this);
    }
}

// The countdown of a pooled effect: it goes back to the effect pool once its span of game time has passed.
public class CountdownEffect : MonoBehaviour
{
    float remaining;
    bool running;
    PooledEffect effect;

    // The effect's countdown (added when missing) from seconds.
    public static void Begin(PooledEffect effect, float seconds)
    {
        CountdownEffect countdown = effect.GetComponent<CountdownEffect>();
        if (countdown == null)
            countdown = effect.gameObject.AddComponent<CountdownEffect>();
        countdown.effect = effect;
        countdown.remaining = seconds;
        countdown.running = true;
    }

    void Update()
    {
        if (!running)
            return;
        remaining -= GameSpeed.DeltaTime;
        if (remaining > 0.0f)
            return;
        running = false;
        PoolRegistry.EffectPool.Despawn(effect);
    }
}
