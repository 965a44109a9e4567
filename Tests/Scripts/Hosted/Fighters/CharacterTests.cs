using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // Bone offsets on a pooled fighter's bones, frames driven on the scripted clock.
    [TestFixture]
    public class BoneOffsetTests
    {
        [Test]
        public void TheFighterHandsOutOneOffsetPerBoneWhichAddsItsOffsetsEachFrame()
        {
            GameObject holder = new GameObject("Stage");
            try
            {
                Character fighter = PoolRegistry.CharacterPool.Spawn("FighterTomas", holder);
                Transform head = fighter.transform.Find("Head");
                Vector3 start = head.localPosition;
                BoneOffset offset = fighter.GetOrAddBoneOffset(head);
                Assert.AreSame(offset, fighter.GetOrAddBoneOffset(head), "cached");
                Assert.AreSame(offset, head.GetComponent<BoneOffset>());
                Assert.AreEqual(1, head.GetComponents<BoneOffset>().Length);
                offset.SetOffsets(new Vector3(0.0f, 0.1f, 0.0f), new Vector3(0.0f, 0.0f, 2.0f), new Vector3(0.05f, 0.0f, 0.0f));
                offset.Set(new Vector3(1.0f, 2.0f, 3.0f), 30.0f, 0.5f);
                TestHost.DrivenFrameLoop(2, 0.1f);
                // Nothing animates the head here, so each frame's offsets add up.
                Assert.Less((head.localPosition - (start + new Vector3(0.0f, 0.2f, 0.0f))).magnitude, 1e-5f);
                Assert.AreEqual(4.0f, head.localEulerAngles.z, 1e-3f);
                Assert.AreEqual(0.45f, head.localScale.x, 1e-5f);
                Assert.AreEqual(30.0f, offset.Degrees);
                NerraEngine.Object.DestroyImmediate(offset);
                head.localPosition = start;
                head.localEulerAngles = Vector3.zero;
                head.localScale = new Vector3(0.35f, 0.35f, 0.35f);
                PoolRegistry.CharacterPool.Despawn(fighter);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }
    }

    // The fighter's owner state and idle moves on a pooled fighter.
    [TestFixture]
    public class CharacterStateTests
    {
        [TestCase(1, 1.0f)]
        [TestCase(50, 1.05f)]
        [TestCase(99, 1.1f)]
        public void TheOwnersLevelSetsTheFightersSize(int level, float scale)
        {
            Character fighter = PoolRegistry.CharacterPool.Spawn("FighterSela");
            try
            {
                CharacterInformation owner = new CharacterInformation();
                owner.levelEntry = new CharacterLevel(level, 0, 0);
                fighter.SetInformation(owner);
                Assert.AreEqual(scale, fighter.transform.localScale.x, 1e-3f);
                Assert.AreEqual(fighter.transform.localScale.x, fighter.transform.localScale.z);
                fighter.SetInformation(null);
                Assert.AreEqual(Vector3.one, fighter.transform.localScale);
            }
            finally
            {
                PoolRegistry.CharacterPool.Despawn(fighter);
            }
        }

        [Test]
        public void MovesKeepRunningWeightsAndAReturnedFighterIsFresh()
        {
            Character fighter = PoolRegistry.CharacterPool.Spawn("FighterSela");
            fighter.SetMoves(new[] { new WeightedMove(7, 92), new WeightedMove(8, 2), new WeightedMove(9, 2),
                new WeightedMove(10, 2), new WeightedMove(11, 2) });
            CollectionAssert.AreEqual(new[] { 92, 94, 96, 98, 100 }, fighter.Moves.ConvertAll(m => m.Weight));
            CollectionAssert.AreEqual(new[] { 7, 8, 9, 10, 11 }, fighter.Moves.ConvertAll(m => m.Id));
            CharacterInformation owner = new CharacterInformation();
            owner.levelEntry = new CharacterLevel(99, 0, 0);
            fighter.SetInformation(owner);
            int stops = 0;
            fighter.PendingCallback = () => ++stops;
            PoolRegistry.CharacterPool.Despawn(fighter);
            Character again = PoolRegistry.CharacterPool.Spawn("FighterSela");
            try
            {
                Assert.AreSame(fighter, again);
                Assert.AreEqual(1, again.Moves.Count);
                Assert.AreEqual(Vector3.one, again.transform.localScale);
                Assert.IsNull(again.PendingCallback);
                Assert.IsNull(again.Information);
                Assert.AreEqual(1, stops);
            }
            finally
            {
                PoolRegistry.CharacterPool.Despawn(again);
            }
        }
    }

    // Anchors, layers, attachments and the component cache of a pooled fighter.
    [TestFixture]
    public class CharacterPartsTests
    {
        Character fighter;
        GameObject stage;

        [SetUp]
        public void AFighterWithAnchorsAndAttachments()
        {
            stage = new GameObject("Stage");
            fighter = PoolRegistry.CharacterPool.Spawn("FighterMira", stage);
            GameObject anchor = new GameObject("Anchor");
            anchor.transform.parent = fighter.transform;
            anchor.transform.localPosition = new Vector3(1.5f, 2.0f, 0.5f);
            fighter.Anchors = new[] { anchor.transform };
            fighter.AttachmentA = new GameObject("AttachmentA");
            fighter.AttachmentA.transform.parent = fighter.transform;
            fighter.AttachmentB = new GameObject("AttachmentB");
            fighter.AttachmentB.transform.parent = fighter.transform;
            new GameObject("Below B").transform.parent = fighter.AttachmentB.transform;
        }

        [TearDown]
        public void FighterBack()
        {
            foreach (GameObject made in new[] { fighter.Anchors[0].gameObject, fighter.AttachmentA, fighter.AttachmentB })
                NerraEngine.Object.DestroyImmediate(made);
            fighter.Anchors = null;
            fighter.AttachmentA = null;
            fighter.AttachmentB = null;
            GameUtils.SetLayerRecursively(fighter.gameObject, 0);
            PoolRegistry.CharacterPool.Despawn(fighter);
            NerraEngine.Object.DestroyImmediate(stage);
        }

        [TestCase(0.0f, 1.5f, false)]
        [TestCase(135.0f, 1.5f, false)]
        [TestCase(-135.0f, -1.5f, true)]
        [TestCase(90.0f, 1.5f, false)]
        [TestCase(-90.0f, -1.5f, true)]
        public void AnAnchorsLocalXTakesTheSignOfTheFacingSide(float turn, float x, bool negative)
        {
            fighter.transform.rotation = Quaternion.Euler(0.0f, turn, 0.0f);
            bool facesNegativeX;
            Transform anchor = fighter.GetFacingAnchor(0, out facesNegativeX);
            Assert.AreEqual(x, anchor.localPosition.x, 1e-5f);
            Assert.AreEqual(2.0f, anchor.localPosition.y);
            Assert.AreEqual(negative, facesNegativeX);
            Assert.AreSame(anchor, fighter.MirrorToFacing(0));
            Assert.AreEqual(x, anchor.localPosition.x, 1e-5f, "mirrored once");
        }

        [Test]
        public void LayersKeepTheSecondAttachmentOnItsOwnAndAResetShowsBothAttachments()
        {
            fighter.SetLayers(8);
            Assert.AreEqual(8, fighter.gameObject.layer);
            Assert.AreEqual(8, fighter.transform.Find("Body").gameObject.layer);
            Assert.AreEqual(8, fighter.AttachmentA.layer);
            Assert.AreEqual(11, fighter.AttachmentB.layer);
            Assert.AreEqual(11, fighter.AttachmentB.transform.GetChild(0).gameObject.layer);
            fighter.SetAttachmentsActive(false);
            Assert.IsFalse(fighter.AttachmentA.activeSelf || fighter.AttachmentB.activeSelf);
            fighter.ResetState();
            Assert.IsTrue(fighter.AttachmentA.activeSelf && fighter.AttachmentB.activeSelf);
        }

        [Test]
        public void TheCachedComponentIsTheKeysDriftAddedOnceWhenMissing()
        {
            Transform head = fighter.transform.Find("Head");
            Component drift = fighter.GetCachedComponent(head);
            Assert.IsInstanceOf<TransformDrift>(drift);
            Assert.AreSame(drift, head.GetComponent<TransformDrift>());
            Assert.AreSame(drift, fighter.GetCachedComponent(head));
            Assert.AreEqual(1, head.GetComponents<TransformDrift>().Length);
            NerraEngine.Object.DestroyImmediate(drift);
        }
    }
}
