using System;
using System.Reflection;
using Nerra.Tests.Scripts.Hosted.Harness;
using NUnit.Framework;
using Vintar.Plugins;

namespace Nerra.Tests.Scripts.Hosted.Bridges
{
    [TestFixture]
    public class EasingTests
    {
        private static readonly IEasing[] Curves =
        {
            new LinearEasing(), new QuadraticEasing(), new CubicEasing(), new QuarticEasing(), new QuinticEasing(),
            new SineEasing(), new ExponentialEasing(), new CircularEasing(),
        };

        // 2^-10, where the exponential forms stop short of their ends.
        private const float Tail = 0.0009765625f;

        [Test]
        public void EveryFormStartsAtZeroAndEndsAtOne()
        {
            for (int i = 0; i < Curves.Length; ++i)
            {
                IEasing curve = Curves[i];
                bool exponential = curve is ExponentialEasing;
                string name = curve.GetType().Name;
                Assert.That(curve.EaseIn(0f), Is.EqualTo(exponential ? Tail : 0f), name + " in at 0");
                Assert.That(curve.EaseIn(1f), Is.EqualTo(1f), name + " in at 1");
                Assert.That(curve.EaseOut(0f), Is.EqualTo(0f), name + " out at 0");
                Assert.That(curve.EaseOut(1f), Is.EqualTo(exponential ? 1f - Tail : 1f), name + " out at 1");
            }
        }

        [Test]
        public void LinearAnswersTInBothDirections()
        {
            foreach (float t in new[] { -0.5f, 0.1f, 0.37f, 0.5f, 1.25f })
            {
                Assert.That(Curves[0].EaseIn(t), Is.EqualTo(t));
                Assert.That(Curves[0].EaseOut(t), Is.EqualTo(t));
            }
        }

        // Type, t, ease-in and ease-out, worked out by hand.
        private static readonly object[][] MidValues =
        {
            new object[] { EaseType.Quadratic, 0.5f, 0.25f, 0.75f },
            new object[] { EaseType.Quadratic, 0.25f, 0.0625f, 0.4375f },
            new object[] { EaseType.Cubic, 0.5f, 0.125f, 0.875f },
            new object[] { EaseType.Cubic, 0.25f, 0.015625f, 0.578125f },
            new object[] { EaseType.Quartic, 0.5f, 0.0625f, 0.9375f },
            new object[] { EaseType.Quintic, 0.5f, 0.03125f, 0.96875f },
            new object[] { EaseType.Quintic, 0.25f, 0.0009765625f, 0.7626953125f },
            new object[] { EaseType.Sine, 0.5f, 0.29289323f, 0.70710677f },
            new object[] { EaseType.Sine, 1f / 3f, 0.13397461f, 0.5f },
            new object[] { EaseType.Exponential, 0.5f, 0.03125f, 0.96875f },
            new object[] { EaseType.Exponential, 0.9f, 0.5f, 0.998046875f },
            new object[] { EaseType.Circular, 0.5f, 0.13397461f, 0.8660254f },
            new object[] { EaseType.Circular, 0.6f, 0.2f, 0.9165151f },
        };

        [Test]
        public void MidValuesMatchHandWorkedFigures()
        {
            foreach (object[] row in MidValues)
            {
                IEasing curve = Curves[(int)(EaseType)row[0]];
                float t = (float)row[1];
                Assert.That(curve.EaseIn(t), Is.EqualTo((float)row[2]).Within(2e-7f), row[0] + " in at " + t);
                Assert.That(curve.EaseOut(t), Is.EqualTo((float)row[3]).Within(2e-7f), row[0] + " out at " + t);
            }
        }

        [Test]
        public void TimeIsNotClamped()
        {
            Assert.That(Curves[1].EaseIn(2f), Is.EqualTo(4f));
            Assert.That(Curves[2].EaseOut(-1f), Is.EqualTo(-7f));
            Assert.That(float.IsNaN(Curves[7].EaseIn(1.5f)), Is.True);
            Assert.That(float.IsNaN(Curves[7].EaseOut(-0.5f)), Is.True);
        }

