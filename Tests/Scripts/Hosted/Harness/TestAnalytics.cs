using System.Reflection;
using Vintar.Plugins.Flurry;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    public static class TestAnalytics
    {
        // The analytics plug-in with no implementation again: the next Init makes a new one over the test's ads
        // and analytics stand-in.
        public static void Forget()
        {
            typeof(FlurryPlugin).GetField("implementation", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, null);
        }
    }
}
