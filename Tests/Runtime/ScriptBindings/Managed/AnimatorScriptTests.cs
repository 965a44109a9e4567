using System;
using System.Collections.Generic;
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

    // Takes the root motion and moves the object its own way: half a unit along x and ten degrees
    // about y per call.
    public class SidewaysMover : MonoBehaviour
    {
        public int Calls;

        void OnAnimatorMove()
        {
            Calls++;
            transform.position = new Vector3(0.5f * Calls, 0, 0);
            transform.rotation = Quaternion.AngleAxis(10.0f * Calls, Vector3.up);
        }
    }

    // An animation event's method: the data it carried and the state's time when it came.
    public class FootstepListener : MonoBehaviour
    {
        public List<string> Data = new List<string>();
        public List<float> Times = new List<float>();

        void Footstep(string data)
        {
            Data.Add(data);
            Times.Add(GetComponent<Animator>().GetCurrentAnimatorStateInfo(0).normalizedTime);
        }
    }

    public class IKRecorder : MonoBehaviour
    {
        public List<int> Layers = new List<int>();

        void OnAnimatorIK(int layerIndex)
        {
            Layers.Add(layerIndex);
        }
    }

    // Destroys its victim at once, once, from one of the Animator's callbacks.
    public class AnimatorDestroyer : MonoBehaviour
    {
        public const int FromMove = 0, FromEvent = 1, FromIK = 2, FromDisable = 3;
        public NerraEngine.Object Victim;
        public int From;
        public int Tries;

        void OnAnimatorMove()
        {
            if (From == FromMove)
                DestroyVictim();
        }

        void Footstep(string data)
        {
            if (From == FromEvent)
                DestroyVictim();
        }

        void OnAnimatorIK(int layerIndex)
        {
            if (From == FromIK)
                DestroyVictim();
        }

        void OnDisable()
        {
            if (From == FromDisable)
                DestroyVictim();
        }

        void DestroyVictim()
        {
            if (Victim == null || Tries > 0)
                return;
            Tries++;
            NerraEngine.Object.DestroyImmediate(Victim);
        }
    }

    // Frames of Animators with scripts on them: root motion taken by a script, events, the IK callback,
    // culling, the update modes, and Animators destroyed from their callbacks.
    public class AnimatorCallbackTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        GameObject Walker(string name, int kind)
        {
            GameObject walker = TestAnimation.MakeOwnWalker(name, kind);
            made.Add(walker);
            return walker;
        }

        [TearDown]
        public void DestroyWalkers()
        {
            Time.timeScale = 1.0f;
            foreach (GameObject walker in made)
                if (walker != null)
                    NerraEngine.Object.DestroyImmediate(walker);
            made.Clear();
        }

        static Transform ArmOf(GameObject walker) { return walker.transform.GetChild(0).GetChild(0); }

        static float StateTime(Animator animator)
        {
            return animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
        }

        // The Idle clip moves the arm from 0 to 2 along x over its second, then holds it there.
        static float IdleArmX(Animator animator)
        {
            return 2.0f * Math.Min(StateTime(animator), 1.0f);
        }

        [Test]
        public void TheAvatarTransformFollowsWhereTheScriptPutTheObject()
        {
            GameObject walker = Walker("Sideways", 0);
            Animator animator = walker.GetComponent<Animator>();
            SidewaysMover mover = walker.AddComponent<SidewaysMover>();
            animator.SetBool("Walking", true);
            TestHost.DrivenFrameLoop(20, 0.05f);
            Assert.IsTrue(animator.GetCurrentAnimatorStateInfo(0).HasName("Walk"));
            Assert.Greater(mover.Calls, 10);

            // Walking would have taken it along z: it is where the script put it.
            Vector3 position = walker.transform.position;
            Assert.AreEqual(0.5f * mover.Calls, position.x, 1e-4f);
            Assert.AreEqual(0.0f, position.z, 1e-6f);
            float[] x = TestAnimation.AvatarX(animator);
            Assert.AreEqual(7, x.Length);
            Assert.AreEqual(position.x, x[0], 1e-4f);
            Assert.AreEqual(position.y, x[1], 1e-4f);
            Assert.AreEqual(position.z, x[2], 1e-4f);
            Quaternion rotation = walker.transform.rotation;
            Assert.AreEqual(rotation.y, x[4], 1e-4f);
            Assert.AreEqual(rotation.w, x[6], 1e-4f);
            Assert.Greater(Math.Abs(x[4]), 0.5f);
        }

        // Idle lasts a second and then holds its end; its event at 0.25 fires once for each layer
        // playing it (the synchronised layer 1 plays it too, at weight 0): a forward pass reaches it
        // early in the second, a backward one (clip time falling from 1) late.
        [TestCase(0, 0.25f, 0.35f)]
        [TestCase(1, 0.75f, 0.85f)]
        public void AnEventMethodRunsWhenThePlayPassesItsTime(int kind, float earliest, float latest)
        {
            GameObject walker = Walker("Stepper", kind);
            Animator animator = walker.GetComponent<Animator>();
            FootstepListener listener = walker.AddComponent<FootstepListener>();
            AnimationClip idle = TestAnimation.ControllerClips(animator)[0];
            Assert.AreEqual("Idle", idle.name);
            TestAnimation.AddEvent(idle, 0.25f, "Footstep", "left", 0, 0, null);

            while (StateTime(animator) < 1.5f)
                TestHost.DrivenFrameLoop(1, 0.1f);
            CollectionAssert.AreEqual(new[] { "left", "left" }, listener.Data);
            Assert.That(listener.Times[0], Is.GreaterThan(earliest).And.LessThanOrEqualTo(latest));
            Assert.AreEqual(listener.Times[0], listener.Times[1]);
        }

        // Kind 2's layers both have their IK pass; kind 3 leaves layer 1 out.
        [TestCase(2, new[] { 0, 1 })]
        [TestCase(3, new[] { 0 })]
        public void OnAnimatorIKComesOncePerIKLayerOfAHumanoid(int kind, int[] layers)
        {
            GameObject humanoid = Walker("Humanoid", kind);
            IKRecorder human = humanoid.AddComponent<IKRecorder>();
            GameObject generic = Walker("Generic", 0);
            IKRecorder other = generic.AddComponent<IKRecorder>();
            Transform hips = humanoid.transform.GetChild(0);
            Assert.AreEqual("Hips", hips.name);
            Assert.AreEqual(Vector3.zero, hips.localPosition);
            TestHost.DrivenFrameLoop(1, 0.1f);
            CollectionAssert.AreEqual(layers, human.Layers);
            // The passes after the callbacks wrote the humanoid's pose into its bones.
            Assert.AreNotEqual(Vector3.zero, hips.localPosition);
            TestHost.DrivenFrameLoop(2, 0.1f);
            Assert.AreEqual(3 * layers.Length, human.Layers.Count);
            // A generic avatar has no IK pass.
            Assert.AreEqual(0, other.Layers.Count);
        }

        [Test]
        public void ACullingAnimatorWritesNothingUntilARendererBecomesVisible()
        {
            GameObject walker = Walker("Culled", 0);
            Animator animator = walker.GetComponent<Animator>();
            TestHost.DrivenFrameLoop(1, 0.1f);
            // No renderer below it: never visible.
            TestAnimation.WakeWithModes(animator, 1, 0);
            float arm = ArmOf(walker).localPosition.x;
            float time = StateTime(animator);
            TestHost.DrivenFrameLoop(3, 0.1f);
            Assert.AreEqual(arm, ArmOf(walker).localPosition.x);
            Assert.Greater(StateTime(animator), time);

            // A renderer added to it is collected; still not visible, still nothing written.
            SpriteRenderer renderer = walker.AddComponent<SpriteRenderer>();
            TestHost.DrivenFrameLoop(2, 0.1f);
            Assert.AreEqual(arm, ArmOf(walker).localPosition.x);

            // Visible: the pose is written at once, without waiting for a frame.
            TestAnimation.RendererBecameVisible(renderer);
            Assert.AreNotEqual(arm, ArmOf(walker).localPosition.x);
            Assert.AreEqual(IdleArmX(animator), ArmOf(walker).localPosition.x, 1e-3f);
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.AreEqual(IdleArmX(animator), ArmOf(walker).localPosition.x, 1e-3f);
        }

        [Test]
        public void TheUpdateModeChoosesTheManagerList()
        {
            GameObject walker = Walker("Modes", 0);
            Animator animator = walker.GetComponent<Animator>();
            Assert.AreEqual(1, TestAnimation.AnimatorListOf(animator));
            TestAnimation.WakeWithModes(animator, 0, 1);
            Assert.AreEqual(2, TestAnimation.AnimatorListOf(animator));
            // At the physics rate it is evaluated and written in the fixed steps.
            float time = StateTime(animator);
            TestHost.DrivenFrameLoop(2, 0.1f);
            Assert.Greater(StateTime(animator), time);
            Assert.AreEqual(IdleArmX(animator), ArmOf(walker).localPosition.x, 1e-3f);
            TestAnimation.WakeWithModes(animator, 0, 2);
            Assert.AreEqual(1, TestAnimation.AnimatorListOf(animator));
            animator.enabled = false;
            Assert.AreEqual(0, TestAnimation.AnimatorListOf(animator));
        }

        // Time stopped by a zero time scale: only an Animator on unscaled time moves.
        [TestCase(2, true)]
        [TestCase(0, false)]
        [TestCase(1, false)]
        public void AZeroTimeScaleStopsAllButTheUnscaledMode(int updateMode, bool moves)
        {
            GameObject walker = Walker("Stopped", 0);
            Animator animator = walker.GetComponent<Animator>();
            TestAnimation.WakeWithModes(animator, 0, updateMode);
            TestHost.DrivenFrameLoop(1, 0.1f);
            float time = StateTime(animator);
            float arm = ArmOf(walker).localPosition.x;
            Time.timeScale = 0.0f;
            float unscaled = 0.0f;
            for (int i = 0; i < 3; ++i)
            {
                TestHost.DrivenFrameLoop(1, 0.1f);
                Assert.AreEqual(0.0f, Time.deltaTime);
                unscaled += Time.unscaledDeltaTime;
            }
            if (moves)
            {
                Assert.AreEqual(time + unscaled, StateTime(animator), 1e-3f);
                Assert.AreEqual(IdleArmX(animator), ArmOf(walker).localPosition.x, 1e-3f);
            }
            else
            {
                Assert.AreEqual(time, StateTime(animator));
                Assert.AreEqual(arm, ArmOf(walker).localPosition.x);
            }
        }

        AnimatorDestroyer Destroyer(GameObject on, int from, NerraEngine.Object victim)
        {
            AnimatorDestroyer destroyer = on.AddComponent<AnimatorDestroyer>();
            destroyer.From = from;
            destroyer.Victim = victim;
            if (from == AnimatorDestroyer.FromEvent)
            {
                AnimationClip idle = TestAnimation.ControllerClips(on.GetComponent<Animator>())[0];
                TestAnimation.AddEvent(idle, 0.05f, "Footstep", "", 0, 0, null);
            }
            return destroyer;
        }

        // The victim comes after the destroyer in the manager's list, so the frame reaches it after the
        // callback: it must find it gone and skip it.
        [TestCase(AnimatorDestroyer.FromMove, 0, false)]
        [TestCase(AnimatorDestroyer.FromMove, 0, true)]
        [TestCase(AnimatorDestroyer.FromIK, 2, false)]
        [TestCase(AnimatorDestroyer.FromIK, 2, true)]
        public void AnAnimatorDestroyedFromAnotherOnesCallbackIsSkipped(int from, int kind, bool wholeObject)
        {
            GameObject killer = Walker("Destroyer", kind);
            GameObject victim = Walker("Victim", kind);
            Animator killerAnimator = killer.GetComponent<Animator>();
            AnimatorDestroyer destroyer = Destroyer(killer, from,
                wholeObject ? (NerraEngine.Object)victim : victim.GetComponent<Animator>());
            float time = StateTime(killerAnimator);
            TestHost.DrivenFrameLoop(3, 0.1f);
            Assert.AreEqual(1, destroyer.Tries);
            if (wholeObject)
                Assert.IsTrue(victim == null);
            else
                Assert.IsNull(victim.GetComponent<Animator>());
            // The destroyer's Animator went on playing.
            Assert.Greater(StateTime(killerAnimator), time);
            if (kind == 0)
                Assert.AreEqual(IdleArmX(killerAnimator), ArmOf(killer).localPosition.x, 1e-3f);
        }

        // Update evaluates and writes in one go: an Animator that its own callback destroyed is not written.
        [TestCase(AnimatorDestroyer.FromMove, 0)]
        [TestCase(AnimatorDestroyer.FromIK, 2)]
        public void AnAnimatorDestroyedByItsOwnCallbackDuringUpdateIsNotWritten(int from, int kind)
        {
            GameObject walker = Walker("Self", kind);
            Animator animator = walker.GetComponent<Animator>();
            AnimatorDestroyer destroyer = Destroyer(walker, from, animator);
            animator.Update(0.5f);
            Assert.AreEqual(1, destroyer.Tries);
            Assert.IsNull(walker.GetComponent<Animator>());
            TestHost.DrivenFrameLoop(1, 0.1f);
        }

        [TestCase(AnimatorDestroyer.FromMove, 0)]
        [TestCase(AnimatorDestroyer.FromIK, 2)]
        public void AnAnimatorWhoseCallbackDestroysItsOwnObjectIsSkipped(int from, int kind)
        {
            GameObject walker = Walker("SelfObject", kind);
            GameObject after = Walker("After", kind);
            AnimatorDestroyer destroyer = Destroyer(walker, from, walker);
            TestHost.DrivenFrameLoop(2, 0.1f);
            Assert.IsTrue(walker == null);
            Assert.IsNotNull(after.GetComponent<Animator>());
        }

        // The switcher's write turns its head off; the head's script then destroys the victim, which
        // comes after the switcher in the list of Animators being written.
        [Test]
        public void AnAnimatorDestroyedWhileAnotherOneWritesIsNotWritten()
        {
            GameObject switcher = Walker("Switcher", 4);
            GameObject victim = Walker("Victim", 0);
            GameObject head = switcher.transform.GetChild(0).GetChild(1).gameObject;
            Assert.AreEqual("Head", head.name);
            AnimatorDestroyer destroyer = head.AddComponent<AnimatorDestroyer>();
            destroyer.From = AnimatorDestroyer.FromDisable;
            destroyer.Victim = victim.GetComponent<Animator>();
            Animator animator = switcher.GetComponent<Animator>();
            while (StateTime(animator) < 0.75f)
                TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.IsFalse(head.activeSelf);
            Assert.AreEqual(1, destroyer.Tries);
            Assert.IsNull(victim.GetComponent<Animator>());
            Assert.AreEqual(IdleArmX(animator), ArmOf(switcher).localPosition.x, 1e-3f);
        }

        // The head's script destroys the very Animator whose write turns the head off, or the whole
        // object the Animator is on: the rest of that write is dropped, and a later Animator plays on.
        [TestCase(false)]
        [TestCase(true)]
        public void AnAnimatorDestroyedByItsOwnActiveWriteIsNotWrittenFurther(bool wholeObject)
        {
            GameObject switcher = Walker("Switcher", 4);
            GameObject after = Walker("After", 0);
            GameObject head = switcher.transform.GetChild(0).GetChild(1).gameObject;
            AnimatorDestroyer destroyer = head.AddComponent<AnimatorDestroyer>();
            destroyer.From = AnimatorDestroyer.FromDisable;
            destroyer.Victim = wholeObject ? (NerraEngine.Object)switcher : switcher.GetComponent<Animator>();
            Animator later = after.GetComponent<Animator>();
            for (int frame = 0; frame < 20 && destroyer.Tries == 0; ++frame)
                TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.AreEqual(1, destroyer.Tries);
            if (wholeObject)
                Assert.IsTrue(switcher == null);
            else
                Assert.IsNull(switcher.GetComponent<Animator>());
            TestHost.DrivenFrameLoop(2, 0.1f);
            Assert.AreEqual(IdleArmX(later), ArmOf(after).localPosition.x, 1e-3f);
        }

        // Event methods may not destroy at once: the engine refuses, and the Animator plays on.
        [TestCase(false)]
        [TestCase(true)]
        public void AnEventMethodCannotDestroyAnAnimatorAtOnce(bool self)
        {
            GameObject walker = Walker("Stepper", 0);
            GameObject other = Walker("Other", 0);
            Animator animator = walker.GetComponent<Animator>();
            AnimatorDestroyer destroyer = Destroyer(walker, AnimatorDestroyer.FromEvent,
                self ? animator : other.GetComponent<Animator>());
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(3, 0.1f);
            string[] refused = Array.FindAll(TestHost.EndLogCapture(), m => m.Contains("Destroying"));
            Assert.AreEqual(1, destroyer.Tries);
            Assert.AreEqual(1, refused.Length, string.Join("|", refused));
            StringAssert.Contains("Destroying components immediately is not permitted during physics trigger/contact, " +
                "animation event callbacks or OnValidate. You must use Destroy instead.", refused[0]);
            Assert.IsNotNull(walker.GetComponent<Animator>());
            Assert.IsNotNull(other.GetComponent<Animator>());
            Assert.AreEqual(IdleArmX(animator), ArmOf(walker).localPosition.x, 1e-3f);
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

            // The walk carries one unit a second: 0.05 a frame, through four ends of its looping second.
            float z = walker.transform.position.z;
            for (int frame = 0; frame < 100; ++frame)
            {
                TestHost.DrivenFrameLoop(1, 0.05f);
                float next = walker.transform.position.z;
                Assert.AreEqual(0.05f, next - z, 1e-3f, "frame " + frame);
                z = next;
            }
            Assert.AreEqual(0.0f, walker.transform.position.x, 1e-5f);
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
