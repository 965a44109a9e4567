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
            Assert.AreEqual(4, cross.Events.Count);
            Assert.AreEqual(1, cross.Events.FindAll(e => e.Frame == 24.5f && e.Event is EffectAnimEvent &&
                ((EffectAnimEvent)e.Event).Prefab == "fx_strike_sound").Count, "the blow's strike sound at its contact");
            Assert.AreEqual(new Vector3(0.0f, 1.4f, 1.75f), cross.GetParam(Animations.contactPointKey));
        }
    }
}
