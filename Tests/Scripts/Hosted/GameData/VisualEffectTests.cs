using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // The gear sparkle over a blend-shaped and a rigid gear item, the pulsing widget, the material curve and the
    // tagged material animator, on objects the tests make and destroy.
    [TestFixture]
    public class VisualEffectTests
    {
        const float Frame = 0.02f;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [SetUp]
        public void AtNormalSpeed()
        {
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(1.0f);
        }

        [TearDown]
        public void DropWhatTheTestMade()
        {
            foreach (NerraEngine.Object each in made)
            {
                if (each != null)
                    NerraEngine.Object.DestroyImmediate(each);
            }
            made.Clear();
        }

        GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            this.made.Add(made);
            return made;
        }

        static readonly Vector3[] QuadCorners = {
            new Vector3(-0.5f, -0.5f, 0.0f), new Vector3(0.5f, -0.5f, 0.0f),
            new Vector3(0.5f, 0.5f, 0.0f), new Vector3(-0.5f, 0.5f, 0.0f),
        };
        static readonly Vector3 Lift = new Vector3(0.0f, 0.75f, 0.25f);

        // A gear item at (1, 2, 3) whose quad the full weight of its one blend shape lifts by Lift.
        GearItemVisual LiftedItem()
        {
            GameObject item = Make("Gear item");
            item.SetActive(false);
            item.transform.position = new Vector3(1.0f, 2.0f, 3.0f);
            Mesh mesh = new Mesh();
            made.Add(mesh);
            mesh.vertices = QuadCorners;
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            TestSkinning.AddBlendShape(mesh, "Lift", 100, new[] { Lift, Lift, Lift, Lift });
            SkinnedMeshRenderer skin = item.AddComponent<SkinnedMeshRenderer>();
            skin.sharedMesh = mesh;
            skin.sharedMaterial = (Material)Resources.Load("BodyMaterials/BodyStone");
            skin.SetBlendShapeWeight(0, 100);
            GearItemVisual visual = item.AddComponent<GearItemVisual>();
            item.SetActive(true);
            return visual;
        }

        // A sparkle at the origin whose particles stay where they are emitted.
        GearSparkle Sparkle()
        {
            GameObject holder = Make("Sparkle");
            ParticleSystem system = holder.AddComponent<ParticleSystem>();
            system.emissionRate = 0.0f;
            system.playbackSpeed = 0.0f;
            return holder.AddComponent<GearSparkle>();
        }

        static void Settle()
        {
            for (int i = 0; i < 50 && ThreadPooling.BackgroundCount > 0; ++i)
                System.Threading.Thread.Sleep(10);
            TestHost.DrivenFrameLoop(2, Frame);
        }

        [Test]
        public void ItsTenDirectionsPointUpwardsWithinTheUnitBox()
        {
            GearSparkle sparkle = Sparkle();
            Assert.AreEqual(GearSparkle.DirectionCount, sparkle.Directions.Length);
            foreach (Vector3 direction in sparkle.Directions)
            {
                Assert.That(direction.x, Is.InRange(-1.0f, 0.9999f));
                Assert.That(direction.y, Is.InRange(0.0f, 0.9999f));
                Assert.That(direction.z, Is.InRange(-1.0f, 0.9999f));
            }
            Assert.AreSame(sparkle.gameObject, sparkle.Owner);
            Assert.IsNotNull(sparkle.ParticleSystem);
        }

        [Test]
        public void ABurstsParticlesLieOnTheBakedVerticesWorldPositions()
        {
            GearItemVisual item = LiftedItem();
            GearSparkle sparkle = Sparkle();
            sparkle.Bursts = 1;
            sparkle.Play(item);
            Settle();
            ParticleSystem.Particle[] particles = new ParticleSystem.Particle[16];
            int count = sparkle.ParticleSystem.GetParticles(particles);
            Assert.AreEqual(QuadCorners.Length, count, "one a vertex");
            for (int i = 0; i < count; ++i)
            {
                Vector3 expected = item.transform.TransformPoint(QuadCorners[i] + Lift);
                Assert.AreEqual(0.0f, Vector3.Distance(expected, particles[i].position), 1e-4f, "vertex " + i);
            }
            Assert.IsNull(sparkle.Target, "its one burst is done");
        }

        // A rigid gear item at (1, 2, 3), turned and scaled, drawing the quad through a mesh filter.
        GearItemVisual RigidItem()
        {
            GameObject item = Make("Rigid gear item");
            item.SetActive(false);
            item.transform.position = new Vector3(1.0f, 2.0f, 3.0f);
            item.transform.rotation = Quaternion.Euler(0.0f, 30.0f, 10.0f);
            item.transform.localScale = new Vector3(2.0f, 3.0f, 1.0f);
            Mesh mesh = new Mesh();
            made.Add(mesh);
            mesh.vertices = QuadCorners;
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            item.AddComponent<MeshFilter>().mesh = mesh;
            item.AddComponent<MeshRenderer>().sharedMaterial = (Material)Resources.Load("BodyMaterials/BodyStone");
            GearItemVisual visual = item.AddComponent<GearItemVisual>();
            item.SetActive(true);
            return visual;
        }

        [Test]
        public void ARigidItemsBurstLiesOnItsMeshsWorldPointsAndAnItemWithoutAMeshEmitsNothing()
        {
            GearItemVisual rigid = RigidItem();
            GearSparkle sparkle = Sparkle();
            sparkle.Bursts = 1;
            sparkle.Play(rigid);
            Settle();
            ParticleSystem.Particle[] particles = new ParticleSystem.Particle[16];
            int count = sparkle.ParticleSystem.GetParticles(particles);
            Assert.AreEqual(QuadCorners.Length, count, "one a vertex");
            for (int i = 0; i < count; ++i)
            {
                Vector3 expected = rigid.transform.TransformPoint(QuadCorners[i]);
                Assert.AreEqual(0.0f, Vector3.Distance(expected, particles[i].position), 1e-4f, "vertex " + i);
            }
            Assert.IsNull(sparkle.Target, "its one burst is done");

            GameObject bare = Make("Gear item without a mesh");
            bare.SetActive(false);
            bare.AddComponent<MeshRenderer>();
            GearItemVisual visual = bare.AddComponent<GearItemVisual>();
            bare.SetActive(true);
            GearSparkle second = Sparkle();
            second.Bursts = 1;
            second.Play(visual);
            Settle();
            Assert.AreEqual(0, second.ParticleSystem.GetParticles(particles));
            Assert.IsNull(second.Target, "the burst counts all the same");
        }

        [Test]
        public void AnEmissionWhoseSystemStoppedMeanwhileEmitsNothing()
        {
            foreach (bool stopped in new[] { false, true })
            {
                GearSparkle sparkle = Sparkle();
                ParticleSystem system = sparkle.ParticleSystem;
                GearSparkle.BurstPoints points = new GearSparkle.BurstPoints();
                points.system = system;
                points.vertices = QuadCorners;
                points.scale = new Vector3(1.0f, 1.0f, 1.0f);
                points.toWorld = Matrix4x4.identity;
                points.directions = sparkle.Directions;
                points.count = QuadCorners.Length;
                points.remaining = 1;
                points.bursts = 1;
                points.startLifetime = system.startLifetime;
                points.startSize = system.startSize;
                system.Play();
                if (stopped)
                {
                    // Stopped, and updated since, as the system is when the queued emission runs.
                    system.Stop();
                    TestHost.DrivenFrameLoop(1, Frame);
                    Assert.IsTrue(system.isStopped);
                }
                points.Build();
                TestHost.DrivenFrameLoop(2, Frame);
                Assert.AreEqual(stopped ? 0 : QuadCorners.Length, system.GetParticles(new ParticleSystem.Particle[16]),
                    stopped ? "stopped" : "playing");
            }
        }

        [Test]
        public void AThousandBurstsBakeIntoOneMesh()
        {
            GearItemVisual item = LiftedItem();
            GearSparkle sparkle = Sparkle();
            sparkle.Bursts = 1;
            sparkle.VertexFraction = 0.5f;
            sparkle.Play(item);
            Settle();
            Mesh baked = sparkle.BakedMesh;
            Assert.IsNotNull(baked);
            int meshes = TestHost.LoadedObjectsOfClass("Mesh").Length;
            for (int i = 0; i < 1000; ++i)
                sparkle.Play(item);
            Settle();
            Assert.AreEqual(meshes, TestHost.LoadedObjectsOfClass("Mesh").Length);
            Assert.AreSame(baked, sparkle.BakedMesh);
            NerraEngine.Object.DestroyImmediate(sparkle.gameObject);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(baked == null, "destroyed with its sparkle");
        }

        [Test]
        public void ASparklePlaysOnlyWhileActiveAndStopsWhenItsItemIsHidden()
        {
            GearItemVisual item = LiftedItem();
            GearSparkle sparkle = Sparkle();
            sparkle.gameObject.SetActive(false);
            sparkle.Play(item);
            Assert.IsNull(sparkle.Target);
            sparkle.gameObject.SetActive(true);
            sparkle.Bursts = 3;
            sparkle.BurstInterval = 10.0f;
            sparkle.Play(item);
            Assert.AreSame(item, sparkle.Target);
            Assert.IsTrue(sparkle.ParticleSystem.isPlaying);
            item.SetActive(false);
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.IsNull(sparkle.Target, "ended with its item hidden");
            sparkle.Stop();
            Assert.IsFalse(sparkle.ParticleSystem.isPlaying);
        }

        [Test]
        public void APulsingWidgetSetsHeightThenWidthFromItsStartingSize()
        {
            GameObject holder = Make("Pulse");
            holder.SetActive(false);
            UIWidget widget = holder.AddComponent<UIWidget>();
            widget.SetWidth(100);
            widget.SetHeight(40);
            PulsingWidget pulse = holder.AddComponent<PulsingWidget>();
            holder.SetActive(true);
            Assert.AreEqual(100, pulse.BaseWidth);
            Assert.AreEqual(40, pulse.BaseHeight);
            // sin = 1, -1 and 0: factors 1.5, 1 and 1.25.
            float quarter = (float)(Math.PI / 2.0) / (pulse.Speed * PulsingWidget.Rate);
            float[][] cases = { new[] { quarter, 150, 60 }, new[] { 3 * quarter, 100, 40 }, new[] { 0.0f, 125, 50 } };
            foreach (float[] c in cases)
            {
                pulse.Pulse(c[0]);
                Assert.AreEqual((int)c[1], widget.width, "t " + c[0]);
                Assert.AreEqual((int)c[2], widget.height, "t " + c[0]);
            }
        }

        static MaterialCurve Curve(params float[] times)
        {
            MaterialCurve curve = new MaterialCurve();
            Keyframe[] keys = Array.ConvertAll(times, t => new Keyframe(t, t * 2.0f));
            curve.Curve = new AnimationCurve(keys);
            curve.Scale = 1.0f;
            return curve;
        }

        [Test]
        public void AMaterialCurveNeedsTwoKeysApartAndLosesANegativeScale()
        {
            MaterialCurve one = Curve(1.0f);
            Assert.IsFalse(one.Validate());
            MaterialCurve same = Curve(1.0f, 1.0f);
            Assert.IsFalse(same.Validate(), "no duration");
            MaterialCurve two = Curve(0.5f, 2.5f);
            two.Scale = -3.0f;
            Assert.IsTrue(two.Validate());
            Assert.AreEqual(0.0f, two.Scale);
            Assert.AreEqual(0.5f, two.GetStartTime());
            Assert.AreEqual(2.5f, two.GetEndTime());
            Assert.AreEqual(2.0f, two.GetDuration());
            MaterialCurve none = new MaterialCurve();
            Assert.IsFalse(none.Validate());
        }

        [Test]
        public void TargetsStartAtTheirPhaseAndStepBackOneDurationAFrame()
        {
            MaterialCurve curve = Curve(0.5f, 2.5f);
            Assert.IsTrue(curve.Validate());
            float[] phases = { 0.0f, 0.25f, 0.5f, 0.75f, -1.0f, 1.25f };
            float[] starts = { 0.5f, 1.0f, 1.5f, 2.0f, 0.5f, 1.0f };
            for (int i = 0; i < phases.Length; ++i)
                Assert.AreEqual(starts[i], new MaterialCurveTarget(curve, null, phases[i]).Time, 1e-6f, "phase " + phases[i]);

            MaterialCurveTarget target = new MaterialCurveTarget(curve, null, 0.0f);
            target.Advance(5.0f);
            Assert.AreEqual(3.5f, target.Time, 1e-6f, "still past the end");
            target.Advance(0.0f);
            Assert.AreEqual(1.5f, target.Time, 1e-6f, "one duration back");
            Assert.IsNull(target.Material, "without a renderer nothing is kept");
        }

        [Test]
        public void TheAnimatorDrivesTheTaggedMaterialsOrDisablesItselfWithAWarning()
        {
            GameObject plain = Make("Tagged without renderer");
            plain.tag = TaggedMaterialAnimator.AnimatedTag;
            GameObject drawn = Make("Tagged quad");
            drawn.tag = TaggedMaterialAnimator.AnimatedTag;
            MeshFilter filter = drawn.AddComponent<MeshFilter>();
            Mesh mesh = new Mesh();
            made.Add(mesh);
            mesh.vertices = QuadCorners;
            mesh.triangles = new[] { 0, 1, 2, 0, 2, 3 };
            filter.mesh = mesh;
            MeshRenderer renderer = drawn.AddComponent<MeshRenderer>();
            renderer.sharedMaterial = (Material)Resources.Load("BodyMaterials/BodyStone");

            GameObject holder = Make("Animator");
            holder.SetActive(false);
            TaggedMaterialAnimator animator = holder.AddComponent<TaggedMaterialAnimator>();
            animator.Settings = Curve(0.5f, 2.5f);
            holder.SetActive(true);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(animator.enabled);
            Assert.AreEqual(2, animator.Targets.Length);
            MaterialCurveTarget withMaterial = Array.Find(animator.Targets, t => t.Material != null);
            MaterialCurveTarget without = Array.Find(animator.Targets, t => t.Material == null);
            Assert.IsNotNull(withMaterial);
            Assert.IsNotNull(without);
            Assert.IsNull(without.Renderer);
            Assert.AreNotSame(renderer.sharedMaterial, Resources.Load("BodyMaterials/BodyStone"), "its own copy");
            Assert.AreEqual(-0.5f, TestRendering.MaterialFloat(withMaterial.Material, Shader.PropertyToID(MaterialCurveTarget.BaseProperty)), 1e-5f, "half the height, down");
            made.Add(withMaterial.Material);

            GameObject failing = Make("One key");
            failing.SetActive(false);
            TaggedMaterialAnimator broken = failing.AddComponent<TaggedMaterialAnimator>();
            broken.Settings = Curve(1.0f);
            failing.SetActive(true);
            TestHost.BeginLogCapture();
            TestHost.DrivenFrameLoop(1, Frame);
            string[] log = TestHost.EndLogCapture();
            Assert.IsFalse(broken.enabled);
            Assert.AreEqual(1, Array.FindAll(log, l => l.Contains(TaggedMaterialAnimator.DisabledWarning)).Length,
                string.Join("\n", log));
        }
    }
}
