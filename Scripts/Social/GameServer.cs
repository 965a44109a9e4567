using System;
using System.Collections.Generic;

// The game server's operations that no other service owns.
public static class GameServer
{
    // The users found by name; the list is empty (never null) on failure.
    public static void SearchUsers(string name, Action<List<ChallengeOpponent>, DownloadResult> callback)
    {
        DataParser.SearchUsers(name, callback);
    }
}
