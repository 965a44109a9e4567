using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A ball of the ball game as layer B's camera of the started menus draws it, read back from the device (the
    // host's ES 2 device, or ES 3 in the entry that asks for it): under a balls' root that the screen fits below
    // layer A's UI root, a standing ball of scale 2 is drawn about as wide as its hit circle (46.7 pixels of
    // radius on a 640-pixel-high view) where its screen position is.
    [TestFixture, Category("OwnHost")]
    public class BallPixelTests
    {
        const int Width = 960;
        const int Height = 640;
        const float Frame = 0.02f;

        GameObject screenObject;
        BallMinigameUI screen;
        GameObject root;

        [TestFixtureSetUp]
        public void TheMenusStartUp()
        {
            TestGraphics.ResizeMainSurface(Width, Height);
            DrivenFrames.SettleFrameTime(Frame);
            ServiceObjectStartup.Initialize();
            PoolRegistry.Init();
        }

        [SetUp]
        public void AScreenWithItsBallsRootUnderLayerA()
        {
            GameSpeedManager.SetSpeed(1.0f);
            screenObject = new GameObject("BallScreen");
            screen = screenObject.AddComponent<BallMinigameUI>();
            BallMinigameUI.Instance = screen;
            root = UITools.AddChild(ServiceObjectStartup.ScreenManager.layerA);
            root.name = "Balls";
            screen.ballsRoot = root.AddComponent<UIWidget>();
            screen.playArea = root;
        }

        [TearDown]
        public void EverythingBack()
        {
            PoolRegistry.DespawnAll();
            TestHost.DrivenFrameLoop(2, Frame);
            NerraEngine.Object.DestroyImmediate(root);
            NerraEngine.Object.DestroyImmediate(screenObject);
            BallMinigameUI.Instance = null;
        }

        // The cameras drawn in turn into the target, cleared to black first; its pixels, rows from the bottom.
        internal static Color32[] Shoot(RenderTexture target, params Camera[] cameras)
        {
            RenderTexture.active = target;
            GL.Clear(true, true, Color.black);
            RenderTexture.active = null;
            foreach (Camera camera in cameras)
                camera.Render();
            RenderTexture.active = target;
            Texture2D copy = new Texture2D(target.width, target.height);
            copy.ReadPixels(new Rect(0, 0, target.width, target.height), 0, 0);
            copy.Apply();
            RenderTexture.active = null;
            Color[] pixels = copy.GetPixels(0, 0, target.width, target.height, 0);
            NerraEngine.Object.DestroyImmediate(copy);
            Color32[] bytes = new Color32[pixels.Length];
            for (int i = 0; i < pixels.Length; ++i)
                bytes[i] = pixels[i];
            return bytes;
        }

        static bool Drawn(Color32 c)
        {
            return c.r > 12 || c.g > 12 || c.b > 12;
        }

        // The box around every drawn pixel: its left, bottom, right and top (rows from the bottom), all -1 when
        // nothing was drawn.
        static int[] DrawnBox(Color32[] pixels)
        {
            int[] box = { -1, -1, -1, -1 };
            for (int j = 0; j < Height; ++j)
            {
                for (int i = 0; i < Width; ++i)
                {
                    if (!Drawn(pixels[j * Width + i]))
                        continue;
                    box[0] = box[0] < 0 ? i : Mathf.Min(box[0], i);
                    box[1] = box[1] < 0 ? j : Mathf.Min(box[1], j);
                    box[2] = Mathf.Max(box[2], i);
                    box[3] = Mathf.Max(box[3], j);
                }
            }
            return box;
        }

        [TestCase(300, 320)]
        [TestCase(700, 200)]
        public void AStandingBallIsDrawnByLayerBsCameraAboutItsHitCircleWide(int x, int y)
        {
            Camera camera = MinigameBall.PlacingCamera();
            RenderTexture target = new RenderTexture(Width, Height, 16);
            // The camera draws into a target of the view's size, which its screen points then span.
            camera.targetTexture = target;
            float aspect = camera.aspect;
            camera.aspect = (float)Width / Height;
            try
            {
                TestHost.DrivenFrameLoop(2, Frame);
                screen.FitBallsToCamera();
                MinigameBall ball = PoolRegistry.PoolKind6.Spawn(BallMinigameUI.DefaultBallPrefabName, root);
                ball.screenPosition = new Vector2(x, y);
                ball.velocity = Vector2.zero;
                ball.Launch(10, (int)FlightPattern.Standing, 0, 3, 2.0f);
                ball.spinSpeed = 0.0f;
                TestHost.DrivenFrameLoop(3, Frame);
                Assert.AreEqual(MinigameBall.BallLayer, ball.model.gameObject.layer);
                ball.shadow.SetActive(false);
                Color32[] pixels = Shoot(target, camera);
                int[] box = DrawnBox(pixels);
                string where = "drawn in " + string.Join(", ", System.Array.ConvertAll(box, v => v.ToString())) +
                    ", the ball at " + ball.transform.position + " of scale " + ball.transform.lossyScale;
                float diameter = 2.0f * Height * ball.hitRadius * 2.0f;
                Assert.AreEqual(diameter, box[2] - box[0] + 1, 0.15f * diameter, "the ball's width; " + where);
                Assert.AreEqual(diameter, box[3] - box[1] + 1, 0.15f * diameter, "the ball's height; " + where);
                Assert.AreEqual(x, 0.5f * (box[0] + box[2]), 3.0f, "the ball's centre across; " + where);
                Assert.AreEqual(y, 0.5f * (box[1] + box[3]), 3.0f, "the ball's centre up; " + where);
            }
            finally
            {
                camera.targetTexture = null;
                camera.aspect = aspect;
                NerraEngine.Object.DestroyImmediate(target);
            }
        }
    }
}
