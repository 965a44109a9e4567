using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // The developer panels and the scene test behaviours, stepped through the player loop; the panels' buttons
    // clicked through the engine's OnGUI pass at their GUI pixels (origin top left).
    [TestFixture]
    public class PerformancePanelTests
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        float timeScaleBefore;

        [SetUp]
        public void Settle()
        {
            timeScaleBefore = Time.timeScale;
            Time.timeScale = 1;
            GUIUtility.hotControl = 0;
            TestHost.DrivenFrameLoop(2, 0.05f);
        }

        [TearDown]
        public void Drop()
        {
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            Time.timeScale = timeScaleBefore;
            GUIUtility.hotControl = 0;
        }

        GameObject Make(string name, bool active = true)
        {
            GameObject go = new GameObject(name);
            go.SetActive(active);
            made.Add(go);
            return go;
        }

        // An inactive holder gets the behaviour, is set up, and wakes (Start runs in the next frame).
        T Panel<T>(System.Action<T> setUp) where T : MonoBehaviour
        {
            GameObject holder = Make(typeof(T).Name, false);
            T panel = holder.AddComponent<T>();
            setUp(panel);
            holder.SetActive(true);
            TestHost.DrivenFrameLoop(1, 0.05f);
            return panel;
        }

        static void Click(float x, float y)
        {
            TestHost.GUIEvent((int)EventType.MouseDown, x, y, 0);
            TestHost.GUIEvent((int)EventType.MouseUp, x, y, 0);
        }

        static void Repaint()
        {
            TestHost.GUIEvent((int)EventType.Repaint, 0, 0, 0);
        }

        GameObject[] Row(string name, int count)
        {
            GameObject[] row = new GameObject[count];
            for (int i = 0; i < count; ++i)
                row[i] = Make(name + i);
            return row;
        }

        static bool[] Active(GameObject[] row)
        {
            return System.Array.ConvertAll(row, go => go.activeSelf);
        }

        // --- ObjectCountBenchmark: previous at (10, 10, 50, 50), next at (70, 10, 50, 50).

        [Test]
        public void TheObjectCountStepsOneObjectAtATimeAndDrawsNoStepPastEitherEnd()
        {
            GameObject[] one = Row("single", 1);
            ObjectCountBenchmark alone = Panel<ObjectCountBenchmark>(p => p.objects = one);
            Assert.AreEqual(Screen.width - 130, alone.counterX);
            TestHost.BeginLogCapture();
            Click(35, 35);
            Click(95, 35);
            string[] lines = TestHost.EndLogCapture();
            Assert.AreEqual(0, alone.activeIndex, "neither step button is drawn");
            Assert.IsTrue(one[0].activeSelf);
            Assert.IsEmpty(System.Array.FindAll(lines, l => l.Contains("Exception")), string.Join("\n", lines));

            GameObject[] three = Row("load", 3);
            ObjectCountBenchmark panel = Panel<ObjectCountBenchmark>(p => p.objects = three);
            CollectionAssert.AreEqual(new[] { true, false, false }, Active(three), "only the first starts active");
            Click(35, 35);
            Assert.AreEqual(0, panel.activeIndex, "no previous step at the first object");
            Click(95, 35);
            Click(95, 35);
            Assert.AreEqual(2, panel.activeIndex);
            CollectionAssert.AreEqual(new[] { true, true, true }, Active(three));
            Click(95, 35);
            Assert.AreEqual(2, panel.activeIndex, "no next step at the last object");
            Click(35, 35);
            Assert.AreEqual(1, panel.activeIndex);
            CollectionAssert.AreEqual(new[] { true, true, false }, Active(three));
            Click(panel.counterX + 55, 35);
            Assert.AreEqual(1, panel.activeIndex, "the counter's click does nothing");
        }

        [Test]
        public void TheCounterRefreshesPastASecondAndItsTimerGrowsAtEveryGUIEvent()
        {
            GameObject[] two = Row("load", 2);
            ObjectCountBenchmark panel = Panel<ObjectCountBenchmark>(p => p.objects = two);
            panel.secondTimer = 0;
            float dt = Time.deltaTime;
            // Each event comes with its layout pass: two calls of OnGUI.
            Repaint();
            Assert.AreEqual(2 * dt, panel.secondTimer, 1e-5f, "each pass of the frame adds the frame time");
            Repaint();
            Repaint();
            Assert.AreEqual(6 * dt, panel.secondTimer, 1e-5f, "not once a frame");

            panel.secondTimer = 0.9f;
            TestHost.DrivenFrameLoop(1, 0.25f);
            Assert.AreEqual(0.25f, Time.deltaTime, 1e-6f);
            Assert.AreEqual(4, panel.shownFps, "1 / 0.25 s");
            Assert.Less(panel.secondTimer, 1.0f);
            panel.secondTimer = 1.0f;
            TestHost.DrivenFrameLoop(1, 0.2f);
            Assert.AreEqual(5, panel.shownFps, "past 1 s the shown rate refreshes");
        }

        // --- PrefabSwapBenchmark: swap at (10, 10, 100, 50), start at (10, 70, 100, 50).

        [Test]
        public void TheSwapReplacesEveryCopyAtItsPointAndWithoutPointsOnlyTheModeFlips()
        {
            GameObject a = Make("A");
            GameObject b = Make("B");
            PrefabSwapBenchmark empty = Panel<PrefabSwapBenchmark>(p =>
            {
                p.prefabA = a;
                p.prefabB = b;
                p.spawnPoints = new Transform[0];
            });
            Assert.AreEqual(0, empty.instances.Count);
            Click(60, 35);
            Assert.AreEqual(1, empty.mode, "the caption is modeLabels[1] now");
            Click(60, 35);
            Assert.AreEqual(0, empty.mode);
            NerraEngine.Object.DestroyImmediate(empty);

            Transform[] points = { Make("point 1").transform, Make("point 2").transform };
            points[0].position = new Vector3(1, 2, 3);
            points[1].position = new Vector3(-4, 0, 5);
            points[1].rotation = Quaternion.Euler(0, 45, 0);
            TestHost.BeginLogCapture();
            PrefabSwapBenchmark panel = Panel<PrefabSwapBenchmark>(p =>
            {
                p.prefabA = a;
                p.prefabB = b;
                p.spawnPoints = points;
            });
            string[] lines = TestHost.EndLogCapture();
            Assert.AreEqual(1, System.Array.FindAll(lines, l => l.Contains(PrefabSwapBenchmark.StartLog + "2")).Length,
                string.Join("\n", lines));
            List<GameObject> firstCopies = new List<GameObject>(panel.instances);
            foreach (GameObject copy in firstCopies)
                made.Add(copy);
            Assert.AreEqual("A(Clone)", firstCopies[0].name);
            Click(60, 35);
            foreach (GameObject copy in panel.instances)
                made.Add(copy);
            Assert.AreEqual(1, panel.mode);
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.IsTrue(firstCopies[0] == null && firstCopies[1] == null, "the copies of A are gone after the frame");
            Assert.AreEqual(2, panel.instances.Count);
            for (int i = 0; i < 2; ++i)
            {
                Assert.AreEqual("B(Clone)", panel.instances[i].name);
                Assert.AreEqual(points[i].position, panel.instances[i].transform.position);
                Assert.AreEqual(Quaternion.identity, panel.instances[i].transform.rotation, "the identity rotation");
            }
        }

        [Test]
        public void TheRateShowsTheCurrentFrameUntilStartAndThenTheAverageSinceTheStartPress()
        {
            PrefabSwapBenchmark panel = Panel<PrefabSwapBenchmark>(p =>
            {
                p.prefabA = Make("A");
                p.prefabB = Make("B");
                p.spawnPoints = new Transform[0];
            });
            TestHost.DrivenFrameLoop(1, 0.05f);
            Repaint();
            Assert.AreEqual(20.0f, panel.fpsSum, 1e-3f, "1 / dt");
            Assert.AreEqual(1, panel.frameCount);
            Click(60, 95);
            Assert.IsTrue(panel.measuring);
            Assert.AreEqual(2, panel.frameCount, "the pass of the click adds already");
            Assert.AreEqual(40.0f, panel.fpsSum, 1e-3f);
            TestHost.DrivenFrameLoop(3, 0.1f);
            int added = panel.frameCount - 2;
            Assert.Greater(added, 0, "each frame's GUI passes add");
            Assert.AreEqual(40.0f + 10.0f * added, panel.fpsSum, 1e-2f);
            panel.measuring = true;
            int before = panel.frameCount;
            Repaint();
            Assert.AreEqual(before + 2, panel.frameCount, "a layout and a repaint pass");
            Assert.AreEqual(40.0f + 10.0f * (panel.frameCount - 2), panel.fpsSum, 1e-2f);
        }

        // --- ParticleEmitTest: the count field at (100, 0, 100, 50), emit at (0, 0, 100, 100).

        ParticleEmitTest Emitter()
        {
            return Panel<ParticleEmitTest>(p =>
            {
                ParticleSystem system = p.gameObject.AddComponent<ParticleSystem>();
                system.emissionRate = 0;
                p.transform.position = new Vector3(2, 3, 4);
            });
        }

        static object Field(ParticleSystem.Particle particle, string name)
        {
            return Records.Field(particle, name);
        }

        [Test]
        public void TheEmitButtonEmitsTheCountInBlueAndUpdateRecoloursAndWritesTheCaptureBack()
        {
            ParticleEmitTest test = Emitter();
            Assert.IsNotNull(test.GetComponent<MeshFilter>(), "Start adds a mesh filter");
            Assert.IsNull(test.capturedParticles);
            test.countText = "3";
            Click(50, 50);
            Assert.AreEqual(3, test.capturedParticles.Length);
            foreach (ParticleSystem.Particle particle in test.capturedParticles)
            {
                Assert.AreEqual(5.0f, (float)Field(particle, "m_Lifetime"), 1e-5f);
                Assert.AreEqual(5.0f, (float)Field(particle, "m_StartLifetime"), 1e-5f);
                Assert.AreEqual(1.0f, (float)Field(particle, "m_Size"));
                Assert.AreEqual(new Color32(0, 0, 255, 255), particle.color);
                Assert.AreEqual(new Vector3(2, 3, 4), particle.position);
                Vector3 v = particle.velocity;
                Assert.IsTrue(Mathf.Abs(v.x) <= 1 && Mathf.Abs(v.y) <= 1 && Mathf.Abs(v.z) <= 1, v.ToString());
            }

            ParticleSystem.Particle[] live = new ParticleSystem.Particle[8];
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.AreEqual(3, test.particleSystem.GetParticles(live));
            int blue = 0;
            for (int i = 0; i < 3; ++i)
                blue += live[i].color.Equals(new Color32(0, 0, 255, 255)) ? 1 : 0;
            Assert.Less(blue, 3, "random colours");
            TestHost.DrivenFrameLoop(1, 0.05f);
            test.particleSystem.GetParticles(live);
            Vector3[] first = System.Array.ConvertAll(live, p => p.position);
            TestHost.DrivenFrameLoop(1, 0.05f);
            test.particleSystem.GetParticles(live);
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(first[i], live[i].position, "the capture is written back before each step");
        }

        [Test]
        public void ACountOfNoneEmptiesTheCaptureAndBadCountsKeepTheOldOne()
        {
            ParticleEmitTest test = Emitter();
            test.countText = "0";
            Click(50, 50);
            Assert.AreEqual(0, test.capturedParticles.Length);
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.AreEqual(0, test.particleSystem.GetParticles(new ParticleSystem.Particle[4]));

            test.countText = "2";
            Click(50, 50);
            ParticleSystem.Particle[] kept = test.capturedParticles;
            foreach (string[] bad in new[] { new[] { "x", "FormatException" }, new[] { "-1", "OverflowException" } })
            {
                test.countText = bad[0];
                TestHost.BeginLogCapture();
                Click(50, 50);
                string[] lines = TestHost.EndLogCapture();
                Assert.IsNotEmpty(System.Array.FindAll(lines, l => l.Contains(bad[1])), bad[0] + ": " + string.Join("\n", lines));
                Assert.AreSame(kept, test.capturedParticles, bad[0]);
                Assert.AreEqual(2, test.particleSystem.GetParticles(new ParticleSystem.Particle[4]), "nothing emitted");
            }
        }

        // The engine caps no emission by script at the system's limit (1000 by default), so the capture of 1200
        // is read back whole and written back whole.
        [Test]
        public void MoreThanTheSystemsLimitIsCapturedWhole()
        {
            ParticleEmitTest test = Emitter();
            test.countText = "1200";
            Click(50, 50);
            Assert.AreEqual(1200, test.capturedParticles.Length);
            Assert.AreEqual(5.0f, (float)Field(test.capturedParticles[1199], "m_Lifetime"), 1e-5f);
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.AreEqual(1200, test.particleSystem.GetParticles(new ParticleSystem.Particle[1300]));
        }

        // --- PairedObjectCountPanel: fewer at (10, 120, 100, 50), more at (10, 180, 100, 50), the environment
        // button at (120, 10, 100, 50).

        [TestCase(0, "fewer", 0, new[] { false, false, false })]
        [TestCase(1, "fewer", 0, new[] { false, false, false })]
        [TestCase(2, "fewer", 1, new[] { true, false, false })]
        [TestCase(1, "more", 2, new[] { true, true, false })]
        [TestCase(3, "more", 3, new[] { true, false, true })]
        public void ThePairedButtonsMoveBothListsTogether(int count, string button, int countAfter, bool[] activeAfter)
        {
            GameObject[] a = Row("a", 3);
            GameObject[] b = Row("b", 3);
            GameObject[] environments = Row("environment", 2);
            PairedObjectCountPanel panel = Panel<PairedObjectCountPanel>(p =>
            {
                p.objectsA = a;
                p.objectsB = b;
                p.environments = environments;
            });
            CollectionAssert.AreEqual(new[] { true, false, false }, Active(a));
            CollectionAssert.AreEqual(new[] { true, false, false }, Active(b));
            panel.activeCount = count;
            Click(60, button == "fewer" ? 145 : 205);
            Assert.AreEqual(countAfter, panel.activeCount);
            CollectionAssert.AreEqual(activeAfter, Active(a));
            CollectionAssert.AreEqual(activeAfter, Active(b));
        }

        [Test]
        public void TheEnvironmentButtonSwapsTheEnvironmentsAndTheRateRefreshesAtItsInterval()
        {
            GameObject[] environments = Row("environment", 2);
            PairedObjectCountPanel panel = Panel<PairedObjectCountPanel>(p =>
            {
                p.objectsA = Row("a", 1);
                p.objectsB = Row("b", 1);
                p.environments = environments;
                p.secondEnvironment = true;
            });
            CollectionAssert.AreEqual(new[] { false, true }, Active(environments), "the second one set: the first goes");
            Click(170, 35);
            Assert.IsFalse(panel.secondEnvironment);
            CollectionAssert.AreEqual(new[] { true, false }, Active(environments));
            Click(170, 35);
            Assert.IsTrue(panel.secondEnvironment);
            CollectionAssert.AreEqual(new[] { false, true }, Active(environments));

            panel.timer = 0.45f;
            panel.shownFps = 0;
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.AreEqual(10, panel.shownFps);
            Assert.Less(panel.timer, 0.5f, "the surplus kept");
        }

        // --- TurntableViewer.

        TurntableViewer Turntable(out Transform target, out Transform light, out Renderer shaded)
        {
            ShellSurface.Use();
            TestInput.Reset();
            Transform turned = Make("model").transform;
            Transform sun = Make("light").transform;
            sun.position = new Vector3(1, 2, 3);
            GameObject lit = Make("shaded");
            lit.AddComponent<MeshFilter>();
            Renderer renderer = lit.AddComponent<MeshRenderer>();
            renderer.sharedMaterial = new Material(Shader.Find("Diffuse"));
            made.Add(renderer.sharedMaterial);
            TurntableViewer viewer = Panel<TurntableViewer>(p =>
            {
                p.target = turned;
                p.lightSource = sun;
                p.shadedObject = renderer;
            });
            made.Add(renderer.material);
            target = turned;
            light = sun;
            shaded = renderer;
            return viewer;
        }

        static float Signed(float degrees)
        {
            return degrees > 180 ? degrees - 360 : degrees;
        }

        // A touch (the mouse follows it; "Fire1" is mouse 0) at pixels from the top left, then a frame.
        static void Touch(TouchPhase phase, float x, float y, float frame)
        {
            TestHost.ShellTouchEvent(0, (int)phase, x / ShellSurface.PixelsPerPoint, y / ShellSurface.PixelsPerPoint,
                Time.realtimeSinceStartup, 1);
            TestHost.DrivenFrameLoop(1, frame);
        }

        [TestCase(1.0f, -1.0f)]
        [TestCase(0.5f, -1.0f)]
        [TestCase(0.0f, 0.0f)]
        public void ADragToTheRightTurnsTheModelAboutItsUpByTheScaledAngle(float timeScale, float degrees)
        {
            Transform target, light;
            Renderer shaded;
            TurntableViewer viewer = Turntable(out target, out light, out shaded);
            try
            {
                Time.timeScale = timeScale;
                Touch(TouchPhase.Began, 300, 500, 0.1f);
                Assert.IsTrue(viewer.dragging);
                Touch(TouchPhase.Moved, 320, 500, 0.1f);
                Touch(TouchPhase.Ended, 320, 500, 0.1f);
                Assert.IsFalse(viewer.dragging);
                TestHost.ShellTouchFrame();
                TestHost.DrivenFrameLoop(1, 0.1f);
                Vector3 angles = target.localEulerAngles;
                Assert.AreEqual(degrees, Signed(angles.y), 1e-3f, "about up, at time scale " + timeScale);
                Assert.AreEqual(0.0f, Signed(angles.x), 1e-3f);
                Assert.AreEqual(0.0f, Signed(angles.z), 1e-3f);
                Assert.IsFalse(float.IsNaN(target.rotation.w));
            }
            finally
            {
                Time.timeScale = 1;
                TestInput.Reset();
                ShellSurface.Restore();
            }
        }

        [Test]
        public void TheLightVectorFollowsTheLightEachFrameAndTheQuitButtonOnlyInADebugBuild()
        {
            Transform target, light;
            Renderer shaded;
            TurntableViewer viewer = Turntable(out target, out light, out shaded);
            bool debugBefore = Debug.isDebugBuild;
            try
            {
                Assert.AreEqual(new Color(1, 2, 3, 1), shaded.material.GetColor(TurntableViewer.LightProperty));
                light.position = new Vector3(-5, 0.5f, 7);
                TestHost.DrivenFrameLoop(1, 0.05f);
                Assert.AreEqual(new Color(-5, 0.5f, 7, 1), shaded.material.GetColor(TurntableViewer.LightProperty));

                Assert.IsTrue(TestSettings.SetDebugBuild(false));
                Click(60, 35);
                Assert.IsFalse(TestHost.QuitRequested(), "no button in a release build");
                Assert.IsTrue(TestSettings.SetDebugBuild(true));
                Click(60, 35);
                Assert.IsTrue(TestHost.QuitRequested(), "the debug button quits");
            }
            finally
            {
                TestHost.CancelQuit();
                TestSettings.SetDebugBuild(debugBefore);
                ShellSurface.Restore();
            }
        }

        // --- CameraViewToMaterials, SceneTuningSettings and IdleBehaviour.

        [Test]
        public void TheViewFeedWritesTheOrthographicRectangleToEveryEntryAndTheTuningHolderIsTheInstance()
        {
            Renderer[] entries = new Renderer[2];
            for (int i = 0; i < 2; ++i)
            {
                GameObject shaded = Make("shaded " + i);
                shaded.AddComponent<MeshFilter>();
                entries[i] = shaded.AddComponent<MeshRenderer>();
                entries[i].sharedMaterial = new Material(Shader.Find("Diffuse"));
                made.Add(entries[i].sharedMaterial);
            }
            CameraViewToMaterials feed = Panel<CameraViewToMaterials>(p =>
            {
                Camera view = p.gameObject.AddComponent<Camera>();
                view.enabled = false;
                view.orthographic = true;
                view.orthographicSize = 5;
                view.aspect = 2;
                p.transform.position = new Vector3(1, 0, 3);
                p.renderers = entries;
            });
            foreach (Renderer entry in entries)
            {
                made.Add(entry.material);
                Assert.AreEqual(new Color(11, 8, 20, 10), entry.material.GetColor(CameraViewToMaterials.ViewProperty));
            }
            feed.transform.position = new Vector3(-1, 4, 0);
            TestHost.DrivenFrameLoop(1, 0.05f);
            Assert.AreEqual(new Color(9, 5, 20, 10), entries[1].material.GetColor(CameraViewToMaterials.ViewProperty));

            SceneTuningSettings tuning = Make("tuning").AddComponent<SceneTuningSettings>();
            Assert.AreSame(tuning, SceneTuningSettings.Instance, "set on wake-up");
            Assert.AreEqual(new[] { 12f, 20f, 2f }, new[] { tuning.viewDistance, tuning.fieldOfView, tuning.lightIntensity });
            Assert.AreEqual(new Vector3(0.5f, 0.3f, 0.2f), tuning.ambientColor);
            Make("idle").AddComponent<IdleBehaviour>();
            TestHost.DrivenFrameLoop(1, 0.05f);
        }
    }
}
