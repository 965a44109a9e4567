using System;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Takes the root motion itself: the Animator leaves the transform alone.
    public class RootMotionTaker : MonoBehaviour
    {
        public static int Calls;

        void OnAnimatorMove()
        {
            Calls++;
        }
    }

    public class AnimatorScriptTests
    {
        GameObject walker;
        Animator animator;

        [SetUp]
        public void MakeWalker()
        {
            walker = TestAnimation.MakeWalker("Walker");
            animator = walker.GetComponent<Animator>();
            TestHost.DrivenFrameLoop(1, 0.1f);
        }

        [TearDown]
        public void DestroyWalker()
        {
            if (walker != null)
                NerraEngine.Object.DestroyImmediate(walker);
        }

        Transform Arm { get { return walker.transform.GetChild(0).GetChild(0); } }

        static string[] Logged(Action call)
        {
            TestHost.BeginLogCapture();
            call();
            return TestHost.EndLogCapture();
        }

        [Test]
        public void PlayTakesANameOrItsHash()
        {
            animator.SetBool("Walking", true);
            animator.Play("Walk");
            TestHost.DrivenFrameLoop(1, 0.1f);
            AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
            Assert.IsTrue(info.HasName("Walk"));
            Assert.IsTrue(info.HasName("Base.Walk"));
            Assert.IsFalse(info.HasName("Idle"));
            Assert.AreEqual(Animator.StringToHash("Base.Walk"), info.pathHash);
            Assert.IsTrue(info.HasTag("Moving"));
            Assert.IsTrue(info.loop);

            animator.SetBool("Walking", false);
            animator.Play(Animator.StringToHash("Idle"), 0, 0.0f);
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.IsTrue(animator.GetCurrentAnimatorStateInfo(0).HasName("Idle"));
        }

        [Test]
        public void LayerMinusOneWithHashZeroPlaysLayerZero()
        {
            string[] messages = Logged(() => animator.Play(0, -1, 0.5f));
            Assert.AreEqual(0, messages.Length, string.Join("|", messages));
            CollectionAssert.AreEqual(new[] { "0", "0.5" }, TestAnimation.GotoRequest(animator, 0));
        }

        [Test]
        public void AnUnknownStateLogsBothTexts()
        {
            string[] messages = Logged(() => animator.Play("Nowhere"));
            Assert.AreEqual(2, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Animator.GotoState: State could not be found", messages[0]);
            StringAssert.Contains("Invalid Layer Index", messages[1]);
        }

        [Test]
        public void TheDefaultTimeKeepsTheCurrentStateAndStartsAnotherFromTheStart()
        {
            TestHost.DrivenFrameLoop(3, 0.1f);
            float before = animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
            Assert.Greater(before, 0.0f);
            animator.Play("Idle");
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.Greater(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, before);

            animator.SetBool("Walking", true);
            animator.Play("Walk");
            CollectionAssert.AreEqual(new[] { Animator.StringToHash("Walk").ToString(), "0" },
                TestAnimation.GotoRequest(animator, 0));
        }

        [Test]
        public void TheDefaultTimeStartsTheNextStateOfARunningTransition()
        {
            // Walking starts Idle -> Walk over a quarter of Idle's length.
            animator.SetBool("Walking", true);
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.IsTrue(animator.GetCurrentAnimatorStateInfo(0).HasName("Idle"));
            animator.Play("Walk");
            CollectionAssert.AreEqual(new[] { Animator.StringToHash("Walk").ToString(), "0" },
                TestAnimation.GotoRequest(animator, 0));
        }

        [Test]
        public void ASynchronisedLayerRefusesPlay()
        {
            string[] messages = Logged(() => animator.Play("Walk", 1));
            Assert.AreEqual(1, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Calling Animator.GotoState on Synchronize layer", messages[0]);
            Assert.AreEqual("0", TestAnimation.GotoRequest(animator, 1)[0]);
        }

        [Test]
        public void StateInfoOfALayerPastTheCountIsZeroAndLogged()
        {
            AnimatorStateInfo info = new AnimatorStateInfo();
            string[] messages = Logged(() => info = animator.GetCurrentAnimatorStateInfo(5));
            Assert.AreEqual(1, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Invalid Layer Index", messages[0]);
            Assert.AreEqual(0, info.pathHash);
            Assert.AreEqual(0.0f, info.length);
            Assert.IsFalse(info.loop);
        }

        [Test]
        public void StateInfoOfAnAnimatorWithoutControllerIsZero()
        {
            GameObject plain = new GameObject("Plain");
            Animator unbound = plain.AddComponent<Animator>();
            AnimatorStateInfo info = new AnimatorStateInfo();
            string[] messages = Logged(() => info = unbound.GetCurrentAnimatorStateInfo(0));
            Assert.AreEqual(0, messages.Length, string.Join("|", messages));
            Assert.AreEqual(0, info.pathHash);
            Assert.AreEqual(0.0f, info.normalizedTime);
            NerraEngine.Object.DestroyImmediate(plain);
        }

        [Test]
        public void SetBoolReportsAWrongTypeAndAMissingParameter()
        {
            string[] messages = Logged(() => animator.SetBool("Lean", true));
            Assert.AreEqual(1, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Parameter type 'Lean' does not match.", messages[0]);
            messages = Logged(() => animator.SetBool("Running", true));
            Assert.AreEqual(1, messages.Length, string.Join("|", messages));
            StringAssert.Contains("Parameter 'Running' does not exist.", messages[0]);
            messages = Logged(() => animator.SetBool("Walking", true));
            Assert.AreEqual(0, messages.Length, string.Join("|", messages));
        }

        [Test]
        public void StringToHashIsTheCRC32OfTheUTF8Bytes()
        {
            Assert.AreEqual(0, Animator.StringToHash(""));
            Assert.AreEqual(0, Animator.StringToHash(null));
            // zlib's crc32 of the bytes, read as a signed int.
            Assert.AreEqual(unchecked((int)0xCBF43926u), Animator.StringToHash("123456789"));
            Assert.AreEqual(unchecked((int)0x3610A686u), Animator.StringToHash("hello"));
            // "é" is C3 A9 in UTF-8.
            Assert.AreEqual(0x0E048D3E, Animator.StringToHash("\u00e9"));
            // Not ASCII: the UTF-8 text ends at its first zero byte.
            Assert.AreEqual(Animator.StringToHash("\u00e9"), Animator.StringToHash("\u00e9\0x"));
        }

        [Test]
        public void UpdateHasMovedThePoseWhenItReturns()
        {
            float before = Arm.localPosition.x;
            animator.Update(0.5f);
            Assert.AreNotEqual(before, Arm.localPosition.x);
        }

        [Test]
        public void SampleAnimationPosesTheCharacterAndKeepsItsState()
        {
            TestHost.DrivenFrameLoop(2, 0.1f);
            AnimatorStateInfo before = animator.GetCurrentAnimatorStateInfo(0);
            walker.SampleAnimation(TestAnimation.WalkerClip("Idle"), 0.75f);
            Assert.AreEqual(1.5f, Arm.localPosition.x, 1e-4f);
            AnimatorStateInfo after = animator.GetCurrentAnimatorStateInfo(0);
            Assert.AreEqual(before.pathHash, after.pathHash);
            Assert.AreEqual(before.normalizedTime, after.normalizedTime);
        }

        [Test]
        public void SampleAnimationWritesLegacyCurvesOnAnObjectWithoutAnimator()
        {
            GameObject root = new GameObject("Legacy");
            GameObject child = new GameObject("Child");
            GameObject other = new GameObject("Other");
            TestHost.SetParent(child, root);
            TestHost.SetParent(other, root);
            other.transform.localPosition = new Vector3(5, 0, 0);
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("Child", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 4));
            // One key: left alone.
            clip.SetCurve("Other", typeof(Transform), "localPosition.x", new AnimationCurve(new Keyframe(0, 1)));
            // A rotation that evaluates to zero length.
            foreach (string axis in new[] { "x", "y", "z", "w" })
                clip.SetCurve("Child", typeof(Transform), "localRotation." + axis, AnimationCurve.Linear(0, 0, 2, 0));
            root.SampleAnimation(clip, 1.0f);
            Assert.AreEqual(2.0f, child.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(5.0f, other.transform.localPosition.x);
            Quaternion rotation = child.transform.localRotation;
            Assert.AreEqual(1.0f, rotation.w);
            Assert.AreEqual(0.0f, rotation.x);

            // An animator clip on an object without Animator: its legacy curves (none) apply.
            root.SampleAnimation(TestAnimation.WalkerClip("Idle"), 0.5f);
            Assert.AreEqual(2.0f, child.transform.localPosition.x, 1e-4f);
            NerraEngine.Object.DestroyImmediate(root);
        }

        [Test]
        public void AnimationInfoOfNoClipIsNull()
        {
            Assert.IsNull(new AnimationInfo().clip);
        }

        [Test]
        public void WalkingMovesTheCharacterByRootMotion()
        {
            Transform body = walker.transform.GetChild(0);
            animator.SetBool("Walking", true);
            TestHost.DrivenFrameLoop(20, 0.05f);
            Assert.IsTrue(animator.GetCurrentAnimatorStateInfo(0).HasName("Walk"));
            Assert.Greater(walker.transform.position.z, 0.1f);
            Assert.AreEqual(0.0f, walker.transform.position.x, 1e-5f);
            // The bone's own motion went to the object: it stays near its pose.
            Assert.Less(body.localPosition.z, 0.5f);
        }

        [Test]
        public void OnAnimatorMoveReachesTheScriptEveryFrame()
        {
            walker.AddComponent<RootMotionTaker>();
            RootMotionTaker.Calls = 0;
            animator.SetBool("Walking", true);
            TestHost.DrivenFrameLoop(20, 0.05f);
            Assert.Greater(RootMotionTaker.Calls, 0);
            Assert.IsTrue(animator.GetCurrentAnimatorStateInfo(0).HasName("Walk"));
            Assert.AreEqual(0.0f, walker.transform.position.z);
        }
    }
}
