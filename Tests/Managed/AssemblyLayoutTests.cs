using System;
using System.IO;
using System.Reflection;
using NUnit.Framework;

namespace Nerra.Tests.Managed
{
    [TestFixture]
    public class AssemblyLayoutTests
    {
        static string ManagedDirectory
        {
            get { return Path.GetDirectoryName(typeof(AssemblyLayoutTests).Assembly.Location); }
        }

        [Test]
        public void GameAssemblyLoadsBesideTheEngine()
        {
            Assembly game = Assembly.LoadFrom(Path.Combine(ManagedDirectory, "Assembly-CSharp.dll"));
            Assert.AreEqual("Assembly-CSharp", game.GetName().Name);
        }

        [Test]
        public void EngineAssemblyCarriesItsName()
        {
            Assembly engine = Assembly.LoadFrom(Path.Combine(ManagedDirectory, "NerraEngine.dll"));
            Assert.AreEqual("NerraEngine", engine.GetName().Name);
        }
    }
}
