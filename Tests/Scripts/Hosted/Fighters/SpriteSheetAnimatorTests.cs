using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // A camera over one textured quad on layer 12 filling the lower left 64 x 64 pixels of the host's window;
    // the back buffer read after the frame's cameras.
    sealed class SheetStage : IDisposable
    {
        public const string TextureShader =
            "Shader \"Test/SheetTexture\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            " SubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } } }\n";

        readonly List<GameObject> made = new List<GameObject>();
        readonly List<Camera> parked = new List<Camera>();
        public readonly GameObject Quad;

        public SheetStage(Texture2D sheet)
        {
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject holder = new GameObject("Sheet camera");
            made.Add(holder);
            Camera camera = holder.AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 1;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0, 0, 0, 1);
            camera.cullingMask = 1 << 12;
            camera.nearClipPlane = 1;
            camera.farClipPlane = 21;
            camera.rect = new Rect(0, 0, 0.5f, 0.5f);

            Quad = new GameObject("Sheet quad");
            made.Add(Quad);
            Quad.layer = 12;
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-1, -1, 0), new Vector3(1, -1, 0),
                                    new Vector3(1, 1, 0), new Vector3(-1, 1, 0) };
            mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            Quad.AddComponent<MeshFilter>().mesh = mesh;
            Material material = new Material(TestHost.CreateShader(TextureShader));
            material.mainTexture = sheet;
            ((Renderer)Quad.AddComponent("MeshRenderer")).sharedMaterial = material;
        }

        // The centre of the quad after frames frames of deltaTime seconds.
        public Color32 FramesAndReadCentre(int frames, float deltaTime)
        {
            TestHost.DrivenFrameLoop(frames, deltaTime);
            byte[] rgba = TestRendering.ReadPixel(32, 32);
            return new Color32(rgba[0], rgba[1], rgba[2], rgba[3]);
        }

        public void Dispose()
        {
            foreach (GameObject gameObject in made)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            foreach (Camera camera in parked)
                camera.enabled = true;
        }
    }

    [TestFixture]
    public class SpriteSheetAnimatorTests
    {
        // Cells of a 4 x 2 sheet in frame order: the top row first.
        static readonly Color32[] CellColours =
        {
            new Color32(255, 0, 0, 255), new Color32(0, 255, 0, 255), new Color32(0, 0, 255, 255),
            new Color32(255, 255, 0, 255), new Color32(255, 0, 255, 255), new Color32(0, 255, 255, 255),
            new Color32(255, 255, 255, 255), new Color32(128, 64, 0, 255),
        };

        readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void Drop()
        {
            foreach (GameObject gameObject in made)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            made.Clear();
            GameSpeedManager.SetSpeed(1.0f);
        }

        static Texture2D Sheet()
        {
            Texture2D sheet = new Texture2D(4, 2, TextureFormat.ARGB32, false);
            sheet.filterMode = FilterMode.Point;
            for (int frame = 0; frame < 8; ++frame)
                sheet.SetPixel(frame % 4, 1 - frame / 4, CellColours[frame]);
            sheet.Apply();
            return sheet;
        }

        // An animator on an object that already has its renderer, so Awake caches it.
        SpriteSheetAnimator Animator()
        {
            GameObject holder = new GameObject("Animated");
            made.Add(holder);
            ((Renderer)holder.AddComponent("MeshRenderer")).sharedMaterial =
                new Material(TestHost.CreateShader(SheetStage.TextureShader));
            return holder.AddComponent<SpriteSheetAnimator>();
        }

        static int Closest(Color32 seen)
        {
            int best = -1;
            int bestDistance = int.MaxValue;
            for (int i = 0; i < CellColours.Length; ++i)
            {
                int d = Math.Abs(seen.r - CellColours[i].r) + Math.Abs(seen.g - CellColours[i].g) +
                        Math.Abs(seen.b - CellColours[i].b);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = i;
                }
            }
            return bestDistance <= 12 ? best : -1;
        }

        [Test]
        public void DefaultsAreASixteenCellStripAtTenFramesPerSecond()
        {
            SpriteSheetAnimator animator = Animator();
            Assert.AreEqual(16, animator.Columns);
            Assert.AreEqual(1, animator.Rows);
            Assert.AreEqual(10.0f, animator.FramesPerSecond);
            Assert.AreEqual(SpriteSheetMode.RandomStart, animator.Mode);
            Assert.AreEqual(-1, animator.LastShownFrame);
            Assert.AreEqual(0, animator.SkipFrames.Length);
            Assert.IsNotNull(animator.CachedRenderer, "cached at wake-up");
        }

        // Each case: columns, rows, mode, skipped frames, seconds of playback (Elapsed - StartTime); the frame
        // shown, the offset, and how far StartTime moved. (The material answers no scale; the cell's scale
        // shows in the pixels of the quad test below, whose centre picks a single cell only at (1/4, 1/2).)
        static readonly object[] Steps =
        {
            new object[] { 16, 1, SpriteSheetMode.RandomStart, new int[0], 0.05f, 0, 0f, 0f, 0f },
            new object[] { 16, 1, SpriteSheetMode.RandomStart, new int[0], 0.55f, 5, 5 / 16f, 0f, 0f },
            new object[] { 16, 1, SpriteSheetMode.Loop, new int[0], 1.75f, 1, 1 / 16f, 0f, 0f },
            new object[] { 16, 1, SpriteSheetMode.RandomStart, new int[0], -0.35f, -3, -0.1875f, 0f, 0f },
            new object[] { 16, 1, SpriteSheetMode.Loop, new[] { 2, 3 }, 0.25f, 4, 0.25f, 0f, -20f },
            new object[] { 16, 1, SpriteSheetMode.Loop, new[] { 3, 2 }, 0.25f, 3, 3 / 16f, 0f, -10f },
            new object[] { 4, 2, SpriteSheetMode.Loop, new int[0], 0.25f, 2, 0.5f, 0.5f, 0f },
            new object[] { 4, 2, SpriteSheetMode.Loop, new int[0], 0.55f, 5, 0.25f, 0f, 0f },
        };

        [TestCaseSource("Steps")]
        public void AStepShowsTheCellOfTheTimeFrame(int columns, int rows, SpriteSheetMode mode, int[] skip,
                                                    float played, int frame, float offsetX, float offsetY,
                                                    float startMoved)
        {
            SpriteSheetAnimator animator = Animator();
            animator.Columns = columns;
            animator.Rows = rows;
            animator.Mode = mode;
            animator.SkipFrames = skip;
            animator.Elapsed = 3.0f;
            animator.StartTime = 3.0f - played;
            animator.ShowFrame();
            Assert.AreEqual(frame, animator.CurrentFrame, "frame");
            Material material = animator.CachedRenderer.material;
            Vector2 offset = material.GetTextureOffset("_MainTex");
            Assert.AreEqual(offsetX, offset.x, 1e-5f, "offset x");
            Assert.AreEqual(offsetY, offset.y, 1e-5f, "offset y");
            Assert.AreEqual(3.0f - played + startMoved, animator.StartTime, 1e-4f, "start time");
        }

        [Test]
        public void PlaybackDrawsItsStartAndFacingFromTheEngineRandom()
        {
            SpriteSheetAnimator animator = Animator();
            animator.Columns = 4;
            animator.Rows = 2;
            animator.Elapsed = 1.5f;
            animator.CachedRenderer.enabled = false;
            NerraEngine.Random.seed = 77;
            int start = NerraEngine.Random.Range(0, 8);
            float x = NerraEngine.Random.Range(-1.0f, 1.0f);
            float y = NerraEngine.Random.Range(-1.0f, 1.0f);
            NerraEngine.Random.seed = 77;
            animator.BeginPlayback();
            Assert.AreEqual(1.5f + start, animator.StartTime);
            Assert.AreEqual(new Vector3(x, y, 0), animator.FacingUp);
            Assert.IsTrue(animator.CachedRenderer.enabled);
            Assert.AreEqual(1, animator.Tick.GetInvocationList().Length);

            animator.Mode = SpriteSheetMode.Loop;
            animator.BeginPlayback();
            Assert.AreEqual(1.5f, animator.StartTime, "only the random start adds seconds");
            Assert.AreEqual(2, animator.Tick.GetInvocationList().Length, "a second playback subscribes again");
        }

        [Test]
        public void TheClockRunsOnGameOrEngineTimeAfterTheTickCallbacks()
        {
            SpriteSheetAnimator animator = Animator();
            List<float> seen = new List<float>();
            List<float> deltas = new List<float>();
            animator.Tick += () =>
            {
                seen.Add(animator.Elapsed);
                deltas.Add(Time.deltaTime);
            };
            GameSpeedManager.SetSpeed(2.0f);
            TestHost.DrivenFrameLoop(2, 0.125f);
            Assert.AreEqual(0.0f, seen[0]);
            Assert.AreEqual(2 * deltas[0], seen[1], 1e-6f, "the callbacks see the clock before the frame's time");
            float gameTime = 2 * (deltas[0] + deltas[1]);
            Assert.Greater(gameTime, 0.0f);
            Assert.AreEqual(gameTime, animator.Elapsed, 1e-6f, "game time at speed 2");
            animator.UseEngineDeltaTime = true;
            TestHost.DrivenFrameLoop(1, 0.125f);
            Assert.AreEqual(gameTime + deltas[2], animator.Elapsed, 1e-6f, "engine time");
            GameSpeedManager.SetSpeed(0.0f);
            animator.UseEngineDeltaTime = false;
            TestHost.DrivenFrameLoop(1, 0.125f);
            Assert.AreEqual(gameTime + deltas[2], animator.Elapsed, 1e-6f, "stopped game");
        }

        [Test]
        public void RandomCellsComeFromTwoDrawsAndOnlyWhenTheFrameChanges()
        {
            SpriteSheetAnimator animator = Animator();
            animator.Columns = 4;
            animator.Rows = 2;
            animator.Mode = SpriteSheetMode.RandomFrame;
            animator.Elapsed = 0.15f;
            // A seed whose two draws fall in different rows, so one draw used for both would show.
            int seed = 0;
            int first;
            int second;
            do
            {
                NerraEngine.Random.seed = ++seed;
                first = NerraEngine.Random.Range(0, 8);
                second = NerraEngine.Random.Range(0, 8);
            } while (first / 4 == second / 4 || first % 4 == second % 4);
            NerraEngine.Random.seed = seed;
            animator.ShowFrame();
            Material material = animator.CachedRenderer.material;
            Assert.AreEqual(1, animator.LastShownFrame);
            Assert.AreEqual(new Vector2((first % 4) * 0.25f, 1.0f - 0.5f - (second / 4) * 0.5f),
                            material.GetTextureOffset("_MainTex"));

            material.SetTextureOffset("_MainTex", new Vector2(9, 9));
            animator.ShowFrame();
            Assert.AreEqual(new Vector2(9, 9), material.GetTextureOffset("_MainTex"), "same frame: untouched");
            animator.Elapsed = 0.25f;
            animator.ShowFrame();
            Assert.AreEqual(2, animator.LastShownFrame);
            Assert.AreNotEqual(new Vector2(9, 9), material.GetTextureOffset("_MainTex"));
        }

        [Test]
        public void OnceHidesOnTheFirstStepPastTheSheetAndStops()
        {
            SpriteSheetAnimator animator = Animator();
            animator.Columns = 4;
            animator.Rows = 2;
            animator.FramesPerSecond = 8;
            animator.Mode = SpriteSheetMode.Once;
            animator.BeginPlayback();
            animator.Elapsed = 0.99f;
            animator.Tick();
            Vector2 last = animator.CachedRenderer.material.GetTextureOffset("_MainTex");
            Assert.AreEqual(new Vector2(0.75f, 0.0f), last);
            animator.Elapsed = 1.0f;
            animator.Tick();
            Assert.IsFalse(animator.CachedRenderer.enabled);
            Assert.IsNull(animator.Tick, "unsubscribed");
            Assert.AreEqual(last, animator.CachedRenderer.material.GetTextureOffset("_MainTex"));
        }

        [Test]
        public void FacingTheCameraTurnsTowardsItWithTheDrawnUp()
        {
            List<Camera> parked = new List<Camera>();
            for (Camera main = Camera.main; main != null; main = Camera.main)
            {
                parked.Add(main);
                main.enabled = false;
            }
            GameObject eye = new GameObject("Facing camera");
            made.Add(eye);
            eye.AddComponent<Camera>();
            eye.tag = "MainCamera";
            eye.transform.position = new Vector3(3, 0, 4);
            try
            {
                SpriteSheetAnimator animator = Animator();
                animator.transform.position = Vector3.zero;
                animator.FaceCamera = true;
                animator.FacingUp = new Vector3(0.6f, 0.8f, 0);
                animator.ShowFrame();
                Vector3 forward = animator.transform.forward;
                Vector3 up = animator.transform.up;
                Assert.AreEqual(0.6f, forward.x, 1e-4f);
                Assert.AreEqual(0.0f, forward.y, 1e-4f);
                Assert.AreEqual(0.8f, forward.z, 1e-4f);
                // Up lies in the plane of the drawn up and the view line, on the drawn up's side.
                Assert.AreEqual(0.0f, Vector3.Dot(up, forward), 1e-4f);
                Assert.AreEqual(0.0f, Vector3.Dot(up, Vector3.Cross(animator.FacingUp, forward)), 1e-4f);
                Assert.Greater(Vector3.Dot(up, animator.FacingUp), 0.0f);
            }
            finally
            {
                foreach (Camera camera in parked)
                    camera.enabled = true;
            }
        }

        [Test]
        public void TheQuadShowsEachCellInTurnThenIsGone()
        {
            using (SheetStage stage = new SheetStage(Sheet()))
            {
                SpriteSheetAnimator animator = stage.Quad.AddComponent<SpriteSheetAnimator>();
                animator.Columns = 4;
                animator.Rows = 2;
                animator.FramesPerSecond = 8;
                animator.Mode = SpriteSheetMode.Once;
                int[] shown = new int[9];
                for (int frame = 0; frame < 9; ++frame)
                    shown[frame] = Closest(stage.FramesAndReadCentre(1, 0.125f));
                // Frame 9 is drawn after 1 s of playback: the quad is hidden, the background shows.
                Assert.AreEqual(new[] { 0, 1, 2, 3, 4, 5, 6, 7, -1 }, shown);
                Color32 after = stage.FramesAndReadCentre(1, 0.125f);
                Assert.AreEqual(new Color32(0, 0, 0, 255), after);
            }
        }
    }
}
