using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.GameContent
{
    // The trail on frames of 0.05 s, its emitter moved 0.1 along x before each moving frame (2 units a second,
    // well over the threshold); with the emitter upright the ribbon's side direction is (0, 0, -1).
    // In a host of its own: the ring's expiry compares engine times, which the frames of earlier fixtures
    // leave far from zero, where a life of whole frames meets its cut-off exactly.
    [TestFixture, Category("OwnHost")]
    public class TrailGeneratorTests
    {
        public const float Frame = 0.05f;

        // Vertex colours, unlit: what the pixel tests read back.
        public const string VertexColourShader =
            "Shader \"Test/VertexColour\" {\n" +
            "SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha\n" +
            " Program \"vp\" {\n" +
            "  SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n" +
            "uniform highp mat4 glstate_matrix_mvp;\nvarying lowp vec4 c;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = _glesColor; }\n#endif\n" +
            "#ifdef FRAGMENT\nvarying lowp vec4 c;\nvoid main() { gl_FragColor = c; }\n#endif\n\" }\n" +
            "  SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesColor;\n" +
            "uniform highp mat4 glstate_matrix_mvp;\nout lowp vec4 c;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = _glesColor; }\n#endif\n" +
            "#ifdef FRAGMENT\nin lowp vec4 c;\nout lowp vec4 _glesFragColor;\nvoid main() { _glesFragColor = c; }\n#endif\n\" }\n" +
            " }\n}}\n}\n";

        GameObject emitter;
        TrailGenerator trail;
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TearDown]
        public void Clean()
        {
            GameObject trailObject = trail != null ? trail.TrailObject : null;
            if (emitter != null)
                NerraEngine.Object.DestroyImmediate(emitter);
            if (trailObject != null)
                NerraEngine.Object.DestroyImmediate(trailObject);
            foreach (NerraEngine.Object m in made)
                if (m != null)
                    NerraEngine.Object.DestroyImmediate(m);
            made.Clear();
        }

        Material NewMaterial()
        {
            Shader shader = TestHost.CreateShader(VertexColourShader);
            Assert.IsNotNull(shader);
            Material material = new Material(shader);
            made.Add(shader);
            made.Add(material);
            return material;
        }

        // The emitter, started by one still frame.
        void MakeTrail(float lifeTime, float fadeTime, int maxSegments)
        {
            // The trail ages by the engine's time: at its own scale, steady after an earlier test's level load
            // or pause.
            Time.timeScale = 1.0f;
            for (int i = 0; i < 10 && Math.Abs(Time.deltaTime - Frame) > 1e-6f; ++i)
                TestHost.DrivenFrameLoop(1, Frame);
            emitter = new GameObject("Hand");
            emitter.layer = 9;
            trail = emitter.AddComponent<TrailGenerator>();
            trail.material = NewMaterial();
            trail.lifeTime = lifeTime;
            trail.fadeTime = fadeTime;
            trail.maxSegments = maxSegments;
            trail.startWidth = 0.2f;
            TestHost.DrivenFrameLoop(1, Frame);
        }

        // The trail's own messages among the sample scene's.
        static string[] TrailMessages(string[] messages)
        {
            return Array.FindAll(messages, m => m.StartsWith("TrailGenerator"));
        }

        void Move(int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                emitter.transform.position += new Vector3(0.1f, 0, 0);
                TestHost.DrivenFrameLoop(1, Frame);
            }
        }

        static void AreClose(Vector3 expected, Vector3 actual, string what)
        {
            Assert.Less((expected - actual).magnitude, 1e-3f, what + ": " + expected + " " + actual);
        }

        static void AreClose(Color expected, Color actual, string what)
        {
            Assert.Less(Math.Abs(expected.r - actual.r) + Math.Abs(expected.g - actual.g) +
                Math.Abs(expected.b - actual.b) + Math.Abs(expected.a - actual.a), 2e-3f, what + ": " + expected + " " + actual);
        }

        [Test]
        public void TheTrailObjectStandsAloneOnTheEmittersLayerAndStartsHidden()
        {
            MakeTrail(0.3f, 2.0f, 40);
            GameObject trailObject = trail.TrailObject;
            Assert.AreEqual("Hand" + TrailGenerator.ObjectSuffix, trailObject.name);
            Assert.IsNull(trailObject.transform.parent, "world coordinates");
            Assert.AreEqual(9, trailObject.layer);
            Assert.AreSame(trail.material, trailObject.GetComponent<MeshRenderer>().sharedMaterial);
            Assert.AreEqual(3 * 40 + 2, trail.Vertices.Length);
            Assert.AreEqual(new Vector2(0, 0), trail.Uvs[0]);
            Assert.AreEqual(new Vector2(1, 0), trail.Uvs[1]);
            Assert.AreEqual(new Vector2(0, 0), trail.Uvs[2]);
            Assert.AreEqual(new Vector2(0.5f, 0), trail.Uvs[3]);
            Assert.AreEqual(new Vector2(1, 0), trail.Uvs[4]);
            Assert.AreEqual(new Vector2(1, 0), trail.Uvs[121]);
            Assert.IsFalse(trailObject.activeSelf, "a standing emitter does not emit");
            // The first moving frame has fade 0: still hidden, nothing stored.
            Move(1);
            Assert.IsFalse(trailObject.activeSelf);
            Assert.AreEqual(0, trail.SegmentCount());
            Move(3);
            Assert.IsTrue(trailObject.activeSelf);
        }

        [Test]
        public void AMovingTrailReusesItsArraysAndHoldsTheAgedCrossSections()
        {
            // A life of 2.5 frames keeps three stored sections: ages 1, 2 and 3 frames (the oldest expired one
            // stays as the tail's end).
            MakeTrail(2.5f * Frame, 0.0f, 40);
            Vector3[] vertices = trail.Vertices;
            Color[] colours = trail.MeshColors;
            Vector2[] uvs = trail.Uvs;
            Move(50);
            int[] triangles = trail.Triangles;
            Move(50);
            Assert.AreSame(vertices, trail.Vertices);
            Assert.AreSame(colours, trail.MeshColors);
            Assert.AreSame(uvs, trail.Uvs);
            Assert.AreSame(triangles, trail.Triangles, "the same count: the index list is kept");
            Assert.AreEqual(27, trail.Triangles.Length);

            float x = emitter.transform.position.x;
            AreClose(new Vector3(x, 0, 0.1f), vertices[0], "head left");
            AreClose(new Vector3(x, 0, -0.1f), vertices[1], "head right");
            AreClose(new Color(1, 1, 1, 1), colours[0], "head: full at fade 1");
            AreClose(new Color(1, 1, 1, 1), colours[1], "head");
            // Age a frames: t = a / 2.5, width 0.1 (1 - t) clamped, alpha 1 - t.
            for (int a = 1; a <= 3; ++a)
            {
                float t = a / 2.5f;
                float w = 0.1f * Math.Max(0.0f, 1.0f - t);
                float sx = x - 0.1f * a;
                int v = 2 + 3 * (a - 1);
                AreClose(new Vector3(sx, 0, w), vertices[v], "left of age " + a);
                AreClose(new Vector3(sx, 0, 0), vertices[v + 1], "centre of age " + a);
                AreClose(new Vector3(sx, 0, -w), vertices[v + 2], "right of age " + a);
                for (int k = 0; k < 3; ++k)
                    AreClose(new Color(1, 1, 1, 1 - t), colours[v + k], "colour of age " + a);
            }
            Mesh mesh = trail.TrailMesh;
            Assert.AreEqual(122, mesh.vertexCount, "the whole arrays");
            Assert.AreEqual(trail.Triangles, mesh.triangles);
        }

        [Test]
        public void OneStoredSegmentMakesFiveVerticesAndNineIndices()
        {
            MakeTrail(2.5f * Frame, 0.0f, 40);
            Move(1);
            Assert.AreEqual(1, trail.SegmentCount());
            Assert.IsFalse(trail.TrailObject.activeSelf, "stored after drawing: nothing drawn yet");
            Move(1);
            Assert.AreEqual(new[] { 2, 0, 3, 3, 0, 1, 1, 4, 3 }, trail.TrailMesh.triangles);
            Assert.IsTrue(trail.TrailObject.activeSelf);
            Move(1);
            Assert.AreEqual(new[] { 2, 0, 3, 3, 0, 1, 1, 4, 3, 5, 2, 6, 6, 2, 4, 4, 7, 6 }, trail.TrailMesh.triangles);
        }

        [Test]
        public void WithoutAFadeTheRibbonVanishesInTheFirstStillFrame()
        {
            MakeTrail(0.3f, 0.0f, 40);
            Move(5);
            Assert.IsTrue(trail.TrailObject.activeSelf);
            int stored = trail.SegmentCount();
            TestHost.DrivenFrameLoop(1, Frame);
            Assert.IsTrue(trail.Stationary);
            Assert.IsFalse(trail.TrailObject.activeSelf);
            Assert.AreEqual(stored, trail.SegmentCount(), "nothing expires or is stored at fade 0");
        }

        [Test]
        public void AFadeGrowsTheRibbonAfterEmissionStarts()
        {
            MakeTrail(0.3f, 0.5f, 40);
            Move(6);
            // Five frames into a fade of ten: fade 0.5, the head's alpha is 1 - (1 - 0.5).
            Assert.AreEqual(0.5f, trail.MeshColors[0].a, 0.02f);
            trail.Emit = false;
            Move(1);
            Assert.AreEqual(0.9f, trail.MeshColors[0].a, 0.02f, "one frame into the fade-out");
        }

        [Test]
        public void TheRingWrapsAndCountsAcrossItsEnd()
        {
            // A life of 8.5 frames keeps ten sections after each store; the 45th store lands at index 4.
            MakeTrail(8.5f * Frame, 0.0f, 40);
            Move(45);
            Assert.AreEqual(4, trail.LastIndex);
            Assert.AreEqual(35, trail.FirstIndex);
            Assert.AreEqual(10, trail.SegmentCount());
            Assert.AreEqual(0, trail.PreviousIndex(1));
            Assert.AreEqual(39, trail.PreviousIndex(0));
            Assert.AreEqual(0, trail.NextIndex(39));
        }

        [Test]
        public void AFullRingWarnsWithTheTimeAndDropsTheOldest()
        {
            MakeTrail(0.2f, 0.0f, 4);
            TestHost.BeginLogCapture();
            Move(8);
            string[] messages = TrailMessages(TestHost.EndLogCapture());
            Assert.Greater(messages.Length, 0);
            StringAssert.Contains("TrailGenerator: the segment ring is full at ", messages[0]);
            Assert.AreEqual(4, trail.SegmentCount());
            Assert.AreEqual(trail.NextIndex(trail.LastIndex), trail.FirstIndex);
        }

        [Test]
        public void BadSettingsLogOnceAndLeaveItInert()
        {
            var cases = new[] { new { segments = 1, material = true, message = "maxSegments must be 2 or more" },
                new { segments = 40, material = false, message = "no material for the trail" } };
            foreach (var c in cases)
            {
                emitter = new GameObject("Hand");
                trail = emitter.AddComponent<TrailGenerator>();
                trail.maxSegments = c.segments;
                trail.material = c.material ? NewMaterial() : null;
                TestHost.BeginLogCapture();
                TestHost.DrivenFrameLoop(1, Frame);
                Move(3);
                string[] messages = TrailMessages(TestHost.EndLogCapture());
                Assert.AreEqual(1, messages.Length, string.Join("|", messages));
                StringAssert.Contains(c.message, messages[0]);
                Assert.IsNull(trail.TrailObject);
                Assert.IsNull(trail.Vertices, "nothing allocated");
                NerraEngine.Object.DestroyImmediate(emitter);
            }
        }

        [Test]
        public void ATeleportRestartsTheRibbonWithoutAStreak()
        {
            MakeTrail(0.3f, 0.0f, 40);
            Move(10);
            trail.TeleportTo(new Vector3(50, 0, 0));
            Assert.AreEqual(new Vector3(50, 0, 0), emitter.transform.position);
            Assert.AreEqual(0, trail.SegmentCount());
            Move(3);
            Assert.IsTrue(trail.TrailObject.activeSelf);
            // The frame drew the sections stored before it: one fewer than now.
            int used = 2 + 3 * (trail.SegmentCount() - 1);
            for (int i = 0; i < used; ++i)
                Assert.Greater(trail.Vertices[i].x, 49.9f, "vertex " + i + " lies at the new place");
        }

        [Test]
        public void ANewMaterialGoesToTheTrailsRenderer()
        {
            MakeTrail(0.3f, 0.0f, 40);
            Move(3);
            Material other = NewMaterial();
            trail.material = other;
            Move(1);
            Assert.AreSame(other, trail.TrailObject.GetComponent<MeshRenderer>().sharedMaterial);
        }

        [Test]
        public void ColoursAreInterpolatedAlongTheGradient()
        {
            emitter = new GameObject("Hand");
            trail = emitter.AddComponent<TrailGenerator>();
            Assert.AreEqual(new Color(1, 1, 1, 0.75f), trail.EvaluateColor(0.25f), "no colours: white, fading");
            Color red = new Color(1, 0, 0, 1), green = new Color(0, 1, 0, 0.5f), blue = new Color(0, 0, 1, 0);
            trail.colors = new[] { red, green, blue };
            Assert.AreEqual(red, trail.EvaluateColor(0));
            Assert.AreEqual(red, trail.EvaluateColor(-1));
            Assert.AreEqual(blue, trail.EvaluateColor(1));
            Assert.AreEqual(blue, trail.EvaluateColor(3));
            AreClose(new Color(0, 0.5f, 0.5f, 0.25f), trail.EvaluateColor(0.75f), "halfway from the second to the third");
            trail.colors = new[] { green };
            Assert.AreEqual(green, trail.EvaluateColor(0.6f));
        }
    }
}
