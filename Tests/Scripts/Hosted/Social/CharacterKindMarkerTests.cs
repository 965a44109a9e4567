using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.Social
{
    // The marker on a renderer under a parent at the top of the scene, fed by the selection's events, stepped
    // by the player loop on the scripted clock: 0.125 s a frame moves the pop by half its way.
    [TestFixture]
    public class CharacterKindMarkerTests
    {
        const float Frame = 0.125f;
        const float Lift = 1.7f;
        static readonly Vector3 Base = new Vector3(3.0f, 2.0f, -1.0f);

        GameObject parent;
        CharacterKindMarker marker;
        Renderer renderer;
        Material[] materials;
        bool parentShownAfterStart;

        [TestFixtureSetUp]
        public void PastTheFirstFrames()
        {
            TestHost.DrivenFrameLoop(3, Frame);
        }

        [SetUp]
        public void Make()
        {
            Shader shader = Shader.Find("Diffuse");
            materials = new[] { new Material(shader), new Material(shader), new Material(shader) };
            parent = new GameObject("MarkerParent");
            parent.transform.position = Base;
            GameObject child = new GameObject("Marker");
            child.SetActive(false);
            child.transform.parent = parent.transform;
            renderer = child.AddComponent<MeshRenderer>();
            renderer.sharedMaterial = materials[2];
            marker = child.AddComponent<CharacterKindMarker>();
            marker.kindMaterial1 = materials[0];
            marker.kindMaterial2 = materials[1];
            marker.kindMaterial3 = materials[2];
            marker.popCurve = AnimationCurve.Linear(0, 0, 1, 1);
            child.SetActive(true);
            TestHost.DrivenFrameLoop(1, Frame);
            parentShownAfterStart = parent.activeSelf;
            // Start hid the parent: the error screen's visibility shows it again.
            GameFlow.RaiseVisibilityChanged(true);
        }

        [TearDown]
        public void Drop()
        {
            if (parent != null)
                NerraEngine.Object.DestroyImmediate(parent);
        }

        static CharacterData Kind(int kind)
        {
            CharacterData data = new CharacterData();
            data.Style = new RockPaperScissorsData((RockPaperScissors)kind, TextId.StyleRock, 0, new Color32(0, 0, 0, 255));
            return data;
        }

        static CharacterInformation Character(int kind)
        {
            CharacterInformation character = new CharacterInformation();
            character.characterData = Kind(kind);
            return character;
        }

        float Height()
        {
            return parent.transform.localPosition.y - Base.y;
        }

        [Test]
        public void StartHidesTheParentAndTheRendererAndClearsTheMaterial()
        {
            Assert.IsFalse(parentShownAfterStart);
            Assert.AreEqual(0, marker.kind);
            Assert.IsFalse(renderer.enabled);
            Assert.IsNull(renderer.sharedMaterial);
            Assert.AreEqual(Base.x, parent.transform.localPosition.x, 1e-6f);
            Assert.AreEqual(0.0f, Height(), 1e-6f, "popCurve(0) is 0");
            Assert.AreEqual(Base.z, parent.transform.localPosition.z, 1e-6f);
        }

        [Test]
        public void TheFirstKindSwapsAtOnceAndRisesInAQuarterSecond()
        {
            CharacterSelection.RaiseCurrentChanged(Character(2));
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(renderer.enabled);
            Assert.AreSame(materials[1], renderer.sharedMaterial);
            Assert.AreEqual(0.0f, Height(), 1e-5f);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(0.5f * Lift, Height(), 1e-5f);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.AreEqual(Lift, Height(), 1e-5f);
            TestHost.DrivenFrameLoop(2, Frame);
            Assert.AreEqual(Lift, Height(), 1e-5f, "held at the top");
        }

        // Sinks with the old material, swaps only below the bottom, then rises with the new one.
        [Test]
        public void AChangeSinksSwapsAtTheBottomAndRises()
        {
            CharacterSelection.RaiseSelectionConfirmed(Character(1));
            TestHost.DrivenFrameLoop(4, Frame);
            CharacterSelection.RaiseCharacterNotice(Kind(3));
            float[] heights = { 0.5f, 0.0f, 0.0f, 0.5f, 1.0f };
            Material[] shown = { materials[0], materials[0], materials[2], materials[2], materials[2] };
            for (int i = 0; i < heights.Length; ++i)
            {
                TestHost.DrivenFrameLoop(1, Frame);
                Assert.AreEqual(heights[i] * Lift, Height(), 1e-5f, "frame " + i);
                Assert.AreSame(shown[i], renderer.sharedMaterial, "frame " + i);
            }
        }

        [Test]
        public void AKindOutsideOneToThreeShowsNoMaterial()
        {
            CharacterSelection.RaiseCharacterNotice(Kind(4));
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(renderer.enabled);
            Assert.IsNull(renderer.sharedMaterial);
            Assert.IsNull(marker.MaterialForKind(0));
            Assert.AreSame(materials[2], marker.MaterialForKind(3));
        }

        [Test]
        public void ANullCharacterHidesTheRendererUntilTheNextFrame()
        {
            CharacterSelection.RaiseCurrentChanged(Character(2));
            TestHost.DrivenFrameLoop(2, Frame);
            CharacterSelection.RaiseCurrentChanged(null);
            Assert.IsFalse(renderer.enabled);
            CharacterSelection.RaiseCharacterNotice(null);
            Assert.IsFalse(renderer.enabled);
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(renderer.enabled);
        }

        [Test]
        public void TheVisibilityEventHidesTheParentWhateverTheKind()
        {
            CharacterSelection.RaiseCurrentChanged(Character(3));
            TestHost.DrivenFrameLoop(2, Frame);
            GameFlow.RaiseVisibilityChanged(false);
            Assert.IsFalse(parent.activeSelf);
            Assert.IsFalse(marker.gameObject.activeInHierarchy);
            GameFlow.RaiseVisibilityChanged(true);
            Assert.IsTrue(marker.gameObject.activeInHierarchy);
        }

        [Test]
        public void ADestroyedMarkerHearsNoLaterEvents()
        {
            NerraEngine.Object.DestroyImmediate(marker.gameObject);
            Assert.DoesNotThrow(() => CharacterSelection.RaiseCurrentChanged(null));
            Assert.DoesNotThrow(() => GameFlow.RaiseVisibilityChanged(false));
            Assert.IsTrue(parent.activeSelf, "the destroyed marker's parent is left alone");
        }
    }
}
