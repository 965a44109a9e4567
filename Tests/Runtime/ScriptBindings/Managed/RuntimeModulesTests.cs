using NerraScript.Lang;
using NerraUtilitiesWP8;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class RuntimeModulesTests
    {
        [Test]
        public void TheLanguageLibraryAnswersAnArraysLength()
        {
            Assert.AreEqual(0, Builtins.GetArrayLength(new int[0]));
            Assert.AreEqual(3, Builtins.GetArrayLength(new[] { "a", "b", "c" }));
            Assert.AreEqual(6, Builtins.GetArrayLength(new float[2, 3]));
            Assert.AreEqual("NerraScript.Lang", typeof(Builtins).Assembly.GetName().Name);
        }

        [Test]
        public void ThePlatformUtilitiesDoNothing()
        {
            bool called = false;
            TextCallback callback = text => called = true;
            PlatformUtilities.Send(null, null);
            PlatformUtilities.Send("target", "message");
            PlatformUtilities.Send(null, null, null);
            PlatformUtilities.Request(null, null, null);
            PlatformUtilities.Request("target", "message", callback);
            Assert.IsFalse(called);
            Assert.AreEqual("", PlatformUtilities.GetText());
            Assert.AreEqual("NerraUtilitiesWP8", typeof(PlatformUtilities).Assembly.GetName().Name);

            string received = null;
            TextCallback keep = text => received = text;
            keep("delivered");
            Assert.AreEqual("delivered", received);
        }
    }
}
