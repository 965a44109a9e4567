using System;
using NerraEngine;

// On the sample camera, which is the listener: measures on the mixer thread the level of the sample tone (441 Hz)
// in what the listener hears, from the first block with sound on (the block it starts in left out), and logs its
// RMS once, after 30 frames. Each channel is projected on the tone's sine and cosine over whole periods of it at
// the 44100 Hz output rate, so that other sounds at its multiples (the title's music loop, 882 Hz) add nothing.
public class SampleEar : MonoBehaviour
{
    private const double OutputRate = 44100.0;
    private const double ToneHertz = 441.0;
    // Half a second: 220 periods of the tone.
    private const int MeasuredFrames = 22000;

    private readonly object gate = new object();
    private double[] sines;
    private double[] cosines;
    private int frames;
    private bool heard;
    private int updates;
    private bool logged;

    void OnAudioFilterRead(float[] data, int channels)
    {
        lock (gate)
        {
            if (!heard)
            {
                for (int i = 0; i < data.Length && !heard; ++i)
                    heard = data[i] != 0;
                return;
            }
            if (sines == null)
            {
                sines = new double[channels];
                cosines = new double[channels];
            }
            for (int i = 0; i + channels <= data.Length && frames < MeasuredFrames; i += channels, ++frames)
            {
                double phase = 2.0 * Math.PI * ToneHertz * frames / OutputRate;
                double sine = Math.Sin(phase);
                double cosine = Math.Cos(phase);
                for (int c = 0; c < channels && c < sines.Length; ++c)
                {
                    sines[c] += data[i + c] * sine;
                    cosines[c] += data[i + c] * cosine;
                }
            }
        }
    }

    void Update()
    {
        ++updates;
        if (logged || updates < 30)
            return;
        double meanSquare = 0;
        int channels;
        lock (gate)
        {
            if (frames < MeasuredFrames)
                return;
            channels = sines.Length;
            // A sine of amplitude a gives sums of a * frames / 2 over whole periods; its RMS is a / sqrt(2).
            for (int c = 0; c < channels; ++c)
            {
                double amplitude = 2.0 * Math.Sqrt(sines[c] * sines[c] + cosines[c] * cosines[c]) / frames;
                meanSquare += amplitude * amplitude / 2.0 / channels;
            }
        }
        logged = true;
        Debug.Log(string.Format("SampleEar: rms={0:F5} samples={1}", Math.Sqrt(meanSquare), MeasuredFrames * channels));
    }
}
