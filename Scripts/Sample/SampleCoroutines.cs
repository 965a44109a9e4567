using System.Collections;
using NerraEngine;
using Vintar.Common;

// A smoke run of the coroutine services: a host sequence, a condition timeout and a coroutine job, each
// end logged, then the player quits.
public class SampleCoroutines : MonoBehaviour
{
    IEnumerator Start()
    {
        yield return CoroutineHost.RunInSequence(new object[] { null, CoroutineHost.WaitRealtime(0.05f, null) }, null);
        Debug.Log("SampleCoroutines: sequence ended");

        ConditionTimeout timeout = new ConditionTimeout { Timeout = 0.1f };
        yield return timeout.Start();
        Debug.Log("SampleCoroutines: timeout ended, timed out " + timeout.TimedOut);

        bool finished = false;
        CoroutineJob job = gameObject.AddComponent<CoroutineJobRunner>().Run(Frames(3));
        job.Finished += (sender, arguments) => finished = true;
        while (!finished)
            yield return null;
        Debug.Log("SampleCoroutines: job finished");
        Application.Quit();
    }

    static IEnumerator Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            yield return null;
    }
}
