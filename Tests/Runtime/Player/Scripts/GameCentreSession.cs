using System;
using System.IO;
using NerraEngine;
using NerraEngine.SocialPlatforms;
using NerraEngine.SocialPlatforms.GameCenter;

// Uses the game centre as a game does: signs in, reports an achievement's progress three times and 50 scores
// one after the other, then quits. Logs each answer and the process's address space before and after the
// scores.
public class GameCentreSession : MonoBehaviour
{
    const int kScores = 50;
    ISocialPlatform platform;
    int scoresAnswered;
    int scoresSucceeded;

    static long AddressSpaceKilobytes()
    {
        foreach (string line in File.ReadAllLines("/proc/self/status"))
            if (line.StartsWith("VmSize:"))
                return long.Parse(line.Substring(7).Trim().Split(' ')[0]);
        return -1;
    }

    void Start()
    {
        platform = new GameCenterPlatform();
        platform.Authenticate(platform.localUser, signedIn => {
            Debug.Log("GameCentreSession: authenticated " + signedIn);
            Report(50, () => Report(100, () => Report(100, ReportScores)));
        });
    }

    void Report(double progress, Action then)
    {
        platform.ReportProgress("first.win", progress, done => {
            Debug.Log("GameCentreSession: progress " + progress + " " + done);
            then();
        });
    }

    void ReportScores()
    {
        Debug.Log("GameCentreSession: address space before scores " + AddressSpaceKilobytes() + " kB");
        ReportScore(0);
    }

    void ReportScore(int index)
    {
        platform.ReportScore(1000 + index, "high.scores", done => {
            ++scoresAnswered;
            if (done)
                ++scoresSucceeded;
            if (index + 1 < kScores)
            {
                ReportScore(index + 1);
                return;
            }
            Debug.Log("GameCentreSession: scores " + scoresSucceeded + " of " + scoresAnswered);
            Debug.Log("GameCentreSession: address space after scores " + AddressSpaceKilobytes() + " kB");
            Application.Quit();
        });
    }
}
