using System;

// The results waiting to be sent to the game server. Nothing in the game queues one, so a send answers
// success at once.
public static class PendingResults
{
    public static void Send(Action<DownloadResult> callback)
    {
        GameUtils.InvokeIfSet(callback, DownloadResult.Success);
    }
}
