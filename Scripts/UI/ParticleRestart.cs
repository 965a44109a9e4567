using System.Collections;
using NerraEngine;

// Holds the emission of the object's particle systems back for one frame, then plays them all.
public class ParticleRestart : MonoBehaviour
{
    public const string StartRoutine = "StartEmittingNextFrame";

    public ParticleSystem[] systems;

    public void Start()
    {
        systems = GetComponentsInChildren<ParticleSystem>();
        for (int i = 0; i < systems.Length; ++i)
            systems[i].enableEmission = false;
        StartCoroutine(StartRoutine);
    }

    private IEnumerator StartEmittingNextFrame()
    {
        yield return null;
        for (int i = 0; i < systems.Length; ++i)
        {
            if (systems[i] == null)
                continue;
            systems[i].enableEmission = true;
            systems[i].Play(true);
        }
    }
}
