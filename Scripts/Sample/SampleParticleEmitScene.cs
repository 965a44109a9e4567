using NerraEngine;

// The particle-emit test scene: a particle system that emits nothing by itself before the sample camera, with the
// particle-emit panel on it. Each new capture is logged with its length and the particles read back.
public class SampleParticleEmitScene : MonoBehaviour
{
    ParticleEmitTest panel;
    ParticleSystem.Particle[] seen;

    void Start()
    {
        GameObject holder = new GameObject("Particle emit panel");
        holder.SetActive(false);
        // The system simulates in its own space, where the panel's emission point (the holder's world position)
        // lies as far again: the particles show at (20, 4.6, 5).
        holder.transform.position = new Vector3(10, 2.3f, 2.5f);
        ParticleSystem system = holder.AddComponent<ParticleSystem>();
        system.emissionRate = 0;
        if (holder.renderer == null)
            holder.AddComponent("ParticleSystemRenderer");
        // The sample scene's sparks lend their material.
        GameObject sparks = GameObject.Find("Sparks");
        if (sparks != null && sparks.renderer != null)
            holder.renderer.sharedMaterial = sparks.renderer.sharedMaterial;
        panel = holder.AddComponent<ParticleEmitTest>();
        holder.SetActive(true);
    }

    void Update()
    {
        if (panel == null || panel.capturedParticles == seen)
            return;
        seen = panel.capturedParticles;
        Debug.Log("SampleParticleEmitScene: captured " + seen.Length + ", live " +
            panel.particleSystem.GetParticles(new ParticleSystem.Particle[seen.Length]));
    }
}
