using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // The glow effects over test shaders of plain formulas: threshold subtraction, a three-tap box blur along the
    // offsets, additive blends; on a black 64 x 64 image with one square over pixels 24 to 39.
    [TestFixture]
    public class GlowFlareEffectTests
    {
        internal const string Uniforms = "uniform sampler2D _MainTex; uniform highp vec4 _MainTex_TexelSize;\n" +
            "uniform sampler2D _SecondTex; uniform highp float _Intensity; uniform highp vec4 _Threshold;\n" +
            "uniform highp vec4 _Offsets; uniform highp vec4 _TintA; uniform highp float _Stretch;\n" +
            "uniform highp vec4 _ThresholdPair;\n" +
            "highp float Low(highp float size) { return floor(mod(1.0 / size + 0.5, 256.0)) / 255.0; }\n" +
            "highp float High(highp float size) { return floor(floor(1.0 / size + 0.5) / 256.0) / 255.0; }";
        internal const string Copy = "TEX(_MainTex, uv)";
        internal const string Box = "(TEX(_MainTex, uv - _Offsets.xy) + TEX(_MainTex, uv) + TEX(_MainTex, uv + _Offsets.xy)) / 3.0";
        internal const string Add = "Blend One One";
        internal static readonly Color Square = new Color(0.7f, 0.6f, 0.55f, 1);

        internal static Shader Bright()
        {
            const string Subtract = "max(TEX(_MainTex, uv) - _Threshold, vec4(0.0))";
            return EffectFixtures.Passes("Test/GlowBright", Uniforms, "", Subtract, Subtract);
        }

        // Pass 1 stretches three taps by _Stretch; pass 2 subtracts the pair's threshold; pass 3 adds `streakMarker`.
        internal static Shader Blur(string streakMarker)
        {
            return EffectFixtures.Passes("Test/GlowBlur", Uniforms, "", Copy,
                "(TEX(_MainTex, uv - _Offsets.xy * _Stretch) + TEX(_MainTex, uv) + TEX(_MainTex, uv + _Offsets.xy * _Stretch)) / 3.0",
                "max(TEX(_MainTex, uv) - vec4(_ThresholdPair.x), vec4(0.0))", Copy + " + " + streakMarker, Box);
        }

        // The ghost: the image mirrored through the centre, times the first tint, added onto the target.
        internal static Shader Flare()
        {
            return EffectFixtures.PassesWithStates("Test/GlowFlare", Uniforms,
                new[] { new[] { Add, "TEX(_MainTex, vec2(1.0) - uv) * _TintA" } });
        }

        internal static Shader Blend(string finalPass)
        {
            return EffectFixtures.PassesWithStates("Test/GlowBlend", Uniforms, new[] {
                new[] { "", Copy }, new[] { "", finalPass }, new[] { "", Copy },
                new[] { "", "TEX(_MainTex, uv) * TEX(_SecondTex, uv)" }, new[] { "", Copy }, new[] { "", Copy },
                new[] { "", Copy }, new[] { "Blend DstColor Zero", "TEX(_SecondTex, uv)" },
                new[] { "", "TEX(_MainTex, uv) * 0.25 + vec4(0.0, 0.0, 0.5, 0.0)" },
                new[] { Add, "TEX(_MainTex, uv) * _Intensity" }, new[] { Add, Copy } });
        }

        internal const string AdditiveFinal = "TEX(_SecondTex, uv) + TEX(_MainTex, uv) * _Intensity";

        internal static RenderTexture SquareImage(out double[][,] channels)
        {
            return SquareImage(24, 40, Square, out channels);
        }

        // Pixels lo to hi - 1 in both directions.
        internal static RenderTexture SquareImage(int lo, int hi, Color square, out double[][,] channels)
        {
            Texture2D image = new Texture2D(64, 64, TextureFormat.RGBA32, false);
            image.filterMode = FilterMode.Point;
            channels = new[] { new double[64, 64], new double[64, 64], new double[64, 64] };
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                {
                    bool inside = x >= lo && x < hi && y >= lo && y < hi;
                    Color c = inside ? square : new Color(0, 0, 0, 1);
                    image.SetPixel(x, y, c);
                    channels[0][x, y] = EffectModel.Round8(c.r);
                    channels[1][x, y] = EffectModel.Round8(c.g);
                    channels[2][x, y] = EffectModel.Round8(c.b);
                }
            image.Apply();
            RenderTexture source = new RenderTexture(64, 64, 0);
            Graphics.Blit(image, source);
            return source;
        }

        static GlowFlareEffect Effect(GameObject holder, string finalPass, string streakMarker)
        {
            Camera view = (Camera)holder.AddComponent(typeof(Camera));
            view.enabled = false;
            GlowFlareEffect effect = (GlowFlareEffect)holder.AddComponent(typeof(GlowFlareEffect));
            effect.brightShader = Bright();
            effect.blurShader = Blur(streakMarker);
            effect.flareShader = Flare();
            effect.blendShader = Blend(finalPass);
            return effect;
        }

        // The glow of one channel by the effect's steps: a quarter image, thresholded, blurred with a spread of
        // `spread` (1 + i / 4 per iteration), accumulated in Full, brought up through half size in Full.
        static double[,] ModelGlow(double[,] source, double threshold, float spread, int passes, bool full)
        {
            double[,] quarter = EffectModel.Resample(EffectModel.Resample(source, 32, 32), 16, 16);
            double[,] glow = EffectModel.Threshold(quarter, threshold);
            double[,] sum = null;
            for (int i = 0; i < passes; ++i)
            {
                double step = (1.0 + i * 0.25) * spread / 512.0;
                glow = EffectModel.Box(EffectModel.Box(glow, 0, step), step, 0);
                sum = sum == null ? glow : EffectModel.Add(sum, glow);
            }
            return full ? EffectModel.Resample(sum, 32, 32) : glow;
        }

        [Test]
        public void TheGlowOfABrightSquareMatchesItsStepsInFastAndFull()
        {
            // A dimmer square, (0.5, 0.45, 0.4), not to saturate the centre; one blur radius is one quarter texel
            // (4 pixels) at spread 32, the second iteration's 1.25.
            int[] columns = { 32, 40, 44, 48, 2 };
            List<string> wrong = new List<string>();
            foreach (GlowQuality quality in new[] { GlowQuality.Fast, GlowQuality.Full })
            {
                GameObject holder = new GameObject("Glow " + quality);
                try
                {
                    double[][,] channels;
                    RenderTexture source = SquareImage(24, 40, new Color(0.5f, 0.45f, 0.4f, 1), out channels);
                    RenderTexture destination = new RenderTexture(64, 64, 0);
                    GlowFlareEffect effect = Effect(holder, AdditiveFinal, "vec4(0.0)");
                    effect.glowQuality = quality;
                    effect.spreadWidth = 32.0f;
                    effect.glowIntensity = 0.5f;
                    effect.glowBlurPasses = 2;
                    effect.glowThreshold = 0.1f;
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.IsFalse(effect.useHdr);
                    int[][] expected = new int[columns.Length][];
                    for (int i = 0; i < columns.Length; ++i)
                        expected[i] = new int[3];
                    for (int channel = 0; channel < 3; ++channel)
                    {
                        double[,] glow = ModelGlow(channels[channel], 0.1, 32.0f, 2, quality == GlowQuality.Full);
                        double[,] result = EffectModel.Composite(channels[channel], glow, 0.5);
                        for (int i = 0; i < columns.Length; ++i)
                            expected[i][channel] = (int)System.Math.Round(result[columns[i], 32] * 255.0);
                    }
                    // The model's own check: the glow reaches one and two radii out.
                    Assert.Greater(expected[1][0], 10, "the glow beside the square");
                    Assert.Greater(expected[2][0], 5, "one radius out");
                    for (int i = 0; i < columns.Length; ++i)
                    {
                        byte[] seen = EffectFixtures.Read(destination, columns[i], 32);
                        for (int channel = 0; channel < 3; ++channel)
                            if (System.Math.Abs(seen[channel] - expected[i][channel]) > 3)
                                wrong.Add(quality + ", column " + columns[i] + ", channel " + channel + ": " +
                                          seen[channel] + ", expected " + expected[i][channel]);
                    }
                }
                finally
                {
                    NerraEngine.Object.DestroyImmediate(holder);
                }
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void MaskFlaresMultipliesInPlaceOrCopiesAsTheMaskAndTexturesSay()
        {
            GameObject holder = new GameObject("Glow mask");
            try
            {
                GlowFlareEffect effect = Effect(holder, AdditiveFinal, "vec4(0.0)");
                Assert.IsTrue(effect.ValidateResources());
                Texture2D mask = EffectFixtures.Solid(4, 4, new Color(0.5f, 0.25f, 1.0f, 1));
                Color grey = new Color(0.8f, 0.8f, 0.8f, 1), other = new Color(0.4f, 0.6f, 0.2f, 1);
                // mask, same texture; the target's colour after.
                object[][] cases = {
                    new object[] { true, true, new[] { 102, 51, 204 } },
                    new object[] { true, false, new[] { 51, 38, 51 } },
                    new object[] { false, false, new[] { 102, 153, 51 } },
                    new object[] { false, true, new[] { 204, 204, 204 } },
                };
                foreach (object[] c in cases)
                {
                    effect.flareMaskTexture = (bool)c[0] ? mask : null;
                    RenderTexture to = EffectFixtures.Filled(16, 16, grey);
                    RenderTexture from = (bool)c[1] ? to : EffectFixtures.Filled(16, 16, other);
                    effect.MaskFlares(0.975f, from, to);
                    int[] e = (int[])c[2];
                    EffectFixtures.ExpectRGB(EffectFixtures.Read(to, 8, 8), e[0], e[1], e[2],
                                             "mask " + c[0] + ", same " + c[1]);
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void QuarterAndHalfTexturesAreWholeDivisionsAndThePassesAreClamped()
        {
            // The final pass shows the size of what it reads: the glow itself in Fast, the half texture in Full.
            string sizes = "vec4(Low(_MainTex_TexelSize.x), Low(_MainTex_TexelSize.y), High(_MainTex_TexelSize.x)," +
                           " High(_MainTex_TexelSize.y))";
            object[][] cases = {
                new object[] { GlowQuality.Fast, 0, 1, new[] { 255, 191, 0, 0 } },
                new object[] { GlowQuality.Full, 15, 10, new[] { 511 % 256, 383 % 256, 1, 1 } },
            };
            GameObject holder = new GameObject("Glow sizes");
            try
            {
                GlowFlareEffect effect = Effect(holder, sizes, "vec4(0.0)");
                RenderTexture source = EffectFixtures.Filled(1023, 767, new Color(0.2f, 0.2f, 0.2f, 1));
                RenderTexture destination = new RenderTexture(1023, 767, 0);
                foreach (object[] c in cases)
                {
                    effect.glowQuality = (GlowQuality)c[0];
                    effect.glowBlurPasses = (int)c[1];
                    int taken = TestGraphics.TemporariesTaken();
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.AreEqual(taken, TestGraphics.TemporariesTaken(), "every temporary given back");
                    Assert.AreEqual((int)c[2], effect.glowBlurPasses, "passes from " + c[1]);
                    byte[] rgba = EffectFixtures.Read(destination, 500, 300);
                    int[] e = (int[])c[3];
                    for (int i = 0; i < 4; ++i)
                        Assert.AreEqual(e[i], rgba[i], 1.0, c[0] + ": component " + i);
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void AnHdrCameraWithAnHdrSourceRunsTheChainInHdrAndAnLdrSourceInLdrWithTheUsersPass()
        {
            if (!TestGraphics.DeviceIsGLES30())
                Assert.Ignore("HDR render textures are filtered on the ES 3 device only.");
            GameObject holder = new GameObject("Glow HDR");
            try
            {
                GlowFlareEffect effect = Effect(holder, "TEX(_MainTex, uv) * 0.25", "vec4(0.0)");
                holder.camera.hdr = true;
                effect.glowQuality = GlowQuality.Fast;
                effect.finalBlendPass = 8;
                Shader fill = EffectFixtures.Passes("Test/GlowFill", "", "", "vec4(3.0, 3.0, 3.0, 1.0)");
                Material filler = new Material(fill);
                foreach (RenderTextureFormat format in new[] { RenderTextureFormat.ARGBHalf, RenderTextureFormat.Default })
                {
                    RenderTexture source = new RenderTexture(64, 64, 0, format);
                    Graphics.Blit(null, source, filler, 0);
                    RenderTexture destination = new RenderTexture(64, 64, 0);
                    EffectFixtures.RenderImage(effect, source, destination);
                    byte[] rgba = EffectFixtures.Read(destination, 32, 32);
                    if (format == RenderTextureFormat.ARGBHalf)
                    {
                        // 3 - 0.5 kept above 1 through every step: the HDR pass shows 2.5 x 0.25.
                        Assert.IsTrue(effect.useHdr);
                        EffectFixtures.ExpectRGB(rgba, 159, 159, 159, "HDR");
                    }
                    else
                    {
                        // The source held 1: 0.5 x 0.25 through the user's pass 8.
                        Assert.IsFalse(effect.useHdr);
                        EffectFixtures.ExpectRGB(rgba, 32, 32, 159, "LDR");
                    }
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void FlaresRunOnlyWithAnIntensityGhostsMirrorAndStreaksStretchAlongTheAngle()
        {
            double[][,] channels;
            RenderTexture source = SquareImage(out channels);
            RenderTexture destination = new RenderTexture(64, 64, 0);
            GameObject holder = new GameObject("Glow flares");
            try
            {
                GlowFlareEffect effect = Effect(holder, AdditiveFinal, "vec4(0.0)");
                effect.glowQuality = GlowQuality.Fast;
                effect.spreadWidth = 32.0f;
                effect.glowIntensity = 1.0f;
                effect.glowBlurPasses = 1;
                effect.glowThreshold = 0.0f;
                effect.flareTintA = new Color(1, 1, 1, 1);
                // Intensity 0 (or the smallest normal float) does no flare work: the plain glow.
                EffectFixtures.RenderImage(effect, source, destination);
                byte[] plain = EffectFixtures.Read(destination, 8, 32);
                effect.flareIntensity = 1.1754944e-38f;
                EffectFixtures.RenderImage(effect, source, destination);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 8, 32), plain[0], plain[1], plain[2],
                                         "the smallest intensity");

                // Ghosts of a square moved to columns 4 to 11: its mirror lies at 52 to 59.
                effect.flareIntensity = 1.0f;
                effect.flareStyle = FlareStyle.Ghosts;
                effect.flareThreshold = 0.0f;
                RenderTexture offCentre = EffectFixtures.Filled(64, 64, new Color(0, 0, 0, 1));
                Material square = new Material(EffectFixtures.Passes("Test/GlowSquare", "", "",
                    "vec4(0.6, 0.5, 0.4, 1.0) * step(4.0 / 64.0, uv.x) * step(uv.x, 12.0 / 64.0) * step(24.0 / 64.0, uv.y) * step(uv.y, 40.0 / 64.0)"));
                Graphics.Blit(null, offCentre, square, 0);
                EffectFixtures.RenderImage(effect, offCentre, destination);
                byte[] mirrored = EffectFixtures.Read(destination, 56, 32), beside = EffectFixtures.Read(destination, 56, 8);
                effect.flareIntensity = 0.0f;
                EffectFixtures.RenderImage(effect, offCentre, destination);
                byte[] unlit = EffectFixtures.Read(destination, 56, 32);
                Assert.Greater(mirrored[0], unlit[0] + 40, "the ghost at the mirrored place");
                Assert.Less(beside[0], 10, "nothing beside it");

                // Streaks at 90 degrees lengthen the square's glow upwards, not sideways.
                effect.flareIntensity = 1.0f;
                effect.flareStyle = FlareStyle.Streaks;
                effect.flareAngle = (float)(System.Math.PI * 0.5);
                effect.streakStretch = 6.0f;
                effect.streakBlurPasses = 0;
                EffectFixtures.RenderImage(effect, source, destination);
                byte[] above = EffectFixtures.Read(destination, 32, 58), side = EffectFixtures.Read(destination, 58, 32);
                effect.flareIntensity = 0.0f;
                EffectFixtures.RenderImage(effect, source, destination);
                byte[] aboveUnlit = EffectFixtures.Read(destination, 32, 58), sideUnlit = EffectFixtures.Read(destination, 58, 32);
                Assert.Greater(above[0], aboveUnlit[0] + 5, "the streak reaches above the square");
                Assert.AreEqual(sideUnlit[0], side[0], 2.0, "and not beside it");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }
    }

    // The basic glow over the same test shaders (its blur one three-tap pass, its bright filter the subtraction).
    [TestFixture]
    public class GlowFlareBasicEffectTests
    {
        const string Counter = "TEX(_MainTex, uv) + vec4(1.0 / 64.0, 0.0, 0.0, 0.0)";

        static Shader One(string name, string state, string fragment)
        {
            return EffectFixtures.PassesWithStates(name, GlowFlareEffectTests.Uniforms, new[] { new[] { state, fragment } });
        }

        static GlowFlareBasicEffect Effect(GameObject holder, string blur, string bright, string finalPass)
        {
            Camera view = (Camera)holder.AddComponent(typeof(Camera));
            view.enabled = false;
            GlowFlareBasicEffect effect = (GlowFlareBasicEffect)holder.AddComponent(typeof(GlowFlareBasicEffect));
            effect.blendShader = GlowFlareEffectTests.Blend(finalPass);
            // The tint adds a blue marker: it runs for ghosts and Both, not for streaks alone.
            effect.flareShader = One("Test/BasicFlare", GlowFlareEffectTests.Add, "vec4(0.0, 0.0, 0.25, 0.0)");
            effect.vignetteShader = One("Test/BasicVignette", "", GlowFlareEffectTests.Copy);
            effect.blurShader = One("Test/BasicBlur", "", blur);
            effect.addShader = One("Test/BasicAdd", GlowFlareEffectTests.Add, "TEX(_MainTex, uv) * _Intensity");
            effect.streakShader = GlowFlareEffectTests.Blur("vec4(0.0)");
            effect.brightShader = One("Test/BasicBright", "", bright);
            return effect;
        }

        const string Subtract = "max(TEX(_MainTex, uv) - vec4(_Threshold.x), vec4(0.0))";

        [Test]
        public void TheBasicGlowOfABrightSquareMatchesItsSteps()
        {
            int[] columns = { 32, 40, 44, 48, 2 };
            List<string> wrong = new List<string>();
            GameObject holder = new GameObject("Basic glow");
            try
            {
                double[][,] channels;
                RenderTexture source = GlowFlareEffectTests.SquareImage(out channels);
                RenderTexture destination = new RenderTexture(64, 64, 0);
                GlowFlareBasicEffect effect = Effect(holder, GlowFlareEffectTests.Box, Subtract,
                                                     GlowFlareEffectTests.AdditiveFinal);
                effect.spreadWidth = 32.0f;
                effect.glowIntensity = 0.5f;
                EffectFixtures.RenderImage(effect, source, destination);
                for (int channel = 0; channel < 3; ++channel)
                {
                    double[,] glow = EffectModel.Threshold(
                        EffectModel.Resample(EffectModel.Resample(channels[channel], 32, 32), 16, 16), 0.5);
                    for (int i = 0; i < 2; ++i)
                    {
                        double step = (1.0 + i * 0.5) * 32.0 / 512.0;
                        glow = EffectModel.Box(EffectModel.Box(glow, 0, step), step, 0);
                    }
                    double[,] result = EffectModel.Composite(channels[channel], glow, 0.5);
                    foreach (int x in columns)
                    {
                        int expected = (int)System.Math.Round(result[x, 32] * 255.0);
                        int seen = EffectFixtures.Read(destination, x, 32)[channel];
                        if (System.Math.Abs(seen - expected) > 3)
                            wrong.Add("column " + x + ", channel " + channel + ": " + seen + ", expected " + expected);
                    }
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void BlurPassesAreRaisedToOneWithoutAnUpperBound()
        {
            // passes asked, stored, blur steps run (two an iteration, each adding 1 / 64).
            int[][] cases = { new[] { 0, 1, 2 }, new[] { -3, 1, 2 }, new[] { 20, 20, 40 }, new[] { 2, 2, 4 } };
            GameObject holder = new GameObject("Basic passes");
            try
            {
                GlowFlareBasicEffect effect = Effect(holder, Counter, "vec4(0.0)", "TEX(_MainTex, uv)");
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.5f, 0.5f, 0.5f, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                foreach (int[] c in cases)
                {
                    effect.glowBlurPasses = c[0];
                    EffectFixtures.RenderImage(effect, source, destination);
                    Assert.AreEqual(c[1], effect.glowBlurPasses, "from " + c[0]);
                    Assert.AreEqual(System.Math.Round(c[2] / 64.0 * 255.0), EffectFixtures.Read(destination, 30, 30)[0], 1.0,
                                    c[0] + " passes' steps");
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void FlaresRunOnlyWhenOnAndAnyOtherStyleIsBoth()
        {
            // flares on, style; whether the tint's blue marker shows.
            object[][] cases = {
                new object[] { false, FlareStyle.Ghosts, false },
                new object[] { false, (FlareStyle)7, false },
                new object[] { true, FlareStyle.Ghosts, true },
                new object[] { true, FlareStyle.Streaks, false },
                new object[] { true, FlareStyle.Both, true },
                new object[] { true, (FlareStyle)7, true },
            };
            GameObject holder = new GameObject("Basic flares");
            try
            {
                GlowFlareBasicEffect effect = Effect(holder, GlowFlareEffectTests.Box, Subtract, "TEX(_MainTex, uv)");
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.2f, 0.2f, 0.2f, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                foreach (object[] c in cases)
                {
                    effect.flaresOn = (bool)c[0];
                    effect.flareStyle = (FlareStyle)c[1];
                    EffectFixtures.RenderImage(effect, source, destination);
                    byte blue = EffectFixtures.Read(destination, 30, 30)[2];
                    Assert.AreEqual((bool)c[2], blue >= 60, "flares " + c[0] + ", style " + c[1] + ": blue " + blue);
                }
                // A flare threshold of 1 hands over 1 / 0 as it is.
                effect.flaresOn = true;
                effect.flareStyle = FlareStyle.Streaks;
                effect.flareThreshold = 1.0f;
                TestHost.BeginLogCapture();
                EffectFixtures.RenderImage(effect, source, destination);
                string[] logged = TestHost.EndLogCapture();
                Assert.IsEmpty(logged);
                Assert.IsTrue(float.IsPositiveInfinity(effect.streakMaterial.GetColor("_ThresholdPair").g));
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }

        static Shader Unsupported(string name)
        {
            return TestHost.CreateShader("Shader \"" + name + "\" { SubShader { Pass {\n" +
                " Program \"vp\" { SubProgram \"d3d11 \" { \"nothing\" } } } }\nFallback Off\n}\n");
        }

        [Test]
        public void SevenUnsupportedShadersAreNamedInPrepareOrder()
        {
            GameObject holder = new GameObject("Basic unsupported");
            try
            {
                Camera view = (Camera)holder.AddComponent(typeof(Camera));
                view.enabled = false;
                GlowFlareBasicEffect effect = (GlowFlareBasicEffect)holder.AddComponent(typeof(GlowFlareBasicEffect));
                effect.flareShader = Unsupported("Test/No flare");
                effect.vignetteShader = Unsupported("Test/No vignette");
                effect.blurShader = Unsupported("Test/No blur");
                effect.addShader = Unsupported("Test/No add");
                effect.blendShader = Unsupported("Test/No blend");
                effect.streakShader = Unsupported("Test/No streak");
                effect.brightShader = Unsupported("Test/No bright");
                RenderTexture source = EffectFixtures.Filled(64, 64, new Color(0.3f, 0.6f, 0.9f, 1));
                RenderTexture destination = new RenderTexture(64, 64, 0);
                TestHost.BeginLogCapture();
                EffectFixtures.RenderImage(effect, source, destination);
                string[] logged = TestHost.EndLogCapture();
                string[] order = { "blend", "flare", "vignette", "blur", "add", "streak", "bright" };
                int last = -1;
                foreach (string part in order)
                {
                    int at = System.Array.FindIndex(logged, line => line.Contains("Test/No " + part) &&
                                                                    line.Contains("is not supported"));
                    Assert.Greater(at, last, part + " after the one before: " + string.Join(" | ", logged));
                    last = at;
                }
                Assert.IsFalse(effect.enabled);
                EffectFixtures.ExpectRGB(EffectFixtures.Read(destination, 5, 5), 77, 153, 230, "the plain copy");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }
    }

    // The shipped glow shaders (formulas in Shaders/Glow*.shader) build here and glow beside a bright square.
    [TestFixture]
    public class GlowShippedShaderTests
    {
        static Shader Find(string name)
        {
            Shader shader = Shader.Find(name);
            Assert.IsNotNull(shader, name);
            Assert.IsTrue(shader.isSupported, name + " is supported");
            return shader;
        }

        // Flares (the small mirrored ghost reaches the corners) only with `flares`.
        static void ExpectGlow(RenderTexture destination, string what, bool flares)
        {
            byte[] beside = EffectFixtures.Read(destination, 42, 32), far = EffectFixtures.Read(destination, 2, 2);
            Assert.Greater((int)beside[0], 8, what + ": the glow beside the square");
            if (!flares)
                Assert.Less((int)far[0], 3, what + ": nothing far away");
        }

        // A 16 x 16 source, point-sampled, black but for its column 8 in the colour.
        static Texture2D Column(Color color)
        {
            Texture2D texture = EffectFixtures.Solid(16, 16, new Color(0, 0, 0, 1));
            for (int y = 0; y < 16; ++y)
                texture.SetPixel(8, y, color);
            texture.Apply();
            return texture;
        }

        static int Byte(float value)
        {
            return (int)System.Math.Round(Mathf.Clamp(value, 0.0f, 1.0f) * 255.0f);
        }

        // Each shipped pass the glows use, blitted over known texels and read back against its formula worked by
        // hand: the bright passes, both blurs and the two composites.
        [Test]
        public void TheShippedGlowPassesGiveTheirFormulasValues()
        {
            Color c = new Color(204 / 255.0f, 153 / 255.0f, 77 / 255.0f, 1);
            RenderTexture source = EffectFixtures.Filled(16, 16, c);
            RenderTexture target = new RenderTexture(16, 16, 0);
            List<string> wrong = new List<string>();

            // max(s - 0.5, 0), then per channel max(s - (0.7, 0.5, 0.2), 0).
            Material bright = new Material(Find("Hidden/GlowBright"));
            bright.SetVector(EffectProperties.Threshold, new Vector4(0.5f, 0.5f, 0.5f, 0.5f));
            Graphics.Blit(source, target, bright, 0);
            EffectFixtures.CheckRGB(EffectFixtures.Read(target, 8, 8), Byte(c.r - 0.5f), Byte(c.g - 0.5f), 0,
                                    "bright pass 0", wrong);
            bright.SetVector(EffectProperties.Threshold, new Vector4(0.7f, 0.5f, 0.2f, 0.0f));
            Graphics.Blit(source, target, bright, 1);
            EffectFixtures.CheckRGB(EffectFixtures.Read(target, 8, 8), Byte(c.r - 0.7f), Byte(c.g - 0.5f),
                                    Byte(c.b - 0.2f), "bright pass 1", wrong);

            // b = max(s - 0.5, 0) 2, masked halfway: b (0.5 + 0.5 Luma(b)).
            Material masked = new Material(Find("Hidden/GlowBrightMasked"));
            masked.SetVector(EffectProperties.Threshold, new Vector4(0.5f, 2.0f, 0, 0));
            masked.SetFloat(EffectProperties.BrightMask, 0.5f);
            Graphics.Blit(source, target, masked);
            float br = (c.r - 0.5f) * 2.0f, bg = (c.g - 0.5f) * 2.0f;
            float keep = 0.5f + 0.5f * Mathf.Clamp(0.3f * br + 0.59f * bg, 0.0f, 1.0f);
            EffectFixtures.CheckRGB(EffectFixtures.Read(target, 8, 8), Byte(br * keep), Byte(bg * keep), 0,
                                    "masked bright", wrong);

            // Both blurs spread a white column by (1 2 3 4 3 2 1) / 16 at one texel steps.
            Texture2D column = Column(new Color(1, 1, 1, 1));
            int[] weights = { 4, 3, 2, 1, 0 };
            Material blur = new Material(Find("Hidden/GlowBlur"));
            blur.SetVector(EffectProperties.Offsets, new Vector4(1.0f / 16.0f, 0, 0, 0));
            Material separable = new Material(Find("Hidden/GlowSeparableBlur"));
            separable.SetVector(EffectProperties.Offsets, new Vector4(1.0f / 16.0f, 0, 0, 0));
            foreach (KeyValuePair<string, Material> pass in new[] {
                         new KeyValuePair<string, Material>("blur pass 4", blur),
                         new KeyValuePair<string, Material>("separable blur", separable) })
            {
                Graphics.Blit(column, target, pass.Value, pass.Value == blur ? 4 : 0);
                for (int k = 0; k < weights.Length; ++k)
                {
                    int v = Byte(weights[k] / 16.0f);
                    EffectFixtures.CheckRGB(EffectFixtures.Read(target, 8 + k, 8), v, v, v, pass.Key + " at +" + k, wrong);
                    EffectFixtures.CheckRGB(EffectFixtures.Read(target, 8 - k, 8), v, v, v, pass.Key + " at -" + k, wrong);
                }
            }

            // The composites of a glow g over the picture c: screen 1 - (1 - c)(1 - clamp(g I)) at I 1, then
            // additive c + g I at I 0.5.
            Color g = new Color(51 / 255.0f, 102 / 255.0f, 204 / 255.0f, 1);
            RenderTexture glow = EffectFixtures.Filled(16, 16, g);
            Material blend = new Material(Find("Hidden/GlowBlend"));
            blend.SetTexture(EffectProperties.SecondTexture, source);
            blend.SetFloat(EffectProperties.Intensity, 1.0f);
            Graphics.Blit(glow, target, blend, 0);
            EffectFixtures.CheckRGB(EffectFixtures.Read(target, 8, 8), Byte(1 - (1 - c.r) * (1 - g.r)),
                                    Byte(1 - (1 - c.g) * (1 - g.g)), Byte(1 - (1 - c.b) * (1 - g.b)), "screen composite",
                                    wrong);
            blend.SetFloat(EffectProperties.Intensity, 0.5f);
            Graphics.Blit(glow, target, blend, 1);
            EffectFixtures.CheckRGB(EffectFixtures.Read(target, 8, 8), Byte(c.r + g.r * 0.5f), Byte(c.g + g.g * 0.5f),
                                    Byte(c.b + g.b * 0.5f), "additive composite", wrong);
            Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
        }

        [Test]
        public void BothEffectsGlowWithTheShippedShaders()
        {
            double[][,] channels;
            RenderTexture source = GlowFlareEffectTests.SquareImage(out channels);
            RenderTexture destination = new RenderTexture(64, 64, 0);
            GameObject holder = new GameObject("Shipped glow");
            try
            {
                Camera view = (Camera)holder.AddComponent(typeof(Camera));
                view.enabled = false;
                GlowFlareEffect glow = (GlowFlareEffect)holder.AddComponent(typeof(GlowFlareEffect));
                glow.brightShader = Find("Hidden/GlowBright");
                glow.blurShader = Find("Hidden/GlowBlur");
                glow.flareShader = Find("Hidden/GlowFlare");
                glow.blendShader = Find("Hidden/GlowBlend");
                glow.glowThreshold = 0.1f;
                EffectFixtures.RenderImage(glow, source, destination);
                ExpectGlow(destination, "glow", false);
                glow.flareIntensity = 1.0f;
                foreach (FlareStyle style in new[] { FlareStyle.Ghosts, FlareStyle.Streaks, FlareStyle.Both })
                {
                    glow.flareStyle = style;
                    EffectFixtures.RenderImage(glow, source, destination);
                    ExpectGlow(destination, "glow with " + style, true);
                }
                glow.enabled = false;

                GlowFlareBasicEffect basic = (GlowFlareBasicEffect)holder.AddComponent(typeof(GlowFlareBasicEffect));
                basic.blendShader = Find("Hidden/GlowBlend");
                basic.flareShader = Find("Hidden/GlowFlare");
                basic.vignetteShader = Find("Hidden/GlowVignette");
                basic.blurShader = Find("Hidden/GlowSeparableBlur");
                basic.addShader = Find("Hidden/GlowAdd");
                basic.streakShader = Find("Hidden/GlowBlur");
                basic.brightShader = Find("Hidden/GlowBrightMasked");
                basic.glowThreshold = 0.1f;
                basic.brightMaskAmount = 0.0f;
                EffectFixtures.RenderImage(basic, source, destination);
                ExpectGlow(destination, "basic glow", false);
                basic.flaresOn = true;
                foreach (FlareStyle style in new[] { FlareStyle.Ghosts, FlareStyle.Streaks, FlareStyle.Both })
                {
                    basic.flareStyle = style;
                    EffectFixtures.RenderImage(basic, source, destination);
                    ExpectGlow(destination, "basic glow with " + style, true);
                }
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(holder);
            }
        }
    }
}
