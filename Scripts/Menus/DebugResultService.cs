// The development builds' forced match result: records the three flags it was last given.
public static class DebugResultService
{
    public static int Calls;
    public static bool FlagA, FlagB, FlagC;

    public static void Force(bool a, bool b, bool c)
    {
        Calls++;
        FlagA = a;
        FlagB = b;
        FlagC = c;
    }
}
