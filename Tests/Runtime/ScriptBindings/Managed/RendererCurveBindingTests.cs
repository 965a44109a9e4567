using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    // The renderer animation bindings as the binding cache hands them out once the player has started,
    // driven from a script through the host.
    [TestFixture]
    public class RendererCurveBindingTests
    {
        const string kShader =
            "Shader \"Test/CurveTint\" {\n" +
            "Properties { _Color (\"Color\", Color) = (1,1,1,1) _Strength (\"Strength\", Float) = 0.75 }\n" +
            "SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {\n" +
            "SubProgram \"gles \" { \"!!GLES\n" +
            "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n\" }\n" +
            "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nout lowp vec4 colour;\nvoid main() { colour = _Color; }\n" +
            "#endif\n\" }\n} } }\nFallback Off\n}\n";

        const int Slot = TestRendering.SlotBinding;
        const int Property = TestRendering.PropertyBinding;

        GameObject quad;
        Renderer renderer;
        Material[] materials;

        [SetUp]
        public void MakeQuad()
        {
            Shader shader = TestHost.CreateShader(kShader);
            materials = new Material[3];
            Color[] colours = { new Color(1f, 0f, 0f, 1f), new Color(0f, 1f, 0f, 1f), new Color(0f, 0f, 1f, 1f) };
            for (int i = 0; i < 3; ++i)
            {
                materials[i] = new Material(shader);
                materials[i].color = colours[i];
            }
            quad = GameObject.CreatePrimitive(PrimitiveType.Quad);
            renderer = quad.renderer;
            renderer.sharedMaterials = materials;
        }

        [TearDown]
        public void DestroyQuad()
        {
            Object.DestroyImmediate(quad);
            foreach (Material material in materials)
                Object.DestroyImmediate(material);
        }

        [Test]
        public void ASlotBindsOnlyOnObjectReferenceCurvesAndOnlyWithinTheSlots()
        {
            int index;
            Assert.AreEqual(21, TestRendering.BindCurve(renderer, Slot, "m_Materials.Array.data[2]", true, out index));
            Assert.AreEqual(2, index);
            Assert.AreEqual(TestRendering.NotMatched,
                TestRendering.BindCurve(renderer, Slot, "m_Materials.Array.data[2]", false, out index));
            foreach (string attribute in new[] { "m_Materials.Array.data[-1]", "m_Materials.Array.data",
                                                 "m_Materials.Array.data[x]" })
                Assert.AreEqual(TestRendering.NotMatched, TestRendering.BindCurve(renderer, Slot, attribute, true, out index),
                    attribute);

            Assert.AreSame(materials[2], TestRendering.GetBoundReference(renderer, Slot, 2));
            TestRendering.SetBoundReference(renderer, Slot, 2, materials[0]);
            Assert.AreEqual(materials[0].GetInstanceID(), TestRendering.MaterialSlotID(renderer, 2));
            // Slot 5 of three: nothing.
            TestRendering.SetBoundReference(renderer, Slot, 5, materials[1]);
            Assert.AreEqual(-1, TestRendering.MaterialSlotID(renderer, 3));
            Assert.IsNull(TestRendering.GetBoundReference(renderer, Slot, 5));
            for (int i = 0; i < 2; ++i)
                Assert.AreEqual(materials[i].GetInstanceID(), TestRendering.MaterialSlotID(renderer, i));
        }

        [Test]
        public void PropertyAttributesBindAComponentOfAColourOrAFloat()
        {
            int index;
            Assert.AreEqual(100002, TestRendering.BindCurve(renderer, Property, "material._Color.a", false, out index));
            Assert.AreEqual(3, (index >> 28) & 3);
            Assert.AreEqual(1, (index >> 30) & 3);
            Assert.AreEqual(Shader.PropertyToID("_Color"), index & 0x0FFFFFFF);
            Assert.AreEqual(100002, TestRendering.BindCurve(renderer, Property, "material._Strength", false, out index));
            Assert.AreEqual(2, (index >> 30) & 3);
            Assert.AreEqual(Shader.PropertyToID("_Strength"), index & 0x0FFFFFFF);
            foreach (string attribute in new[] { "material._Color.q", "material._Color.rg" })
                Assert.AreEqual(TestRendering.NotMatched,
                    TestRendering.BindCurve(renderer, Property, attribute, false, out index), attribute);
            Assert.AreEqual(TestRendering.NotMatched,
                TestRendering.BindCurve(renderer, Property, "material._Color.a", true, out index));
        }

        [Test]
        public void AnAnimatedColourIsTheRenderersOwnAndShowsInTheDraw()
        {
            int[] channels = new int[4];
            string[] names = { "r", "g", "b", "a" };
            for (int i = 0; i < 4; ++i)
                Assert.AreEqual(100002, TestRendering.BindCurve(renderer, Property, "material._Color." + names[i], false,
                    out channels[i]));
            // Before a write: the first material's value (red), though the third has blue.
            Assert.AreEqual(-1, TestRendering.CustomPropertyCount(renderer));
            Assert.AreEqual(1f, TestRendering.GetBoundFloat(renderer, Property, channels[0]));
            Assert.AreEqual(0f, TestRendering.GetBoundFloat(renderer, Property, channels[2]));
            TestHost.DrivenFrameLoop(1, 0.02f);
            // Every slot draws its subset (the quad has one, so each draws it): the last slot's blue.
            Assert.AreEqual(new byte[] { 0, 0, 255, 255 }, TestRendering.DrawRenderer(renderer));

            float[] green = { 0f, 1f, 0f, 1f };
            for (int i = 0; i < 4; ++i)
                TestRendering.SetBoundFloat(renderer, Property, channels[i], green[i]);
            Assert.AreEqual(1, TestRendering.CustomPropertyCount(renderer));
            Assert.AreEqual(0f, TestRendering.GetBoundFloat(renderer, Property, channels[0]));
            Assert.AreEqual(1f, TestRendering.GetBoundFloat(renderer, Property, channels[1]));
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), materials[0].color);
            Assert.AreEqual(new Color(0f, 0f, 1f, 1f), materials[2].color);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(new byte[] { 0, 255, 0, 255 }, TestRendering.DrawRenderer(renderer));
        }

        [Test]
        public void AMaterialPropertyBlockWithoutANativeBlockFinalisesQuietly()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            System.Reflection.MethodInfo destroy = typeof(MaterialPropertyBlock).GetMethod("DestroyBlock",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            Assert.IsNotNull(destroy);
            destroy.Invoke(null, new object[] { block });
            destroy.Invoke(null, new object[] { null });
            block = null;
            for (int i = 0; i < 3; ++i)
            {
                new MaterialPropertyBlock();
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }

        [Test]
        public void ANativeBlockHeldElsewhereOutlivesTheManagedRelease()
        {
            int freedBefore = TestRendering.ReleaseHeldBlock();
            MaterialPropertyBlock block = TestRendering.MakeHeldBlock(2.5f);
            Assert.IsNotNull(block);
            int references;
            Assert.AreEqual(2.5f, TestRendering.HeldBlockValue(out references));
            Assert.AreEqual(2, references);

            System.Reflection.MethodInfo destroy = typeof(MaterialPropertyBlock).GetMethod("DestroyBlock",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            destroy.Invoke(null, new object[] { block });
            // A second release (as the finaliser's later) gives back nothing more.
            destroy.Invoke(null, new object[] { block });
            Assert.AreEqual(2.5f, TestRendering.HeldBlockValue(out references));
            Assert.AreEqual(1, references);
            Assert.AreEqual(freedBefore + 1, TestRendering.ReleaseHeldBlock());
            Assert.AreEqual(0f, TestRendering.HeldBlockValue(out references));
            Assert.AreEqual(0, references);
            GC.KeepAlive(block);
        }
    }
}
