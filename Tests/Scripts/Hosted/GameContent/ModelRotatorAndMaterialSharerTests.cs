using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The ball model's rotator over the frame clock and the game speed, frames driven on the scripted clock.
    [TestFixture]
    public class ModelRotatorTests
    {
        // Degrees between two rotations.
        static float AngleBetween(Quaternion a, Quaternion b)
        {
            float dot = Math.Min(Math.Abs(Quaternion.Dot(a, b)), 1.0f);
            return (float)(Math.Acos(dot) * 2.0 * 180.0 / Math.PI);
        }

        // Below the engine's largest time step (1/3 s), so that the frame time is this.
        const float Frame = 0.25f;
        GameObject made;
        ModelRotator rotator;

        [SetUp]
        public void ABallModel()
        {
            made = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("BallModelBlue", 7));
            rotator = made.GetComponent<ModelRotator>();
            TestHost.DrivenFrameLoop(1, Frame);
        }

        [TearDown]
        public void SpeedsBack()
        {
            GameSpeedManager.SetSpeed(1.0f);
            Time.timeScale = 1.0f;
            NerraEngine.Object.DestroyImmediate(made);
        }

        static Quaternion Expected(Quaternion start, float angle)
        {
            Quaternion first = Quaternion.AngleAxis(angle, start * Vector3.forward) * start;
            return Quaternion.AngleAxis(angle, Vector3.up) * first;
        }

        static void AssertSame(Quaternion expected, Quaternion actual)
        {
            Assert.Less(AngleBetween(expected, actual), 0.05f, expected + " against " + actual);
        }

        [TestCase(1.0f, 40.0f, 10.0f)]
        [TestCase(2.0f, 40.0f, 20.0f)]
        [TestCase(0.0f, 40.0f, 1.0f)]
        [TestCase(1.0f, 0.0f, 0.0f)]
        public void SpinTurnsAboutTheModelsForwardThenWorldUpInGameTime(float speedFactor, float speed, float degrees)
        {
            rotator.SetRotation(new Vector3(30.0f, 60.0f, 0.0f));
            Quaternion start = rotator.model.rotation;
            AssertSame(Quaternion.Euler(30.0f, 60.0f, 0.0f), start);
            GameSpeedManager.SetSpeed(speedFactor);
            TestHost.DrivenFrameLoop(1, Frame);
            rotator.Spin(speed);
            AssertSame(Expected(start, degrees), rotator.model.rotation);
            Assert.AreEqual(Vector3.zero, made.transform.eulerAngles, "the rotator's own object stays");
        }

        [Test]
        public void AtTimeScaleZeroTheModelStandsStill()
        {
            rotator.SetRotation(new Vector3(0.0f, 45.0f, 0.0f));
            Quaternion start = rotator.model.rotation;
            Time.timeScale = 0.0f;
            TestHost.DrivenFrameLoop(1, Frame);
            rotator.Spin(90.0f);
            AssertSame(start, rotator.model.rotation);
            Assert.AreEqual(0.0f, GameSpeed.Factor);
        }
    }

    // Sharers on objects drawing the sample data's materials.
    [TestFixture]
    public class MaterialSharerTests
    {
        GameObject[] made;

        [SetUp]
        public void NoSharedInstanceYet()
        {
            if (MaterialSharer.SharedInstance != null)
                NerraEngine.Object.DestroyImmediate(MaterialSharer.SharedInstance);
            made = new GameObject[0];
        }

        [TearDown]
        public void DestroyWhatTheTestMade()
        {
            foreach (GameObject gameObject in made)
                NerraEngine.Object.DestroyImmediate(gameObject);
        }

        Renderer Sharing(string name, Material source)
        {
            // A ball model's drawn sphere, the object with a renderer.
            GameObject ballModel = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("BallModelRed", 7));
            Array.Resize(ref made, made.Length + 1);
            made[made.Length - 1] = ballModel;
            GameObject gameObject = ballModel.transform.Find("Model").gameObject;
            gameObject.name = name;
            gameObject.AddComponent<MaterialSharer>().sourceMaterial = source;
            return gameObject.renderer;
        }

        [Test]
        public void SharersWithDifferentSourcesDrawWithTheInstanceOfTheFirstToStart()
        {
            Material warm = (Material)PrefabLoader.LoadAsset("BodyWarm", 1);
            Material cool = (Material)PrefabLoader.LoadAsset("BodyCool", 1);
            Color warmColour = warm.color;
            Renderer first = Sharing("First", warm);
            TestHost.DrivenFrameLoop(1, 0.1f);
            Renderer second = Sharing("Second", cool);
            Renderer without = Sharing("Without", null);
            TestHost.DrivenFrameLoop(1, 0.1f);

            Material shared = MaterialSharer.SharedInstance;
            Assert.IsTrue(shared != null);
            Assert.AreNotSame(warm, shared);
            Assert.AreEqual(warmColour, shared.color, "made from the first one's source");
            foreach (Renderer renderer in new[] { first, second, without })
                Assert.AreSame(shared, renderer.sharedMaterial, renderer.name);
            shared.color = new Color(0.0f, 1.0f, 0.0f, 1.0f);
            Assert.AreEqual(warmColour, warm.color, "the asset stays untouched");
            Assert.AreEqual(new Color(0.0f, 1.0f, 0.0f, 1.0f), second.sharedMaterial.color);
        }

        [Test]
        public void AfterTheInstanceWasDestroyedTheNextSharerWithASourceMakesAnother()
        {
            Material cool = (Material)PrefabLoader.LoadAsset("BodyCool", 1);
            Renderer none = Sharing("None", null);
            Material before = none.sharedMaterial;
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.IsTrue(MaterialSharer.SharedInstance == null, "no source, no instance");
            Assert.AreSame(before, none.sharedMaterial, "the renderer left as it was");

            Renderer first = Sharing("First", cool);
            TestHost.DrivenFrameLoop(1, 0.1f);
            Material old = MaterialSharer.SharedInstance;
            NerraEngine.Object.DestroyImmediate(old);
            Renderer again = Sharing("Again", cool);
            TestHost.DrivenFrameLoop(1, 0.1f);
            Assert.IsTrue(MaterialSharer.SharedInstance != null);
            Assert.AreSame(MaterialSharer.SharedInstance, again.sharedMaterial);
            Assert.AreEqual(cool.color, again.sharedMaterial.color);
            Assert.IsTrue(first != null);
        }
    }
}
