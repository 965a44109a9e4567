using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    // Flip-books on driven frames: engine sprites on a sprite renderer or an engine-sprite widget, and atlas
    // sprite names on an atlas sprite widget. Frame times are powers of two, so that the clocks add exactly.
    [TestFixture]
    public class UISpriteAnimationTests : UISceneFixture
    {
        readonly List<NerraEngine.Object> assets = new List<NerraEngine.Object>();
        Texture2D texture;
        Sprite[] frames;
        float timeScale;

        [SetUp]
        public void MakeFrames()
        {
            timeScale = Time.timeScale;
            Time.timeScale = 1;
            texture = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            assets.Add(texture);
            frames = new Sprite[4];
            for (int i = 0; i < frames.Length; ++i)
            {
                frames[i] = TestSprites.MakeTrimmedSprite(texture, new Rect(0, 0, 8 + i, 8), new Rect(0, 0, 8 + i, 8),
                    Vector2.zero);
                assets.Add(frames[i]);
            }
        }

        [TearDown]
        public void DropFrames()
        {
            Time.timeScale = timeScale;
            foreach (NerraEngine.Object asset in assets)
            {
                if (asset != null)
                    NerraEngine.Object.DestroyImmediate(asset);
            }
            assets.Clear();
        }

        Sprite[] First(int count)
        {
            Sprite[] some = new Sprite[count];
            System.Array.Copy(frames, some, count);
            return some;
        }

        // A renderer-driven animation, started by one frame of the given length.
        UIEngineSpriteAnimation OnRenderer(Sprite[] shown, int rate, bool loop, float frame, out SpriteRenderer renderer)
        {
            GameObject go = Make("flip-book", null);
            renderer = go.AddComponent<SpriteRenderer>();
            UIEngineSpriteAnimation anim = go.AddComponent<UIEngineSpriteAnimation>();
            anim.frames = shown;
            anim.framesPerSecond = rate;
            anim.loop = loop;
            TestHost.DrivenFrameLoop(1, frame);
            return anim;
        }

        int Shown(SpriteRenderer renderer)
        {
            return System.Array.IndexOf(frames, TestSprites.RendererSprite(renderer));
        }

        // The frame shown after each of the frames.
        int[] Run(SpriteRenderer renderer, int count, float frame)
        {
            int[] seen = new int[count];
            for (int i = 0; i < count; ++i)
            {
                TestHost.DrivenFrameLoop(1, frame);
                seen[i] = Shown(renderer);
            }
            return seen;
        }

        [Test]
        public void EngineSpriteFramesStepOncePerFrameForwardsBackwardsAndToTheirEnd()
        {
            SpriteRenderer renderer;
            // Rate 20 at 10 frames a second: one step a frame, so half speed.
            UIEngineSpriteAnimation fast = OnRenderer(frames, 20, true, 0.125f, out renderer);
            Assert.AreEqual(0, Shown(renderer), "Start shows the first frame");
            CollectionAssert.AreEqual(new[] { 1, 2, 3, 0 }, Run(renderer, 4, 0.125f));
            Assert.Greater(fast.nextTime, UIRealTime.GetTime(), "the next step lies ahead");
            Assert.AreEqual(UIRealTime.GetTime() + 0.05f, fast.nextTime, 1e-4f);

            // Rate -5 looping from 0: the last frame next.
            OnRenderer(First(3), -5, true, 0.25f, out renderer);
            CollectionAssert.AreEqual(new[] { 2, 1, 0, 2 }, Run(renderer, 4, 0.25f));

            // Not looping, rate 5, three frames: 0, 1, 2, then off on the last frame; Play restarts at 0.
            UIEngineSpriteAnimation once = OnRenderer(First(3), 5, false, 0.25f, out renderer);
            CollectionAssert.AreEqual(new[] { 1, 2, 2, 2 }, Run(renderer, 4, 0.25f));
            Assert.IsFalse(once.isPlaying);
            Assert.AreEqual(2, once.index);
            once.Play();
            Assert.IsTrue(once.isPlaying);
            Assert.AreEqual(0, once.index);
            Assert.AreEqual(0, Shown(renderer));
            CollectionAssert.AreEqual(new[] { 1, 2 }, Run(renderer, 2, 0.25f));

            // Backwards and not looping it stops on the first frame and restarts on the last.
            UIEngineSpriteAnimation back = OnRenderer(First(3), -5, false, 0.25f, out renderer);
            back.index = 2;
            back.UpdateSprite();
            CollectionAssert.AreEqual(new[] { 1, 0, 0 }, Run(renderer, 3, 0.25f));
            Assert.IsFalse(back.isPlaying);
            back.Play();
            Assert.AreEqual(2, back.index);
        }

        [Test]
        public void ARateOfZeroHoldsTheFrameAndPausingKeepsTheIndex()
        {
            SpriteRenderer renderer;
            UIEngineSpriteAnimation anim = OnRenderer(frames, 8, true, 0.25f, out renderer);
            Run(renderer, 1, 0.25f);
            anim.framesPerSecond = 0;
            CollectionAssert.AreEqual(new[] { 1, 1, 1 }, Run(renderer, 3, 0.25f));
            Assert.IsTrue(anim.isPlaying, "frozen, not stopped");
            anim.framesPerSecond = 8;
            anim.Pause();
            CollectionAssert.AreEqual(new[] { 1, 1 }, Run(renderer, 2, 0.25f));
            anim.Play();
            CollectionAssert.AreEqual(new[] { 2, 3 }, Run(renderer, 2, 0.25f));
            anim.Rewind();
            Assert.AreEqual(0, Shown(renderer));
        }

        [Test]
        public void GameTimeStandsStillWithTheGamePaused()
        {
            UIEngineSpriteAnimation[] both = new UIEngineSpriteAnimation[2];
            for (int i = 0; i < 2; ++i)
            {
                GameObject go = Make("clock " + i, null);
                go.AddComponent<SpriteRenderer>();
                both[i] = go.AddComponent<UIEngineSpriteAnimation>();
                both[i].frames = frames;
                both[i].framesPerSecond = 8;
            }
            both[1].useRealTime = false;
            TestHost.DrivenFrameLoop(1, 0.25f);
            Time.timeScale = 0;
            TestHost.DrivenFrameLoop(3, 0.25f);
            Assert.AreEqual(3, both[0].index, "real time runs on");
            Assert.AreEqual(0, both[1].index, "game time stands");
            Time.timeScale = 1;
            TestHost.DrivenFrameLoop(1, 0.25f);
            Assert.AreEqual(1, both[1].index, "and runs again");
        }

        [Test]
        public void TheRendererIsPreferredAndTheWidgetSwitchesAtItsFrameUpdate()
        {
            UIPanel panel = Add<UIPanel>("panel", null);
            GameObject both = Make("both", panel.transform);
            SpriteRenderer renderer = both.AddComponent<SpriteRenderer>();
            UIEngineSpriteWidget ignored = both.AddComponent<UIEngineSpriteWidget>();
            UIEngineSpriteAnimation onBoth = both.AddComponent<UIEngineSpriteAnimation>();
            onBoth.frames = frames;
            onBoth.framesPerSecond = 8;

            GameObject only = Make("widget", panel.transform);
            UIEngineSpriteWidget widget = only.AddComponent<UIEngineSpriteWidget>();
            UIEngineSpriteAnimation onWidget = only.AddComponent<UIEngineSpriteAnimation>();
            onWidget.frames = frames;
            onWidget.framesPerSecond = 8;

            for (int i = 0; i < 3; ++i)
                TestHost.DrivenFrameLoop(1, 0.25f);
            Assert.AreSame(renderer, onBoth.spriteRenderer);
            Assert.AreEqual(frames[onBoth.index], TestSprites.RendererSprite(renderer));
            Assert.IsNull(ignored.sprite, "only the renderer is driven");
            Assert.IsNull(ignored.nextSprite);

            Assert.IsNull(onWidget.spriteRenderer);
            Assert.AreSame(widget, onWidget.widget);
            // The widget shows the frame of the last step once its own update has run.
            TestHost.DrivenFrameLoop(1, 0f);
            Assert.AreSame(frames[onWidget.index], widget.sprite);
            Assert.IsNull(widget.nextSprite);
        }

        [Test]
        public void NoFramesOrNoTargetStopsTheAnimation()
        {
            GameObject empty = Make("no frames", null);
            empty.AddComponent<SpriteRenderer>();
            UIEngineSpriteAnimation none = empty.AddComponent<UIEngineSpriteAnimation>();
            GameObject bare = Make("no target", null);
            UIEngineSpriteAnimation lost = bare.AddComponent<UIEngineSpriteAnimation>();
            lost.frames = frames;
            TestHost.DrivenFrameLoop(2, 0.25f);
            Assert.IsFalse(none.isPlaying);
            Assert.IsFalse(lost.isPlaying);
            none.Play();
            Assert.IsFalse(none.isPlaying, "Play without frames does nothing");
        }

        // An atlas of three named sprites, listed b_2, a_1, b_1, with sizes that show which one a widget fitted.
        UISpriteWidget AtlasWidget(out UIAtlasSpriteAnimation anim, int rate, bool loop)
        {
            Material material = new Material(Shader.Find(UITextureWidget.DefaultShaderName));
            material.mainTexture = texture;
            assets.Add(material);
            UISpriteAtlas atlas = Make("atlas", null).AddComponent<UISpriteAtlas>();
            atlas.SetMaterial(material);
            atlas.GetSpriteList().Add(new UISpriteData { name = "b_2", x = 0, y = 0, width = 20, height = 6 });
            atlas.GetSpriteList().Add(new UISpriteData { name = "a_1", x = 0, y = 0, width = 10, height = 12 });
            atlas.GetSpriteList().Add(new UISpriteData { name = "b_1", x = 0, y = 0, width = 16, height = 8 });
            UIPanel panel = Add<UIPanel>("panel", null);
            UISpriteWidget widget = Add<UISpriteWidget>("animated", panel.transform);
            widget.atlas = atlas;
            widget.spriteName = "b_2";
            anim = widget.gameObject.AddComponent<UIAtlasSpriteAnimation>();
            anim.framesPerSecond = rate;
            anim.loop = loop;
            anim.snapToPixels = false;
            TestHost.DrivenFrameLoop(1, 0f);
            // Counted from here on.
            anim.ResetToBeginning();
            anim.elapsed = 0;
            return widget;
        }

        static string[] Names(UISpriteWidget widget, int count, float frame)
        {
            string[] seen = new string[count];
            for (int i = 0; i < count; ++i)
            {
                TestHost.DrivenFrameLoop(1, frame);
                seen[i] = widget.spriteName;
            }
            return seen;
        }

        [Test]
        public void AtlasFramesPlayInNameOrderAndKeepTheTimeTheyDidNotUse()
        {
            UIAtlasSpriteAnimation anim;
            UISpriteWidget widget = AtlasWidget(out anim, 8, true);
            CollectionAssert.AreEqual(new[] { "a_1", "b_1", "b_2" }, anim.frameNames);
            Assert.AreEqual(3, anim.frameCount);
            Assert.AreEqual("a_1", widget.spriteName);

            // Half the interval a frame: the strict test switches on the third frame, then on every second.
            CollectionAssert.AreEqual(new[] { "a_1", "a_1", "b_1", "b_1", "b_2", "b_2", "a_1" },
                Names(widget, 7, 0.0625f));

            // Rate 32 at 8 frames a second: one switch a frame, the rest piling up.
            anim.framesPerSecond = 32;
            anim.elapsed = 0;
            CollectionAssert.AreEqual(new[] { "b_1", "b_2", "a_1" }, Names(widget, 3, 0.125f));
            Assert.AreEqual(3 * (0.125f - 1f / 32), anim.elapsed, 1e-6f);
        }

        [Test]
        public void ANonLoopingAtlasAnimationStopsWithItsLastFrameShown()
        {
            UIAtlasSpriteAnimation anim;
            UISpriteWidget widget = AtlasWidget(out anim, 8, false);
            CollectionAssert.AreEqual(new[] { "b_1", "b_2", "b_2", "b_2" }, Names(widget, 4, 0.25f));
            Assert.IsFalse(anim.isPlaying);
            Assert.AreEqual(0, anim.index);

            anim.Play();
            CollectionAssert.AreEqual(new[] { "b_1" }, Names(widget, 1, 0.25f), "Play resumes from the index");
            anim.snapToPixels = true;
            anim.ResetToBeginning();
            Assert.IsTrue(anim.isPlaying);
            Assert.AreEqual("a_1", widget.spriteName);
            Assert.AreEqual(10, widget.width, "fitted to a_1");
            Assert.AreEqual(12, widget.height);
        }

        [Test]
        public void ThePrefixRebuildsTheListOnlyWhenItChanges()
        {
            UIAtlasSpriteAnimation anim;
            UISpriteWidget widget = AtlasWidget(out anim, 8, true);
            anim.frameNames.Add("kept");
            anim.namePrefix = "";
            Assert.AreEqual(4, anim.frameCount, "the same prefix: no rebuild");
            anim.namePrefix = "b_";
            CollectionAssert.AreEqual(new[] { "b_1", "b_2" }, anim.frameNames);

            // One frame left: nothing switches.
            anim.namePrefix = "a_";
            widget.spriteName = "b_2";
            Names(widget, 3, 0.25f);
            Assert.AreEqual("b_2", widget.spriteName);
        }
    }
}
