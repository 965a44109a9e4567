using NerraEngine;

// A developer panel that emits the typed-in number of blue particles from its object's particle system, keeps
// them, and from then on gives every kept particle a random colour each frame, writing them all back.
public class ParticleEmitTest : MonoBehaviour
{
    public const string EmitCaption = "Emit";
    public const float EmitSize = 1;
    public const float EmitLifetime = 5;

    public string countText = "100";
    public ParticleSystem.Particle[] capturedParticles = null;

    void Start()
    {
        if (GetComponent<MeshFilter>() == null)
            gameObject.AddComponent<MeshFilter>();
    }

    void Update()
    {
        if (capturedParticles == null)
            return;
        for (int i = 0; i < capturedParticles.Length; ++i)
        {
            byte r = (byte)Random.Range(0, 256);
            byte g = (byte)Random.Range(0, 256);
            byte b = (byte)Random.Range(0, 256);
            byte a = (byte)Random.Range(0, 256);
            capturedParticles[i].color = new Color32(r, g, b, a);
        }
        particleSystem.SetParticles(capturedParticles, capturedParticles.Length);
    }

    void OnGUI()
    {
        countText = GUI.TextField(new Rect(100, 0, 100, 50), countText);
        if (!GUI.Button(new Rect(0, 0, 100, 100), EmitCaption))
            return;
        // A text that is no count throws here, before anything is emitted or replaced.
        int count = int.Parse(countText);
        capturedParticles = new ParticleSystem.Particle[count];
        ParticleSystem system = particleSystem;
        Color32 blue = new Color32(0, 0, 255, 255);
        for (int i = 0; i < count; ++i)
        {
            float x = Random.Range(-1f, 1f);
            float y = Random.Range(-1f, 1f);
            float z = Random.Range(-1f, 1f);
            system.Emit(transform.position, new Vector3(x, y, z), EmitSize, EmitLifetime, blue);
        }
        system.GetParticles(capturedParticles);
    }
}
