using System;
using NerraEngine;

// On the sample camera, which is the listener: measures on the mixer thread the RMS of what the listener hears
// (from the first block with sound on, the block it starts in left out) and logs it once, after 30 frames.
public class SampleEar : MonoBehaviour
{
    private readonly object gate = new object();
    private double sumOfSquares;
    private long samples;
    private bool heard;
    private int updates;
    private bool logged;

    void OnAudioFilterRead(float[] data, int channels)
    {
        double sum = 0;
        for (int i = 0; i < data.Length; ++i)
            sum += data[i] * data[i];
        lock (gate)
        {
            if (!heard)
            {
                heard = sum > 0;
                return;
            }
            sumOfSquares += sum;
            samples += data.Length;
        }
    }

    void Update()
    {
        ++updates;
        if (logged || updates < 30)
            return;
        double sum;
        long count;
        lock (gate)
        {
            sum = sumOfSquares;
            count = samples;
        }
        // A fifth of a second at least: 88 periods of the sample tone.
        if (count < 2 * 8820)
            return;
        logged = true;
        Debug.Log(string.Format("SampleEar: rms={0:F5} samples={1}", Math.Sqrt(sum / count), count));
    }
}
