using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The player data's name map holds "Diffuse"; the run is repeated on an ES 2 device.
    [TestFixture]
    public class ShaderBindingTests
    {
        [Test]
        public void FindAnswersTheMappedShaderRunnableOnTheDevice()
        {
            Shader diffuse = Shader.Find("Diffuse");
            Assert.IsNotNull(diffuse);
            Assert.AreEqual("Diffuse", diffuse.name);
            Assert.IsTrue(diffuse.isSupported);
        }

        [TestCase(" Diffuse", true)]   // an old built-in name, renamed
        [TestCase("diffuse", false)]   // names are matched exactly
        [TestCase("Hidden/Absent", false)]
        [TestCase("", false)]
        public void FindMatchesNamesAsTheNameMapHoldsThem(string name, bool found)
        {
            Shader shader = Shader.Find(name);
            if (found)
                Assert.AreEqual(Shader.Find("Diffuse"), shader);
            else
                Assert.IsNull(shader);
        }

        [Test]
        public void PropertyToIDIsStablePerName()
        {
            Assert.AreEqual(Shader.PropertyToID("_Color"), Shader.PropertyToID("_Color"));
            Assert.AreNotEqual(Shader.PropertyToID("_Color"), Shader.PropertyToID("_MainTex"));
            Assert.AreEqual(-1, Shader.PropertyToID(null));
        }
    }
}
