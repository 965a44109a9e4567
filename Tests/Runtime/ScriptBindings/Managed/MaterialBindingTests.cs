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
                () => material.SetBuffer("_Buffer", null),
                () => { int count = material.passCount; },
                () => material.SetPass(0),
                () => { int queue = material.renderQueue; },
                () => material.renderQueue = 2000,
                () => new Material(material),
                () => material.CopyPropertiesFromMaterial(null),
                () => material.EnableKeyword("SCRIPT_KEYWORD"),
                () => { string[] keywords = material.shaderKeywords; },
                () => material.SetColor(Shader.PropertyToID("_Color"), Color.white),
                () => material.GetColor(Shader.PropertyToID("_Color")),
                () => material.SetTexture(Shader.PropertyToID("_MainTex"), null),
                () => material.GetTexture(Shader.PropertyToID("_MainTex")),
                () => material.SetMatrix(Shader.PropertyToID("_Matrix"), Matrix4x4.identity),
                () => material.SetFloat(Shader.PropertyToID("_Float"), 1f),
                () => material.SetVector("_Vector", Vector4.one),
                () => material.SetVector(Shader.PropertyToID("_Vector"), Vector4.one),
                () => { Color c = material.color; },
                () => material.color = Color.white,
                () => { Texture t = material.mainTexture; },
                () => material.mainTexture = null,
                () => { Vector2 o = material.mainTextureOffset; },
                () => material.mainTextureOffset = Vector2.one,
                () => material.mainTextureScale = Vector2.one,
            };
            for (int i = 0; i < calls.Length; ++i)
            {
                System.Action call = calls[i];
                System.NullReferenceException raised = Assert.Throws<System.NullReferenceException>(() => call(), "call " + i);
                Assert.AreEqual("", raised.Message, "call " + i);
            }
        }
        const string kMainShaderText =
            "Shader \"ScriptMain\" {\n" +
            " Properties { _Color (\"Main Color\", Color) = (1,1,1,1) _MainTex (\"Base\", 2D) = \"white\" {}\n" +
            "  _Glow (\"Glow\", Vector) = (0,0,0,0) _Cutoff (\"Cutoff\", Float) = 0.5 }\n" +
            " SubShader { Pass { Color [_Color] } }\n" +
            "}\n";

        [Test]
        public void NameFormsForwardToTheIdentifierForms()
        {
            Material material = new Material(TestHost.CreateShader(kMainShaderText));
            int colour = Shader.PropertyToID("_Color");
            int texture = Shader.PropertyToID("_MainTex");
            Assert.AreEqual(colour, Shader.PropertyToID("_Color"));
            Assert.AreNotEqual(colour, texture);

            material.SetColor(colour, new Color(0.1f, 0.2f, 0.3f, 0.4f));
            Assert.AreEqual(new Color(0.1f, 0.2f, 0.3f, 0.4f), material.GetColor("_Color"));
            material.SetColor("_Color", new Color(0.5f, 0.6f, 0.7f, 0.8f));
            Assert.AreEqual(new Color(0.5f, 0.6f, 0.7f, 0.8f), material.GetColor(colour));

            Texture2D image = new Texture2D(2, 2);
            material.SetTexture(texture, image);
            Assert.AreSame(image, material.GetTexture("_MainTex"));
            material.SetTexture("_MainTex", null);
            Assert.IsNull(material.GetTexture(texture));

            material.SetFloat(Shader.PropertyToID("_Cutoff"), 0.25f);
            material.SetFloat("_Cutoff", 0.75f);
            material.SetMatrix(Shader.PropertyToID("_Transform"), Matrix4x4.identity);
            material.SetMatrix("_Transform", Matrix4x4.identity);
            // Names the shader does not have read as zero.
            Assert.AreEqual(new Color(0f, 0f, 0f, 0f), material.GetColor(Shader.PropertyToID("_NotDeclared")));
            Object.DestroyImmediate(image);
            Object.DestroyImmediate(material);
        }

        [Test]
        public void AVectorIsStoredAsAColourOfItsComponents()
        {
            Material material = new Material(TestHost.CreateShader(kMainShaderText));
            material.SetVector("_Glow", new Vector4(1.5f, -2f, 0.25f, 8f));
            Assert.AreEqual(new Color(1.5f, -2f, 0.25f, 8f), material.GetColor("_Glow"));
            material.SetVector(Shader.PropertyToID("_Glow"), new Vector4(0f, 1f, 2f, 3f));
            Assert.AreEqual(new Color(0f, 1f, 2f, 3f), material.GetColor(Shader.PropertyToID("_Glow")));
            Object.DestroyImmediate(material);
        }

        [Test]
        public void TheMainColourAndTextureShortcutsUseTheBuiltInNames()
        {
            Material material = new Material(TestHost.CreateShader(kMainShaderText));
            material.color = new Color(0.2f, 0.4f, 0.6f, 1f);
            Assert.AreEqual(new Color(0.2f, 0.4f, 0.6f, 1f), material.GetColor("_Color"));
            material.SetColor("_Color", new Color(1f, 0f, 0f, 1f));
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), material.color);

            Texture2D image = new Texture2D(2, 2);
            material.mainTexture = image;
            Assert.AreSame(image, material.GetTexture("_MainTex"));
            Assert.AreSame(image, material.mainTexture);

            material.mainTextureOffset = new Vector2(0.25f, 0.5f);
            Assert.AreEqual(new Vector2(0.25f, 0.5f), material.GetTextureOffset("_MainTex"));
            material.SetTextureOffset("_MainTex", new Vector2(1f, 2f));
            Assert.AreEqual(new Vector2(1f, 2f), material.mainTextureOffset);
            // The scale leaves the offset as it was.
            material.mainTextureScale = new Vector2(3f, 4f);
            Assert.AreEqual(new Vector2(1f, 2f), material.mainTextureOffset);
            Object.DestroyImmediate(image);
            Object.DestroyImmediate(material);
        }
    }
}