        [Test]
        public void TheRegistryHandsOutOneCurvePerType()
        {
            EasingFunctions easing = EasingFunctions.Instance;
            Assert.That(EasingFunctions.Instance, Is.SameAs(easing));
            IEasing[] slots = { easing.Quadratic, easing.Cubic, easing.Quartic, easing.Quintic, easing.Sine,
                easing.Exponential, easing.Circular };
            for (int i = 0; i < slots.Length; ++i)
                Assert.That(slots[i].GetType(), Is.EqualTo(Curves[i + 1].GetType()));
        }

        private static EasingFunctions Fresh()
        {
            return (EasingFunctions)Activator.CreateInstance(typeof(EasingFunctions), true);
        }

        private static Delegate CachedCurve(EasingFunctions easing)
        {
            FieldInfo field = typeof(EasingFunctions).GetField("cachedCurve", BindingFlags.Instance | BindingFlags.NonPublic);
            return (Delegate)field.GetValue(easing);
        }

        [Test]
        public void EveryDirectionButInIsEaseOut()
        {
            EasingFunctions easing = Fresh();
            foreach (int direction in new[] { 0, 1, 7, -2 })
            {
                Assert.That(easing.Evaluate(EaseType.Quadratic, (EaseDirection)direction, 0.5f), Is.EqualTo(0.75f),
                    "direction " + direction);
                Assert.That(easing.Evaluate(EaseType.Cubic, (EaseDirection)direction, 0.5f), Is.EqualTo(0.875f));
            }
            Assert.That(easing.Evaluate(EaseType.Quadratic, EaseDirection.In, 0.5f), Is.EqualTo(0.25f));
        }

        [Test]
        public void TheFirstLinearEaseInKeepsTheInitialCurve()
        {
            EasingFunctions easing = Fresh();
            Delegate initial = CachedCurve(easing);
            Assert.That(initial, Is.Not.Null);
            Assert.That(easing.Evaluate(EaseType.Linear, EaseDirection.In, 0.3f), Is.EqualTo(0.3f));
            Assert.That(CachedCurve(easing), Is.SameAs(initial));
        }

        [Test]
        public void OnePairKeepsItsDelegateAndTwoPairsRebindEachCall()
        {
            EasingFunctions easing = Fresh();
            easing.Evaluate(EaseType.Sine, EaseDirection.Out, 0.2f);
            Delegate held = CachedCurve(easing);
            for (int i = 0; i < 5; ++i)
            {
                easing.Evaluate(EaseType.Sine, EaseDirection.Out, i * 0.2f);
                Assert.That(CachedCurve(easing), Is.SameAs(held));
            }

            Delegate previous = held;
            for (int i = 0; i < 6; ++i)
            {
                bool first = i % 2 == 0;
                float value = easing.Evaluate(first ? EaseType.Quadratic : EaseType.Quartic,
                    first ? EaseDirection.In : EaseDirection.Out, 0.5f);
                Assert.That(value, Is.EqualTo(first ? 0.25f : 0.9375f));
                Delegate now = CachedCurve(easing);
                Assert.That(now, Is.Not.SameAs(previous), "call " + i);
                previous = now;
            }
        }

        // Tweens of two curves take turns every frame: selecting the other curve binds no new delegate.
        [Test]
        public void AlternatingCurvesAllocateNothing()
        {
            EasingFunctions easing = Fresh();
            bool first = false;
            long bytes = ManagedAllocations.Over(() =>
            {
                first = !first;
                easing.Evaluate(first ? EaseType.Sine : EaseType.Cubic, first ? EaseDirection.In : EaseDirection.Out, 0.5f);
            });
            Assert.That(bytes, Is.LessThan(ManagedAllocations.Slack));
        }

        [Test]
        public void AnUnknownTypeLeavesTheCacheAsItWas()
        {
            EasingFunctions easing = Fresh();
            easing.Evaluate(EaseType.Cubic, EaseDirection.In, 0.5f);
            Assert.Throws<IndexOutOfRangeException>(() => easing.Evaluate((EaseType)8, EaseDirection.In, 0.5f));
            Assert.That(easing.Evaluate(EaseType.Cubic, EaseDirection.In, 0.5f), Is.EqualTo(0.125f));
        }
    }
}
