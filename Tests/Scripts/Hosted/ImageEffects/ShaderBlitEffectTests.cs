using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The blit effect on a camera that draws one quad of (0.2, 0.4, 0.8) over black, in a real frame.
    [TestFixture]
    public class ShaderBlitEffectTests
    {
        static readonly Color Known = new Color(0.2f, 0.4f, 0.8f, 1.0f);

        EffectCamera scene;

        [SetUp]
        public void AScene()
        {
            scene = new EffectCamera();
            scene.Quad(0, 0, Known, 4.0f);
        }

        [TearDown]
        public void Drop()
        {
            scene.Dispose();
        }

        static Shader Inverting()
        {
            return EffectFixtures.Passes("Test/Invert", "uniform sampler2D _MainTex;", "",
                                         "vec4(vec3(1.0) - TEX(_MainTex, uv).rgb, 1.0)");
        }

        // Made inactive so that the wake-up sees the shader.
        ShaderBlitEffect Effect(Shader shader)
        {
            GameObject holder = scene.Camera.gameObject;
            holder.SetActive(false);
            ShaderBlitEffect effect = holder.AddComponent<ShaderBlitEffect>();
            effect.Shader = shader;
            holder.SetActive(true);
            return effect;
        }

        [Test]
        public void TheMaterialIsMadeFromTheShaderAtWakeUp()
        {
            Shader shader = Inverting();
            ShaderBlitEffect effect = Effect(shader);
            Assert.IsNotNull(effect.Material);
            Assert.AreSame(shader, effect.Material.shader);
        }

        [Test]
        public void AnInvertingShaderTurnsTheColourIntoItsInverse()
        {
            Effect(Inverting());
            byte[][] seen = scene.FrameAndRead(32, 32);
            EffectFixtures.ExpectRGB(seen[0], 204, 153, 51, "1 - (0.2, 0.4, 0.8)");
        }

        [Test]
        public void AnUnsupportedShaderSwitchesTheEffectOffAndLeavesTheImage()
        {
            ShaderBlitEffect effect = Effect(EffectFixtures.Unsupported());
            byte[][] seen = scene.FrameAndRead(32, 32);
            Assert.IsFalse(effect.enabled, "the base's unsupported path");
            EffectFixtures.ExpectRGB(seen[0], 51, 102, 204, "unchanged");
        }
    }
}
