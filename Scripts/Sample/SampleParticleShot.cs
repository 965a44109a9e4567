using NerraEngine;

// Takes the screenshot "particles.png" (in the documents folder) in the 30th frame of its object.
public class SampleParticleShot : MonoBehaviour
{
    int frames;

    void Update()
    {
        ++frames;
        if (frames == 30)
            Application.CaptureScreenshot("particles.png");
    }
}
