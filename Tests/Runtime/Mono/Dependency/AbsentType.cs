namespace Nerra.Tests.Dependency
{
    // Compiled against by the test scripts but never copied beside them: signatures that use it
    // cannot be loaded.
    public class AbsentType
    {
    }
}
