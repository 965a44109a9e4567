using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The contact shadow of the sample fighters' prefab: the hips (part 7) at 0.9 over the root, the feet (2,
    // 3) at x -0.2 and 0.2, the body (6) at 0.9, the shadow at 0.01.
    [TestFixture]
    public class BlobShadowTests
    {
        GameObject fighter;
        BlobShadow shadow;
        RTShadows.State savedState;

        [SetUp]
        public void SavedState()
        {
            savedState = RTShadows.CurrentState;
        }

        [TearDown]
        public void Restore()
        {
            if (fighter != null)
                NerraEngine.Object.DestroyImmediate(fighter);
            RTShadows.SetState(savedState);
        }

        void MakeFighter(Vector3 at, float yaw)
        {
            GameObject prefab = PrefabLoader.LoadPrefab("FighterAiko", 5);
            Assert.IsNotNull(prefab);
            fighter = (GameObject)NerraEngine.Object.Instantiate(prefab, at, Quaternion.Euler(0, yaw, 0));
            shadow = fighter.GetComponentInChildren<BlobShadow>();
            Assert.IsNotNull(shadow);
        }

        float HeightTerm()
        {
            return TestRendering.MaterialFloat(shadow.renderer.material, Shader.PropertyToID(BlobShadow.HeightProperty));
        }

        static void AreClose(Vector3 expected, Vector3 actual, string what)
        {
            Assert.Less((expected - actual).magnitude, 1e-4f, what + ": " + expected + " " + actual);
        }

        static void AreClose(Color expected, Color actual, string what)
        {
            Assert.Less(Math.Abs(expected.r - actual.r) + Math.Abs(expected.g - actual.g) +
                Math.Abs(expected.b - actual.b) + Math.Abs(expected.a - actual.a), 1e-4f, what + ": " + expected + " " + actual);
        }

        [Test]
        public void HiddenBeforeItsFirstFrameWhileTheShadowsRunAndShownByALaterState()
        {
            RTShadows.SetState(RTShadows.State.Ready);
            MakeFighter(Vector3.zero, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsFalse(shadow.renderer.enabled, "state 2 at start");
            RTShadows.SetState(RTShadows.State.Unsupported);
            Assert.IsTrue(shadow.renderer.enabled);
            RTShadows.SetState(RTShadows.State.Ready);
            Assert.IsFalse(shadow.renderer.enabled);
            RTShadows.SetState(RTShadows.State.None);
            Assert.IsTrue(shadow.renderer.enabled);
            NerraEngine.Object.DestroyImmediate(fighter);
            RTShadows.SetState(RTShadows.State.Ready);
            RTShadows.SetState(RTShadows.State.None);
        }

        [Test]
        public void TheShaderGetsTheColourThePartsAndTheHeightAndAJumpChangesOnlyTheHeight()
        {
            RTShadows.SetState(RTShadows.State.None);
            MakeFighter(new Vector3(1, 0, 2), 90);
            shadow.spreadScale = 2.0f;
            TestHost.DrivenFrameLoop(1, 0.02f);
            Material material = shadow.renderer.material;
            AreClose(new Color(0, 0, 0, 1), material.GetColor(BlobShadow.ColorProperty), "colour");
            AreClose(new Vector3(1, 0.01f, 2), shadow.transform.position, "under the hips");
            Assert.AreEqual(2.0f - (0.9f - 0.01f) * 0.5f, HeightTerm(), 1e-5f);
            // Turned by 90 degrees about y: the left foot lies at z +0.2, the right at z -0.2; spread doubled.
            AreClose(new Color(0, 0.4f, 0, -0.4f), material.GetColor(BlobShadow.SpreadProperty), "feet");
            AreClose(new Color(0, 0, 0, 0), material.GetColor(BlobShadow.ReachProperty), "body over the hips");

            // A jump lifts the body's parts, not the root.
            Character character = fighter.GetComponent<Character>();
            character.GetBodyTransform(6).position += Vector3.up;
            character.GetBodyTransform(7).position += Vector3.up;
            TestHost.DrivenFrameLoop(1, 0.02f);
            AreClose(new Vector3(1, 0.01f, 2), shadow.transform.position, "keeps its place and height");
            Assert.AreEqual(2.0f - (1.9f - 0.01f) * 0.5f, HeightTerm(), 1e-5f, "half the rise less");
            AreClose(new Color(0, 0.4f, 0, -0.4f), material.GetColor(BlobShadow.SpreadProperty), "feet unchanged");
            AreClose(new Color(0, 0, 0, 0), material.GetColor(BlobShadow.ReachProperty), "body unchanged");

            character.GetBodyTransform(7).position += new Vector3(0.5f, 0, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            AreClose(new Vector3(1.5f, 0.01f, 2), shadow.transform.position, "follows the hips in x and z");
            AreClose(new Color(-0.5f, 0, 0, 0), material.GetColor(BlobShadow.ReachProperty), "the body relative to the hips");
            character.GetBodyTransform(7).position -= new Vector3(0.5f, 0, 0);

            Transform body = character.GetBodyTransform(6);
            body.position += new Vector3(0.3f, 0, -0.1f);
            TestHost.DrivenFrameLoop(1, 0.02f);
            AreClose(new Color(0.3f, -0.1f, 0, 0), material.GetColor(BlobShadow.ReachProperty), "the body leans; not scaled");
        }

        // The shader's strength is clamp(height term - 1, 0, 1): with the body 2 or more above the shadow it
        // would draw nothing, and is not drawn; once the body comes down it is again.
        [Test]
        public void ABodyTooHighForAnyStrengthHidesItUntilItComesDown()
        {
            RTShadows.SetState(RTShadows.State.None);
            MakeFighter(Vector3.zero, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(shadow.renderer.enabled, "standing");
            Transform body = fighter.GetComponent<Character>().GetBodyTransform(6);
            body.position += new Vector3(0, 1.2f, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(2.0f - (2.1f - 0.01f) * 0.5f, HeightTerm(), 1e-5f);
            Assert.IsFalse(shadow.renderer.enabled, "2.09 over the shadow");
            RTShadows.SetState(RTShadows.State.Unsupported);
            Assert.IsFalse(shadow.renderer.enabled, "a shadow state does not show it while too high");
            body.position -= new Vector3(0, 0.2f, 0);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(shadow.renderer.enabled, "1.89 over the shadow");
            RTShadows.SetState(RTShadows.State.Ready);
            Assert.IsFalse(shadow.renderer.enabled, "the real-time shadows run");
        }

        // A screen whose stage has no ground hides it through its fighter, whatever the state and the height;
        // shown again, it is drawn.
        [Test]
        public void TheFighterHidesItOnAStageWithoutGroundAndShowsItAgain()
        {
            RTShadows.SetState(RTShadows.State.None);
            MakeFighter(Vector3.zero, 0);
            Character character = fighter.GetComponent<Character>();
            character.SetContactShadowShown(false);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(shadow.Hidden);
            Assert.IsFalse(shadow.renderer.enabled, "hidden");
            RTShadows.SetState(RTShadows.State.Unsupported);
            Assert.IsFalse(shadow.renderer.enabled, "a shadow state does not show it while hidden");
            character.SetContactShadowShown(true);
            Assert.IsTrue(shadow.renderer.enabled, "shown again");
        }

        [Test]
        public void TheFirstFrameAlignsItWithTheParentAndLaterTurnsLeaveIt()
        {
            RTShadows.SetState(RTShadows.State.None);
            MakeFighter(Vector3.zero, 30);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(330.0f, shadow.transform.localEulerAngles.y, 0.01f, "the parent's yaw negated");
            fighter.transform.rotation = Quaternion.Euler(0, 70, 0);
            TestHost.DrivenFrameLoop(2, 0.02f);
            Assert.AreEqual(330.0f, shadow.transform.localEulerAngles.y, 0.01f, "aligned once only");
        }

        [Test]
        public void TheCharacterAnswersEveryIndexWithItsOwnTransformPastTheParts()
        {
            MakeFighter(Vector3.zero, 0);
            Character character = fighter.GetComponent<Character>();
            Assert.AreSame(fighter.transform, character.GetBodyTransform(8));
            Assert.AreSame(fighter.transform, character.GetBodyTransform(-1));
            Assert.AreEqual("FootL", character.GetBodyTransform(2).name);
            Assert.AreEqual("FootR", character.GetBodyTransform(3).name);
            Assert.AreEqual("Body", character.GetBodyTransform(6).name);
            Assert.AreEqual("Hips", character.GetBodyTransform(7).name);
        }
    }
}
