using NerraEngine;
using Vintar.Common;

// The quick-start level's sample part, before the game's quick-start behaviour beside it starts: the game
// server of the service settings and frames of 0.05 s; then it logs each change of the time scale and the
// practice fight once it is current.
public class SampleQuickStart : MonoBehaviour
{
    public const string LogPrefix = "SampleQuickStart: ";
    float scale = 1.0f;
    bool fightLogged;

    void Awake()
    {
        Time.captureFramerate = 20;
        SampleDemoParts.UseSettingsServer();
    }

    void Update()
    {
        if (Time.timeScale != scale)
        {
            scale = Time.timeScale;
            Debug.Log(LogPrefix + "time scale " + scale + " at " + Time.time.ToString("0.00") + " s");
        }
        Challenge current = ChallengeManager.CurrentChallenge;
        if (!fightLogged && current != null && current.Id == GameFlow.PracticeChallengeId)
        {
            fightLogged = true;
            Debug.Log(LogPrefix + "practice fight current, state " + GameFlow.State);
        }
    }
}
