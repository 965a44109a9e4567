using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Social
{
    // The strip on real objects: a system on the strip itself and one on a child, frames by the player loop.
    [TestFixture]
    public class ParticleStripScalerTests
    {
        GameObject root;
        ParticleStripScaler strip;
        ParticleSystem own;
        ParticleSystem child;

        void MakeStrip(Vector3 scale, Vector3 position, bool withSystems)
        {
            root = new GameObject("Strip");
            root.SetActive(false);
            root.transform.localScale = scale;
            root.transform.localPosition = position;
            if (withSystems)
            {
                own = root.AddComponent<ParticleSystem>();
                own.emissionRate = 12.0f;
                GameObject below = new GameObject("Sparks");
                below.transform.parent = root.transform;
                child = below.AddComponent<ParticleSystem>();
                child.emissionRate = 30.0f;
            }
            strip = root.AddComponent<ParticleStripScaler>();
            root.SetActive(true);
            TestHost.DrivenFrameLoop(1, 0.1f);
        }

        [TearDown]
        public void Drop()
        {
            if (root != null)
                NerraEngine.Object.DestroyImmediate(root);
        }

        static void AssertVector(Vector3 expected, Vector3 actual)
        {
            Assert.AreEqual(new[] { expected.x, expected.y, expected.z }, new[] { actual.x, actual.y, actual.z });
        }

        [Test]
        public void TheStripGrowsFromItsMinimumCornerAndFactorsOfOneRestoreIt()
        {
            MakeStrip(new Vector3(2, 1, 1), Vector3.zero, true);
            strip.SetScale(0.5f, 1.0f);
            AssertVector(new Vector3(1, 1, 1), root.transform.localScale);
            AssertVector(new Vector3(-0.5f, 0, 0), root.transform.localPosition);
            Drop();

            Vector3 scale = new Vector3(2.6f, 1.3f, 0.7f);
            Vector3 position = new Vector3(0.3f, -1.7f, 2.1f);
            MakeStrip(scale, position, true);
            strip.SetScale(0.35f, 3.0f);
            Assert.AreNotEqual(position.x, root.transform.localPosition.x);
            strip.SetScale(1.0f, 1.0f);
            AssertVector(scale, root.transform.localScale);
            AssertVector(position, root.transform.localPosition);
        }

        [Test]
        public void EveryGatheredSystemEmitsInProportionToTheScalesLength()
        {
            MakeStrip(new Vector3(2, 2, 1), Vector3.zero, true);
            CollectionAssert.AreEqual(new[] { own, child }, strip.systems);
            Assert.AreEqual(12.0f, own.emissionRate, 1e-4f, "the initial scale keeps the initial rates");
            Assert.AreEqual(30.0f, child.emissionRate, 1e-4f);
            strip.SetScale(0.5f, 0.5f);
            TestHost.DrivenFrameLoop(1, 0.1f);
            float root3 = (float)Math.Sqrt(3.0);
            Assert.AreEqual(4.0f * root3, own.emissionRate, 1e-4f);
            Assert.AreEqual(10.0f * root3, child.emissionRate, 1e-4f);
            Assert.AreEqual(root3, strip.scaleMagnitude, 1e-5f);
        }

        [Test]
        public void AStripWithoutSystemsScalesAndEmitsNothing()
        {
            TestHost.BeginLogCapture();
            MakeStrip(new Vector3(2, 1, 1), Vector3.zero, false);
            strip.SetScale(0.5f, 1.0f);
            TestHost.DrivenFrameLoop(2, 0.1f);
            TwinHingeAnimatorTests.AssertNoErrors(TestHost.EndLogCapture());
            Assert.IsEmpty(strip.systems);
            AssertVector(new Vector3(-0.5f, 0, 0), root.transform.localPosition);
        }

        [Test]
        public void AStripOfNoSizeGetsNoEmission()
        {
            MakeStrip(Vector3.zero, Vector3.zero, true);
            CollectionAssert.AreEqual(new[] { 0.0f, 0.0f }, strip.baseEmission);
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.AreEqual(0.0f, own.emissionRate);
        }

        [Test]
        public void ASetScaleBeforeStartMeasuresTheStripFirst()
        {
            root = new GameObject("Strip");
            root.transform.localScale = new Vector3(2, 1, 1);
            strip = root.AddComponent<ParticleStripScaler>();
            strip.SetScale(0.5f, 1.0f);
            AssertVector(new Vector3(1, 1, 1), root.transform.localScale);
            AssertVector(new Vector3(-0.5f, 0, 0), root.transform.localPosition);
            TestHost.DrivenFrameLoop(1, 0.1f);
            AssertVector(new Vector3(2, 1, 1), strip.initialScale);
        }
    }
}
