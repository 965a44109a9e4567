using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.AnimationTables
{
    // The table in the engine's runtime: built from the data the script assembly carries.
    [TestFixture]
    public class AnimationTableHostedTests
    {
        [Test]
        public void TheTableExistsOnceInitReturns()
        {
            Animations.Init();
            Assert.IsNotNull(Animations.table);
            Assert.AreEqual(7, Animations.table.Length);
            Anim cross = (Anim)Animations.GetCopy(5, Animations.Type.StrikeCross);
            Assert.AreEqual("StrikeCross", cross.Name);
            Assert.AreEqual(3, cross.Events.Count);
            Assert.AreEqual(new Vector3(0.0f, 1.4f, 1.75f), cross.GetParam(Animations.contactPointKey));
        }
    }
}
