using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class MaterialBindingTests
    {
        const string kShaderText =
            "Shader \"ScriptMade\" {\n" +
            " Properties { _Color (\"Main Color\", Color) = (1,1,1,1) }\n" +
            " SubShader { Pass { Color [_Color] } }\n" +
            "}\n";

        [Test]
        public void AMaterialMadeWithAShaderSetsAndReadsItsColour()
        {
            Shader shader = TestHost.CreateShader(kShaderText);
            Material material = new Material(shader);
            Assert.AreNotEqual(0, material.GetInstanceID());
            Assert.AreEqual(shader, material.shader);
            Color colour = new Color(0.25f, 0.5f, 0.75f, 0.5f);
            material.SetColor("_Color", colour);
            Assert.AreEqual(colour, material.GetColor("_Color"));
            Assert.AreEqual(new Color(0f, 0f, 0f, 0f), material.GetColor("_NoSuchColour"));
            material.renderQueue = 2450;
            Assert.AreEqual(2450, material.renderQueue);
            material.EnableKeyword("SCRIPT_KEYWORD");
            CollectionAssert.AreEqual(new[] { "SCRIPT_KEYWORD" }, material.shaderKeywords);

            Material copy = new Material(material);
            Assert.AreEqual(0, copy.shaderKeywords.Length);
            Assert.AreEqual(material.GetColor("_Color"), copy.GetColor("_Color"));
            Object.DestroyImmediate(copy);
            Object.DestroyImmediate(material);
        }

        [Test]
        public void APassPastTheCountAndANullSourceAreRefusedWithTheirErrors()
        {
            Material material = new Material(TestHost.CreateShader(kShaderText));
            int count = material.passCount;
            TestHost.BeginLogCapture();
            Assert.IsFalse(material.SetPass(count + 2));
            material.CopyPropertiesFromMaterial(null);
            string[] messages = TestHost.EndLogCapture();
            string expected = "Trying to access pass " + (count + 2) + ", but material '" + material.name +
                              "' subshader (0) has only " + count + " valid passes.";
            CollectionAssert.Contains(messages, expected);
            CollectionAssert.Contains(messages, "Trying to copy properties from null material.");
            Object.DestroyImmediate(material);
        }

        [Test]
        public void EveryCallOnADestroyedMaterialRaisesInTheScript()
        {
            Shader shader = TestHost.CreateShader(kShaderText);
            Material material = new Material(shader);
            Object.DestroyImmediate(material);
            System.Action[] calls =
            {
                () => { Shader s = material.shader; },
                () => material.shader = shader,
                () => material.SetColor("_Color", Color.white),
                () => material.GetColor("_Color"),
                () => material.SetTexture("_MainTex", null),
                () => material.GetTexture("_MainTex"),
                () => material.GetTextureOffset("_MainTex"),
                () => material.SetTextureOffset("_MainTex", new Vector2(1f, 2f)),
                () => material.SetTextureScale("_MainTex", new Vector2(1f, 2f)),
                () => material.SetMatrix("_Matrix", Matrix4x4.identity),
                () => material.SetFloat("_Float", 1f),
                () => material.SetBuffer("_Buffer", 1),
                () => { int count = material.passCount; },
                () => material.SetPass(0),
                () => { int queue = material.renderQueue; },
                () => material.renderQueue = 2000,
                () => new Material(material),
                () => material.CopyPropertiesFromMaterial(null),
                () => material.EnableKeyword("SCRIPT_KEYWORD"),
                () => { string[] keywords = material.shaderKeywords; },
            };
            for (int i = 0; i < calls.Length; ++i)
            {
                System.Action call = calls[i];
                System.NullReferenceException raised = Assert.Throws<System.NullReferenceException>(() => call(), "call " + i);
                Assert.AreEqual("", raised.Message, "call " + i);
            }
        }
    }
}
