using System.Linq;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    public class BoundValues : MonoBehaviour
    {
        public int count;
        public float level;
        public string caption = "start";
        public int scoreField;

        [System.NonSerialized]
        public int scoreWrites;

        int score;

        public int Score
        {
            get { return score; }
            set
            {
                score = value;
                ++scoreWrites;
            }
        }

        string strict = "kept";

        // Refuses none.
        public string Strict
        {
            get { return strict; }
            set
            {
                if (value == null)
                    throw new System.ArgumentNullException("value");
                strict = value;
            }
        }

        public string ReadOnly
        {
            get { return "fixed"; }
        }
    }

    [TestFixture]
    public class UIMemberReferenceTests
    {
        GameObject holder;
        BoundValues values;

        [SetUp]
        public void Make()
        {
            holder = new GameObject("bound");
            values = holder.AddComponent<BoundValues>();
        }

        [TearDown]
        public void Drop()
        {
            NerraEngine.Object.DestroyImmediate(holder);
            TestHost.SetWorldPlaying(true);
        }

        [Test]
        public void TextIntoAnIntegerPropertyIsParsedAndABadTextFailsWithOneErrorWhilePlaying()
        {
            UIMemberReference score = new UIMemberReference(values, "Score");
            Assert.AreEqual(typeof(int), score.GetMemberType(), "the property before the field");
            Assert.IsTrue(score.SetValue("42"));
            Assert.AreEqual(42, values.Score);

            TestHost.BeginLogCapture();
            Assert.IsFalse(score.SetValue("4x"));
            string[] log = TestHost.EndLogCapture();
            Assert.AreEqual(1, log.Count(line => line.Contains("System.String") && line.Contains("System.Int32")),
                string.Join("\n", log));
            Assert.AreEqual(42, values.Score);

            TestHost.SetWorldPlaying(false);
            TestHost.BeginLogCapture();
            Assert.IsFalse(score.SetValue("4x"));
            log = TestHost.EndLogCapture();
            Assert.AreEqual(0, log.Count(line => line.Contains("System.Int32")), "no error while not playing");
        }

        [TestCase(2.5f, 2)]
        [TestCase(3.5f, 4)]
        [TestCase(-0.5f, 0)]
        public void AFloatIntoAnIntegerRoundsHalvesToEven(float value, int stored)
        {
            UIMemberReference count = new UIMemberReference(values, "count");
            Assert.IsTrue(count.SetValue(value));
            Assert.AreEqual(stored, values.count);
        }

        [Test]
        public void TextMembersTakeAnyValuesTextAndNoneAsNone()
        {
            UIMemberReference caption = new UIMemberReference(values, "caption");
            Assert.IsTrue(caption.SetValue(7));
            Assert.AreEqual("7", values.caption);
            Assert.IsTrue(caption.SetValue(null));
            Assert.IsNull(values.caption);
            Assert.IsTrue(new UIMemberReference(values, "level").SetValue("1.5"));
            Assert.AreEqual(1.5f, values.level);
            Assert.IsFalse(new UIMemberReference(values, "Strict").SetValue(null), "a member refusing none");
            Assert.AreEqual("kept", values.Strict);
            Assert.IsFalse(new UIMemberReference(values, "ReadOnly").SetValue("x"), "a property without a setter");
            Assert.IsFalse(new UIMemberReference(values, "missing").SetValue(1));
            Assert.IsNull(new UIMemberReference(values, "missing").GetValue());
            Assert.AreEqual(typeof(void), new UIMemberReference(values, "missing").GetMemberType());
        }

        [Test]
        public void ChangingTheMemberNameLooksTheMemberUpAnew()
        {
            values.count = 3;
            values.scoreField = 9;
            UIMemberReference reference = new UIMemberReference(values, "count");
            Assert.AreEqual(3, reference.GetValue());
            reference.memberName = "scoreField";
            Assert.AreEqual(9, reference.GetValue());
            reference.Assign(values, "caption");
            Assert.AreEqual("start", reference.GetValue());
        }

        [Test]
        public void ReferencesToOneMemberAreEqualAndAnEmptyOneEqualsNone()
        {
            UIMemberReference a = new UIMemberReference(values, "count");
            UIMemberReference b = new UIMemberReference(values, "count");
            Assert.IsTrue(a.Equals(b));
            Assert.AreEqual(a.GetHashCode(), new UIMemberReference().GetHashCode());
            Assert.IsFalse(a.Equals(new UIMemberReference(values, "level")));
            Assert.IsFalse(a.Equals(null));
            Assert.IsTrue(new UIMemberReference().Equals(null));
            Assert.IsTrue(new UIMemberReference(null, "count").Equals(null));
            Assert.IsFalse(a.Equals("count"));
            Assert.AreEqual("BoundValues.count", a.ToString());
            Assert.IsNull(new UIMemberReference().ToString());
            NerraEngine.Object.DestroyImmediate(values);
            Assert.IsFalse(a.isUsable, "a destroyed component");
        }
    }

    [TestFixture]
    public class UIMemberBindingTests
    {
        GameObject holder;
        BoundValues from;
        BoundValues to;

        [SetUp]
        public void Make()
        {
            holder = new GameObject("binding");
            holder.SetActive(false);
            from = holder.AddComponent<BoundValues>();
            to = holder.AddComponent<BoundValues>();
        }

        [TearDown]
        public void Drop()
        {
            NerraEngine.Object.DestroyImmediate(holder);
        }

        UIMemberBinding Bind(string sourceMember, string targetMember, UIMemberBinding.Direction direction,
            UIMemberBinding.UpdateMoment moment)
        {
            UIMemberBinding binding = holder.AddComponent<UIMemberBinding>();
            binding.source = new UIMemberReference(from, sourceMember);
            binding.target = new UIMemberReference(to, targetMember);
            binding.direction = direction;
            binding.updateMoment = moment;
            return binding;
        }

        static void Step()
        {
            // Long enough for at least one fixed step.
            TestHost.DrivenFrameLoop(1, 0.05f);
        }

        [TestCase(UIMemberBinding.UpdateMoment.EveryUpdate)]
        [TestCase(UIMemberBinding.UpdateMoment.EveryLateUpdate)]
        [TestCase(UIMemberBinding.UpdateMoment.EveryFixedUpdate)]
        public void EachMomentCopiesInItsDirectionEveryFrame(UIMemberBinding.UpdateMoment moment)
        {
            Bind("level", "count", UIMemberBinding.Direction.SourceToTarget, moment);
            Bind("caption", "caption", UIMemberBinding.Direction.TargetToSource, moment);
            holder.SetActive(true);
            from.level = 2.5f;
            to.caption = "typed";
            Step();
            Assert.AreEqual(2, to.count, "converted on the way");
            Assert.AreEqual("typed", from.caption);
            from.level = 7.4f;
            Step();
            Assert.AreEqual(7, to.count);
        }

        [Test]
        public void BothWaysBetweenAFloatAndAnIntegerDoesNothing()
        {
            Bind("level", "count", UIMemberBinding.Direction.BothWays, UIMemberBinding.UpdateMoment.EveryUpdate);
            holder.SetActive(true);
            from.level = 3;
            to.count = 5;
            Step();
            Assert.AreEqual(3, from.level);
            Assert.AreEqual(5, to.count);
        }

        [Test]
        public void BothWaysCopiesTheSideThatChanged()
        {
            UIMemberBinding binding = Bind("Score", "Score", UIMemberBinding.Direction.BothWays,
                UIMemberBinding.UpdateMoment.EveryUpdate);
            from.Score = 4;
            holder.SetActive(true);
            Step();
            Assert.AreEqual(4, to.Score, "the first step copies from the source");
            int writes = from.scoreWrites;
            Step();
            Assert.AreEqual(writes, from.scoreWrites, "no change, no copy");
            to.Score = 11;
            Step();
            Assert.AreEqual(11, from.Score, "the target's change reaches the source");
            Assert.AreEqual(11, binding.lastSeenValue);
            from.Score = 20;
            to.Score = 30;
            Step();
            Assert.AreEqual(20, to.Score, "the source wins in one step");
        }

        [Test]
        public void AStartOnlyBindingCopiesOnceAndSwitchesItselfOff()
        {
            UIMemberBinding binding = Bind("caption", "caption", UIMemberBinding.Direction.SourceToTarget,
                UIMemberBinding.UpdateMoment.StartOnly);
            from.caption = "first";
            holder.SetActive(true);
            Step();
            Assert.AreEqual("first", to.caption);
            Assert.IsFalse(binding.enabled);
            from.caption = "second";
            Step();
            Assert.AreEqual("first", to.caption);
        }

        [Test]
        public void ABindingWithoutAUsableTargetDoesNothing()
        {
            UIMemberBinding binding = Bind("caption", "", UIMemberBinding.Direction.SourceToTarget,
                UIMemberBinding.UpdateMoment.EveryUpdate);
            from.caption = "lost";
            holder.SetActive(true);
            Step();
            Assert.AreEqual("start", to.caption);
            binding.target = null;
            Step();
            binding.target = new UIMemberReference(to, "caption");
            binding.ClearReferenceCaches();
            Step();
            Assert.AreEqual("lost", to.caption);
        }
    }
}
