using System;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Object = NerraEngine.Object;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class RendererBindingTests
    {
        // Draws texture x _Color over its quad; declares a colour, a texture, a vector and a float.
        const string kTintShader =
            "Shader \"Test/ScriptTint\" {\n" +
            "Properties { _Color (\"Color\", Color) = (1,1,1,1) _MainTex (\"Base\", 2D) = \"white\" {}\n" +
            " _Offset (\"Offset\", Vector) = (1,2,3,4) _Strength (\"Strength\", Float) = 0.75 }\n" +
            "SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {\n" +
            "SubProgram \"gles \" { \"!!GLES\n" +
            "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\nvarying vec2 uv;\n" +
            "void main() { gl_Position = _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n" +
            "void main() { gl_FragColor = texture2D(_MainTex, uv) * _Color; }\n#endif\n\" }\n" +
            "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" +
            "#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\nout vec2 uv;\n" +
            "void main() { gl_Position = _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform sampler2D _MainTex;\nin vec2 uv;\n" +
            "out lowp vec4 colour;\nvoid main() { colour = texture(_MainTex, uv) * _Color; }\n#endif\n\" }\n" +
            "} } }\nFallback Off\n}\n";

        Shader tint;
        readonly System.Collections.Generic.List<Object> made = new System.Collections.Generic.List<Object>();

        [SetUp]
        public void MakeShader()
        {
            tint = TestHost.CreateShader(kTintShader);
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (Object o in made)
                if (o != null)
                    Object.DestroyImmediate(o);
            made.Clear();
        }

        T Keep<T>(T o) where T : Object
        {
            made.Add(o);
            return o;
        }

        Material NewMaterial(string name, Color colour)
        {
            Material material = Keep(new Material(tint));
            material.name = name;
            material.color = colour;
            material.mainTexture = Texel(Color.white);
            return material;
        }

        // A 2x2 texture of one colour: the host's own, so no earlier test's state shows in it.
        Texture2D Texel(Color colour)
        {
            Texture2D texture = Keep(new Texture2D(2, 2, TextureFormat.RGBA32, false));
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    texture.SetPixel(x, y, colour);
            texture.Apply();
            return texture;
        }

        // A quad primitive: its filter's mesh and a mesh renderer.
        Renderer NewQuad(string name)
        {
            GameObject quad = Keep(GameObject.CreatePrimitive(PrimitiveType.Quad));
            quad.name = name;
            return quad.renderer;
        }

        Renderer NewRenderer(string name, int slots)
        {
            GameObject holder = Keep(new GameObject(name));
            Renderer renderer = (Renderer)holder.AddComponent("MeshRenderer");
            renderer.sharedMaterials = new Material[slots];
            return renderer;
        }

        static int SlotCount(Renderer renderer)
        {
            int count = 0;
            while (TestRendering.MaterialSlotID(renderer, count) != -1)
                ++count;
            return count;
        }

        static void AssertPixel(byte[] rgba, int r, int g, int b, int a, string what)
        {
            string text = rgba[0] + " " + rgba[1] + " " + rgba[2] + " " + rgba[3];
            Assert.IsTrue(Math.Abs(rgba[0] - r) <= 2 && Math.Abs(rgba[1] - g) <= 2 && Math.Abs(rgba[2] - b) <= 2 &&
                          Math.Abs(rgba[3] - a) <= 2, what + ": " + text);
        }

        [Test]
        public void SharedMaterialWithoutSlotsIsNullAndSettingAMaterialMakesOneSlot()
        {
            Renderer renderer = NewRenderer("Empty", 0);
            Assert.AreEqual(0, SlotCount(renderer));
            Assert.IsNull(renderer.sharedMaterial);
            Assert.AreEqual(0, SlotCount(renderer));
            Assert.AreEqual(0, renderer.materials.Length);

            Material red = NewMaterial("Red", Color.red);
            renderer.material = red;
            Assert.AreEqual(1, SlotCount(renderer));
            Assert.AreSame(red, renderer.sharedMaterial);
            renderer.sharedMaterial = null;
            Assert.AreEqual(1, SlotCount(renderer));
            Assert.IsNull(renderer.sharedMaterial);
        }

        [Test]
        public void SettingTheMaterialOfThreeSlotsChangesTheFirstOnly()
        {
            Material a = NewMaterial("A", Color.red), b = NewMaterial("B", Color.green), c = NewMaterial("C", Color.blue);
            Material d = NewMaterial("D", Color.white);
            foreach (bool shared in new[] { false, true })
            {
                Renderer renderer = NewRenderer("Three", 0);
                renderer.sharedMaterials = new[] { a, b, c };
                if (shared)
                    renderer.sharedMaterial = d;
                else
                    renderer.material = d;
                Assert.AreEqual(3, SlotCount(renderer), "shared " + shared);
                Assert.AreEqual(d.GetInstanceID(), TestRendering.MaterialSlotID(renderer, 0), "shared " + shared);
                Assert.AreEqual(b.GetInstanceID(), TestRendering.MaterialSlotID(renderer, 1), "shared " + shared);
                Assert.AreEqual(c.GetInstanceID(), TestRendering.MaterialSlotID(renderer, 2), "shared " + shared);
            }
        }

        [Test]
        public void SharedMaterialsSetOneSlotPerElementAndRefuseANullArray()
        {
            Material a = NewMaterial("A", Color.red), c = NewMaterial("C", Color.blue);
            Renderer renderer = NewRenderer("Listed", 2);
            renderer.sharedMaterials = new Material[0];
            Assert.AreEqual(0, SlotCount(renderer));

            Material destroyed = new Material(tint);
            Object.DestroyImmediate(destroyed);
            renderer.sharedMaterials = new[] { a, null, c, destroyed };
            Assert.AreEqual(4, SlotCount(renderer));
            Assert.AreEqual(a.GetInstanceID(), TestRendering.MaterialSlotID(renderer, 0));
            Assert.AreEqual(0, TestRendering.MaterialSlotID(renderer, 1));
            Assert.AreEqual(c.GetInstanceID(), TestRendering.MaterialSlotID(renderer, 2));
            Assert.AreEqual(0, TestRendering.MaterialSlotID(renderer, 3));

            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => renderer.sharedMaterials = null);
            Assert.AreEqual("material array is null", raised.Message);
            Assert.AreEqual(4, SlotCount(renderer));
        }

        [Test]
        public void TheSortingOrderIsASigned16BitValueInTheHighHalfOfTheKey()
        {
            Renderer renderer = NewRenderer("Sorted", 1);
            int[,] cases = { { 70000, 4464 }, { -1, -1 }, { 32767, 32767 }, { 32768, -32768 }, { -70000, -4464 }, { 0, 0 } };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                renderer.sortingOrder = cases[i, 0];
                Assert.AreEqual(cases[i, 1], renderer.sortingOrder, "set " + cases[i, 0]);
            }
            Assert.IsTrue(TestRendering.SetSortingLayer(renderer, 5));
            renderer.sortingOrder = 2;
            int key = TestRendering.SortingKey(renderer);
            Assert.AreEqual(2, key >> 16);
            Assert.AreEqual(5, key & 0xFFFF);
            renderer.sortingOrder = -1;
            Assert.AreEqual(unchecked((int)0xFFFF0005), TestRendering.SortingKey(renderer));
        }

        [Test]
        public void MaterialIsOneInstanceOwnedByTheRendererAnsweredAgainAfterwards()
        {
            Material shared = NewMaterial("Shared", Color.red);
            Renderer renderer = NewRenderer("Owner", 0);
            renderer.sharedMaterials = new[] { shared, shared };
            Material first = Keep(renderer.material);
            Assert.AreNotSame(shared, first);
            Assert.AreEqual("Shared (Instance)", first.name);
            Assert.AreEqual("Shared", shared.name);
            Assert.AreSame(first, renderer.material);
            Assert.AreSame(first, renderer.sharedMaterial);
            Assert.AreEqual(shared.GetInstanceID(), TestRendering.MaterialSlotID(renderer, 1));
            Assert.AreEqual(shared.shader, first.shader);
            Assert.AreEqual(Color.red, first.color);

            // Every slot gets its instance; the first is the one made before.
            Material[] all = renderer.materials;
            Assert.AreEqual(2, all.Length);
            Keep(all[1]);
            Assert.AreSame(first, all[0]);
            Assert.AreEqual("Shared (Instance)", all[1].name);
            Assert.AreNotSame(first, all[1]);
            Assert.AreSame(all[1], renderer.materials[1]);

            // Another renderer of the same material gets its own.
            Renderer other = NewRenderer("Other", 0);
            other.sharedMaterial = shared;
            Material theirs = Keep(other.material);
            Assert.AreNotSame(first, theirs);

            // An empty slot instances the default material.
            Renderer empty = NewRenderer("EmptySlot", 1);
            Material fallback = Keep(empty.material);
            Assert.IsNotNull(fallback);
            StringAssert.EndsWith(" (Instance)", fallback.name);
            Assert.AreSame(fallback, empty.sharedMaterial);
        }

        [Test]
        public void AColourSetFromAScriptShowsInTheNextDrawWhileTheSharedMaterialKeepsItsOwn()
        {
            Renderer quad = NewQuad("Tinted");
            Material shared = NewMaterial("Shared", new Color(1f, 0f, 0f, 1f));
            quad.sharedMaterial = shared;
            TestHost.DrivenFrameLoop(1, 0.02f);
            AssertPixel(TestRendering.DrawRenderer(quad), 255, 0, 0, 255, "shared red");

            Material own = Keep(quad.material);
            own.color = new Color(0f, 1f, 0f, 1f);
            TestHost.DrivenFrameLoop(1, 0.02f);
            AssertPixel(TestRendering.DrawRenderer(quad), 0, 255, 0, 255, "own green");
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), shared.color);
            Assert.AreEqual(new Color(0f, 1f, 0f, 1f), quad.material.color);

            // Going back to the shared material draws its colour again.
            quad.sharedMaterial = shared;
            AssertPixel(TestRendering.DrawRenderer(quad), 255, 0, 0, 255, "shared again");
        }

        [Test]
        public void AMainTextureSetFromAScriptIsTheTextureSampled()
        {
            Renderer quad = NewQuad("Textured");
            Material material = NewMaterial("Textured", Color.white);
            quad.sharedMaterial = material;
            Texture2D blue = Texel(new Color(0f, 0f, 1f, 1f));
            material.mainTexture = blue;
            Assert.AreSame(blue, material.mainTexture);
            Assert.AreSame(blue, material.GetTexture("_MainTex"));
            TestHost.DrivenFrameLoop(1, 0.02f);
            AssertPixel(TestRendering.DrawRenderer(quad), 0, 0, 255, 255, "blue texture");

            material.mainTexture = Texel(new Color(1f, 1f, 0f, 1f));
            material.color = new Color(1f, 0f, 1f, 1f);
            TestHost.DrivenFrameLoop(1, 0.02f);
            AssertPixel(TestRendering.DrawRenderer(quad), 255, 0, 0, 255, "yellow texture times magenta");
        }

        [Test]
        public void BoundsAreTheMeshBoundsWhereTheGameObjectStands()
        {
            Renderer quad = NewQuad("Placed");
            quad.transform.position = new Vector3(2f, -1f, 3f);
            quad.transform.localScale = new Vector3(2f, 2f, 2f);
            Bounds bounds = quad.bounds;
            Assert.AreEqual(new Vector3(2f, -1f, 3f), bounds.center);
            Assert.AreEqual(1f, bounds.extents.x, 1e-5f);
            Assert.AreEqual(1f, bounds.extents.y, 1e-5f);
            Assert.AreEqual(0f, bounds.extents.z, 1e-5f);
            quad.transform.position = new Vector3(-4f, 0f, 0f);
            Assert.AreEqual(new Vector3(-4f, 0f, 0f), quad.bounds.center);
        }

        [Test]
        public void EnabledAndVisibilityAreTheRenderersOwn()
        {
            Renderer quad = NewQuad("Switched");
            Assert.IsTrue(quad.enabled);
            quad.enabled = false;
            Assert.IsFalse(quad.enabled);
            quad.enabled = true;
            Assert.IsTrue(quad.enabled);
            // No camera renders in the host, so nothing ever saw it.
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsFalse(quad.isVisible);
        }

        [Test]
        public void EveryCallOnADestroyedRendererRaisesInTheScript()
        {
            Renderer renderer = NewRenderer("Doomed", 1);
            Object.DestroyImmediate(renderer);
            Material material = NewMaterial("Any", Color.white);
            Action[] calls =
            {
                () => { bool e = renderer.enabled; },
                () => renderer.enabled = true,
                () => { Material m = renderer.material; },
                () => renderer.material = material,
                () => { Material m = renderer.sharedMaterial; },
                () => renderer.sharedMaterial = material,
                () => renderer.sharedMaterials = new[] { material },
                () => { Material[] m = renderer.materials; },
                () => { Bounds b = renderer.bounds; },
                () => { bool v = renderer.isVisible; },
                () => { int o = renderer.sortingOrder; },
                () => renderer.sortingOrder = 1,
            };
            for (int i = 0; i < calls.Length; ++i)
            {
                Action call = calls[i];
                NullReferenceException raised = Assert.Throws<NullReferenceException>(() => call(), "call " + i);
                Assert.AreEqual("", raised.Message, "call " + i);
            }
        }
    }
}
