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
}
