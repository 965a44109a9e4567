using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The stack of label copies built with the world not playing, then followed in play.
    [TestFixture]
    public class LayeredTextEffectTests : UISceneFixture
    {
        UITextWidget label;
        LayeredTextEffect effect;

        [SetUp]
        public void ALabel()
        {
            label = Add<UITextWidget>("label", Add<UIPanel>("panel", null).transform);
            label.SetFontSize(40);
            label.SetText("Go");
            label.SetDepth(7);
            label.SetSize(120, 50);
            effect = label.gameObject.AddComponent<LayeredTextEffect>();
        }

        void RebuildNotPlaying()
        {
            TestHost.SetWorldPlaying(false);
            try
            {
                effect.Rebuild();
            }
            finally
            {
                TestHost.SetWorldPlaying(true);
            }
        }

        [Test]
        public void FortyLayersShrinkAndDropTowardsTheLast()
        {
            RebuildNotPlaying();
            Assert.AreEqual(LayeredTextEffect.LayerCount, effect.layers.Count);
            Assert.AreEqual(40, label.transform.childCount);
            UITextWidget first = effect.layers[0];
            UITextWidget last = effect.layers[39];
            Assert.AreEqual(0.995f, first.transform.localScale.x, 1e-5f);
            Assert.AreEqual(-0.2f, first.transform.localPosition.y, 1e-5f);
            Assert.AreEqual(0, first.transform.localPosition.x);
            Assert.AreEqual(0.8f, last.transform.localScale.x, 1e-5f);
            Assert.AreEqual(0.8f, last.transform.localScale.z, 1e-5f);
            Assert.AreEqual(-8, last.transform.localPosition.y, 1e-4f);
            Assert.AreEqual(0.9f, effect.layers[19].transform.localScale.y, 1e-5f, "t = 0.5");
            foreach (UITextWidget layer in effect.layers)
            {
                Assert.AreEqual(label.transform, layer.transform.parent);
                Assert.AreEqual("Go", layer.text);
                Assert.AreEqual(40, layer.fontSize);
                Assert.AreEqual(5, layer.depth);
                Assert.AreEqual(120, layer.width);
                Assert.AreEqual(50, layer.height);
                Assert.IsTrue(layer.gradientEnabled);
                Assert.AreEqual(new Color(49 / 255.0f, 0, 49 / 255.0f, 1), layer.gradientTop);
                Assert.AreEqual(Color.black, layer.gradientBottom);
            }
            Assert.AreNotEqual(first.name, last.name);
        }

        [Test]
        public void AnEmptyListRebuildsAfterRemovingTheChildrenAndAFullOneOnlyRefreshesTheText()
        {
            Make("old child", label.transform);
            Make("another", label.transform);
            RebuildNotPlaying();
            Assert.AreEqual(40, label.transform.childCount, "the old children went");
            UITextWidget first = effect.layers[0];
            label.SetText("Again");
            RebuildNotPlaying();
            Assert.AreSame(first, effect.layers[0], "kept");
            Assert.AreEqual(40, label.transform.childCount);
            Assert.AreEqual("Again", effect.layers[39].text);

            // In play a rebuild does nothing, even without layers.
            effect.layers.Clear();
            effect.Rebuild();
            Assert.AreEqual(40, label.transform.childCount);
            Assert.AreEqual(0, effect.layers.Count);
        }

        // The data tool builds the layers as it writes a prefab holding the effect; they come back from the
        // written file with the prefab, and a copy made in play follows its label.
        [Test]
        public void APrefabHoldingTheEffectIsWrittenWithItsFortyLayers()
        {
            GameObject copy = TestPrefabs.Instantiate("LayeredLabel.prefab", "LayeredLabel", 11);
            try
            {
                Assert.IsTrue(Application.isPlaying, "the world plays again after the build");
                Transform held = copy.transform.Find("Label");
                LayeredTextEffect built = held.GetComponent<LayeredTextEffect>();
                Assert.AreEqual(40, held.childCount);
                Assert.AreEqual(40, built.layers.Count, "the list is written with its references");
                UITextWidget last = built.layers[39];
                Assert.AreEqual(held, last.transform.parent);
                Assert.AreEqual(0.8f, last.transform.localScale.x, 1e-5f);
                Assert.AreEqual(-8, last.transform.localPosition.y, 1e-4f);
                Assert.AreEqual("Go", last.text);
                Assert.AreEqual(5, last.depth);
                Assert.IsTrue(last.gradientEnabled);
                for (int i = 0; i < 40; ++i)
                    Assert.AreSame(held.GetChild(i).GetComponent<UITextWidget>(), built.layers[i], "layer " + i);

                TestHost.DrivenFrameLoop(1, 0.02f);
                held.GetComponent<UITextWidget>().SetText("Win");
                foreach (UITextWidget layer in built.layers)
                    Assert.AreEqual("Win", layer.text);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(copy);
            }
        }

        // An effect with no label to copy cannot build: the prefab is refused with the effect's line, nothing of
        // it is named and the world plays on.
        [Test]
        public void AnEffectThatCannotBuildRefusesItsPrefab()
        {
            string path = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "nerra-bad-layers-" + System.Guid.NewGuid().ToString("N"));
            try
            {
                System.ArgumentException e = Assert.Throws<System.ArgumentException>(() => TestShell.AddPrefabs(
                    "prefab 11 UnlabelledLayers\nobject root\n  layer 27\n  script LayeredTextEffect\n", path));
                StringAssert.StartsWith("prefab text:4: LayeredTextEffect.Rebuild failed: System.NullReferenceException", e.Message);
                Assert.Throws<System.Exception>(() => PrefabLoader.LoadPrefab("UnlabelledLayers", 11), "nothing named");
                Assert.IsTrue(Application.isPlaying);
            }
            finally
            {
                System.IO.File.Delete(path);
            }
        }

        [Test]
        public void InPlayATextChangeReachesAllLayersOfACopy()
        {
            RebuildNotPlaying();
            // A copy, as a prefab holding the built effect is instantiated in play.
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(label.gameObject);
            copy.transform.parent = label.transform.parent;
            LayeredTextEffect copied = copy.GetComponent<LayeredTextEffect>();
            try
            {
                TestHost.DrivenFrameLoop(1, 0.02f);
                Assert.AreEqual(40, copied.layers.Count, "the layers are stored with the object");
                Assert.AreEqual(copy.transform, copied.layers[0].transform.parent);
                Assert.AreSame(copy.GetComponent<UITextWidget>(), copied.template);
                copied.template.SetText("Win");
                foreach (UITextWidget layer in copied.layers)
                    Assert.AreEqual("Win", layer.text);
                Assert.AreEqual("Go", effect.layers[0].text, "the original keeps its own");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(copy);
            }
        }
    }
}
