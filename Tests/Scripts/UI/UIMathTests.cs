using System;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.UI
{
    [TestFixture]
    public class UIMathScalarTests
    {
        [Test]
        public void IndicesWrapAndClamp()
        {
            int[][] wraps = { new[] { -1, 4, 3 }, new[] { 8, 4, 0 }, new[] { 5, 0, 0 }, new[] { -9, 4, 3 },
                new[] { 3, 4, 3 }, new[] { 2, -3, 0 } };
            foreach (int[] c in wraps)
                Assert.AreEqual(c[2], UIMath.WrapIndex(c[0], c[1]), c[0] + " in " + c[1]);
            int[][] clamps = { new[] { 7, 4, 3 }, new[] { -1, 4, 0 }, new[] { 2, 4, 2 }, new[] { 4, 4, 3 } };
            foreach (int[] c in clamps)
                Assert.AreEqual(c[2], UIMath.ClampToIndexRange(c[0], c[1]), c[0] + " in " + c[1]);
        }

        [Test]
        public void AnglesStayWithinHalfATurn()
        {
            float[][] cases = { new[] { 540f, 180f }, new[] { -540f, -180f }, new[] { 180f, 180f },
                new[] { -180f, -180f }, new[] { 190f, -170f }, new[] { -725f, -5f } };
            foreach (float[] c in cases)
                Assert.AreEqual(c[1], UIMath.NormalizeAngle180(c[0]), c[0].ToString());
            // The short way round through 180, limited steps, and a step of 0 that is kept.
            Assert.AreEqual(175, UIMath.StepAngleTowards(170, -170, 5));
            Assert.AreEqual(7, UIMath.StepAngleTowards(10, 0, 3));
            Assert.AreEqual(4, UIMath.StepAngleTowards(0, 4, 5));
            Assert.AreEqual(-3, UIMath.StepAngleTowards(0, 0, -3), "Sign of 0 is +1");
            Assert.AreEqual(0.75f, UIMath.FractionalPart(-1.25f));
            Assert.AreEqual(15, UIMath.LerpUnclamped(0, 10, 1.5f));
        }

        [Test]
        public void HexadecimalAndBinaryText()
        {
            Assert.AreEqual(15, UIMath.HexDigitValue('g'));
            Assert.AreEqual(10, UIMath.HexDigitValue('a'));
            Assert.AreEqual(15, UIMath.HexDigitValue('F'));
            Assert.AreEqual(7, UIMath.HexDigitValue('7'));
            Assert.AreEqual('A', UIMath.HexDigitChar(10));
            Assert.AreEqual('F', UIMath.HexDigitChar(16));
            Assert.AreEqual('3', UIMath.HexDigitChar(3));
            Assert.AreEqual("0000AB", UIMath.FormatHex24(0xAB));
            Assert.AreEqual("AB", UIMath.FormatHex8(0x1AB));
            Assert.AreEqual("0B", UIMath.FormatHex8(0x0B));
            Assert.AreEqual("000000AB", UIMath.FormatHex32(0xAB));
            Assert.AreEqual("FFFFFFFF", UIMath.FormatHex32(-1));
            Assert.AreEqual("123456", UIMath.FormatHex24(0x7F123456));
            Assert.AreEqual("00000000 00000000 00000000 00000101", UIMath.FormatBinary(5, 32));
            Assert.AreEqual(" 00000101", UIMath.FormatBinary(5, 8));
            Assert.AreEqual("101", UIMath.FormatBinary(5, 3));
            Assert.AreEqual("10000000 00000000 00000000 00000000", UIMath.FormatBinary(int.MinValue, 32));
        }

        [Test]
        public void ColoursPackByRoundingHalvesToEven()
        {
            int packed = UIMath.PackColor(new Color(0.5f, 0.5f, 0.5f, 0.5f));
            Assert.AreEqual(unchecked((int)0x80808080), packed);
            Color back = UIMath.UnpackColor(packed);
            float k = 0.003921568859368563f;
            Assert.AreEqual(new Color(128 * k, 128 * k, 128 * k, 128 * k), back);
            Assert.AreEqual(0x01FF0000 | 0x0033, UIMath.PackColor(new Color(1 / 255.0f, 1, 0, 0.2f)));
            Assert.AreEqual(new Color(k * 255, 0, k * 1, k * 16), UIMath.UnpackColorUnsigned(0xFF000110u));
            Assert.AreEqual(UIMath.UnpackColor(unchecked((int)0xFF000110)), UIMath.UnpackColorUnsigned(0xFF000110u));
        }

        [Test]
        public void PixelAndTextureRectangles()
        {
            Rect uv = UIMath.PixelRectToUV(new Rect(16, 8, 32, 16), 64, 32);
            Assert.AreEqual(new Rect(0.25f, 0.25f, 0.5f, 0.5f), uv);
            Rect pixels = new Rect(3, 4, 5, 6);
            Assert.AreEqual(pixels, UIMath.PixelRectToUV(pixels, 0, 32));
            Assert.AreEqual(new Rect(16, 8, 32, 16), UIMath.UVRectToPixels(uv, 64, 32, false));
            Assert.AreEqual(new Rect(2, 2, 3, 4), UIMath.RoundRectEdges(new Rect(1.6f, 2.5f, 3.1f, 3.4f)));
            Rect snapped = UIMath.SnapUVRectToPixels(new Rect(0.26f, 0.24f, 0.5f, 0.5f), 64, 32);
            Assert.AreEqual(new Rect(17 / 64.0f, 1 - 24 / 32.0f, 32 / 64.0f, 16 / 32.0f), snapped);
        }

        [Test]
        public void ARectangleLargerThanTheAreaFitsTheWidenedArea()
        {
            // 14 wide in 10: the area grows by 4 on both sides first, so the offset is 2, not 6.
            Vector2 offset = UIMath.OffsetToFitRect(new Vector2(-6, 12), new Vector2(8, 14), new Vector2(0, 0),
                new Vector2(10, 10));
            Assert.AreEqual(new Vector2(2, -4), offset);
            Assert.AreEqual(Vector2.zero, UIMath.OffsetToFitRect(new Vector2(1, 1), new Vector2(3, 3),
                new Vector2(0, 0), new Vector2(10, 10)));
        }

        [Test]
        public void SpringsStepOncePerMillisecondUpToASecond()
        {
            float sixtieth = UIMath.SpringFactor(8, 1 / 60.0f);
            Assert.AreEqual(UIMath.SpringFactor(8, 0.017f), sixtieth);
            Assert.AreNotEqual(UIMath.SpringFactor(8, 0.016f), sixtieth);
            Assert.AreEqual(1 - Math.Pow(0.992, 17), sixtieth, 1e-5);
            Assert.AreEqual(UIMath.SpringFactor(8, 1), UIMath.SpringFactor(8, 5));
            Assert.AreEqual(1 - Math.Pow(0.992, 1000), UIMath.SpringFactor(8, 5), 1e-4);
            Assert.AreEqual(0, UIMath.SpringFactor(8, 0));

            Assert.AreEqual(10 * sixtieth, UIMath.SpringStep(0, 10, 8, 1 / 60.0f), 1e-4f);
            Assert.AreEqual(new Vector3(10 * sixtieth, 0, 0), UIMath.SpringStep(Vector3.zero, new Vector3(10, 0, 0), 8,
                1 / 60.0f));
            Assert.AreEqual(UIMath.SpringStep(Vector2.zero, new Vector2(0, 4), 8, 9).y, UIMath.SpringStep(0, 4, 8, 1),
                1e-4f);

            Vector3 velocity = new Vector3(100, -50, 0);
            Vector3 moved = UIMath.DampVelocity(ref velocity, 8, 1 / 60.0f);
            double total = Math.Pow(0.992, 17);
            Assert.AreEqual(100 * total, velocity.x, 1e-3);
            Assert.AreEqual(100 * (total - 1) / Math.Log(0.992) * 0.06, moved.x, 1e-2);
            Assert.AreEqual(-50 * (total - 1) / Math.Log(0.992) * 0.06, moved.y, 1e-2);
            Vector2 flat = new Vector2(100, 0);
            UIMath.DampVelocity(ref flat, 8, 3);
            Assert.AreEqual(100 * Math.Pow(0.992, 1000), flat.x, 1e-3);
        }

        [Test]
        public void HitDistancesToSegmentsAndQuads()
        {
            Vector2[] square = { new Vector2(0, 0), new Vector2(0, 10), new Vector2(10, 10), new Vector2(10, 0) };
            Assert.AreEqual(0, UIMath.DistanceToQuad(square, new Vector2(5, 5)));
            Assert.AreEqual(5, UIMath.DistanceToQuad(square, new Vector2(15, 5)), 1e-5f);
            Assert.AreEqual(5, UIMath.DistanceToQuad(square, new Vector2(13, 14)), 1e-5f);
            Assert.AreEqual(5, UIMath.DistanceToSegment(new Vector2(3, 4), new Vector2(0, 0), new Vector2(0, 0)), 1e-5f);
            Assert.AreEqual(2, UIMath.DistanceToSegment(new Vector2(5, 2), new Vector2(0, 0), new Vector2(10, 0)), 1e-5f);
            Assert.AreEqual(5, UIMath.DistanceToSegment(new Vector2(-3, 4), new Vector2(0, 0), new Vector2(10, 0)), 1e-5f);
        }

        [Test]
        public void PivotsAndOffsetsConvertBothWays()
        {
            Assert.AreEqual(UIPivot.Center, UIMath.OffsetToPivot(new Vector2(0.25f, 0.5f)));
            Assert.AreEqual(UIPivot.Left, UIMath.OffsetToPivot(new Vector2(0, 0.3f)));
            for (int i = 0; i < 9; ++i)
            {
                UIPivot pivot = (UIPivot)i;
                Assert.AreEqual(pivot, UIMath.OffsetToPivot(UIMath.PivotToOffset(pivot)), pivot.ToString());
            }
            Assert.AreEqual(new Vector2(1, 0), UIMath.PivotToOffset(UIPivot.BottomRight));
            Assert.AreEqual(new Vector2(0.5f, 1), UIMath.PivotToOffset(UIPivot.Top));
        }
    }
}
