using System;
using System.Reflection;
using System.Runtime.Serialization;
using System.Threading;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // The web request's internal calls, reached as its managed class reaches them.
    static class Requests
    {
        const BindingFlags Private = BindingFlags.NonPublic | BindingFlags.Instance;
        static readonly MethodInfo s_Init = typeof(WWW).GetMethod("InitWWW", Private);
        static readonly MethodInfo s_Destroy = typeof(WWW).GetMethod("DestroyWWW", Private);
        static readonly MethodInfo s_GetTexture = typeof(WWW).GetMethod("GetTexture", Private);

        public static object Call(MethodInfo method, object receiver, params object[] arguments)
        {
            try
            {
                return method.Invoke(receiver, arguments);
            }
            catch (TargetInvocationException invocation)
            {
                throw invocation.InnerException;
            }
        }

        public static WWW Start(string url, byte[] postData, string[] headers)
        {
            WWW www = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            Call(s_Init, www, url, postData, headers);
            return www;
        }

        public static void Destroy(WWW www, bool cancel)
        {
            Call(s_Destroy, www, cancel);
        }

        public static Texture2D Texture(WWW www, bool markNonReadable)
        {
            return (Texture2D)Call(s_GetTexture, www, markNonReadable);
        }

        // Started, waited for and checked to have finished.
        public static WWW Fetch(string url)
        {
            WWW www = Start(url, null, new string[0]);
            Assert.IsTrue(TestWeb.RunUntilDone(www), url);
            return www;
        }
    }

    [TestFixture]
    public class WWWBindingTests
    {
        static readonly byte[] s_Text = System.Text.Encoding.ASCII.GetBytes("plain text, no image");

        static string[] HeadersReceived(string path)
        {
            string[] lines = TestWeb.RequestHeaders(path);
            Assert.Greater(lines.Length, 0, "no request for " + path);
            return lines;
        }

        [Test]
        public void HeaderPairsArriveOnePerNameBesideTheEngineVersion()
        {
            var cases = new[]
            {
                new { Path = "/headers/pairs", Headers = new[] { "A", "1", "A", "2", "B" }, Expected = "A: 2" },
                new { Path = "/headers/none", Headers = (string[])null, Expected = (string)null },
                new { Path = "/headers/one", Headers = new[] { "C" }, Expected = (string)null },
            };
            foreach (var c in cases)
            {
                WWW www = Requests.Start(TestWeb.Serve(c.Path, 200, s_Text), null, c.Headers);
                Assert.IsTrue(TestWeb.RunUntilDone(www), c.Path);
                Assert.IsNull(www.error, c.Path);
                string[] lines = HeadersReceived(c.Path);
                Assert.AreEqual("GET", lines[0], c.Path);
                CollectionAssert.Contains(lines, "X-Nerra-Version: 4.5.5z1", c.Path);
                if (c.Expected != null)
                    CollectionAssert.Contains(lines, c.Expected, c.Path);
                foreach (string line in lines)
                {
                    Assert.IsFalse(line.StartsWith("A: 1"), c.Path + ": " + line);
                    Assert.IsFalse(line.StartsWith("B:") || line.StartsWith("C:"), c.Path + ": " + line);
                }
                Requests.Destroy(www, false);
            }
        }

        [Test]
        public void PostDataArrivesByteForByte()
        {
            byte[] body = new byte[600];
            for (int i = 0; i < body.Length; ++i)
                body[i] = (byte)(i * 7);
            string url = TestWeb.Serve("/post", 200, s_Text);
            WWW www = Requests.Start(url, body, new[] { "Content-Type", "application/octet-stream" });
            Assert.IsTrue(TestWeb.RunUntilDone(www));
            Assert.AreEqual("POST", HeadersReceived("/post")[0]);
            Assert.AreEqual(body, TestWeb.RequestBody("/post"));
            Requests.Destroy(www, false);
        }

        [Test]
        public void AMissingPageGivesItsStatusAsTheError()
        {
            WWW www = Requests.Fetch(TestWeb.Serve("/gone", 404, s_Text));
            Assert.AreEqual("404: Not Found", www.error);
            Requests.Destroy(www, false);
        }

        [Test]
        public void ADestroyedRequestRaisesAndASecondDestroyDoesNothing()
        {
            WWW www = Requests.Start(TestWeb.Serve("/destroyed", 200, s_Text), null, null);
            Assert.AreEqual(1, TestWeb.ReferenceCount(www));
            // Still running: cancelled, then released.
            Requests.Destroy(www, true);
            Assert.AreEqual(0, TestWeb.ReferenceCount(www));
            Requests.Destroy(www, true);
            Requests.Destroy(www, false);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { string e = www.error; });
            Assert.AreEqual("WWW class has already been disposed.", raised.Message);
            raised = Assert.Throws<NullReferenceException>(() => Requests.Texture(www, false));
            Assert.AreEqual("WWW class has already been disposed.", raised.Message);
            TestShell.RunLoopOnce();
        }

        [Test]
        public void AReleaseOffTheMainThreadDeletesTheRequestOnTheMainRunLoop()
        {
            WWW www = Requests.Start(TestWeb.Serve("/released-elsewhere", 200, s_Text), null, null);
            TestShell.RunLoopOnce();
            int before = TestWeb.PendingMainThreadCalls();
            Thread releaser = new Thread(() => Requests.Destroy(www, false));
            releaser.Start();
            releaser.Join();
            Assert.AreEqual(0, TestWeb.ReferenceCount(www));
            // The last reference waits for the main thread's next turn.
            Assert.AreEqual(before + 1, TestWeb.PendingMainThreadCalls());
            TestShell.RunLoopOnce();
            Assert.AreEqual(0, TestWeb.PendingMainThreadCalls());
        }
    }

    [TestFixture]
    public class WWWTextureTests
    {
        // Rows top first.
        static byte[] Pattern(int width, int height)
        {
            byte[] rgba = new byte[width * height * 4];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    int at = (y * width + x) * 4;
                    rgba[at] = (byte)(x * 40);
                    rgba[at + 1] = (byte)(y * 60);
                    rgba[at + 2] = (byte)(200 - x - y);
                    rgba[at + 3] = (byte)(255 - x * 30);
                }
            return rgba;
        }

        static uint Crc32(byte[] bytes, int start, int count)
        {
            uint crc = 0xFFFFFFFFu;
            for (int i = start; i < start + count; ++i)
            {
                crc ^= bytes[i];
                for (int k = 0; k < 8; ++k)
                    crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
            return crc ^ 0xFFFFFFFFu;
        }

        static void PutBigEndian(byte[] bytes, int at, uint value, int count)
        {
            for (int i = 0; i < count; ++i)
                bytes[at + i] = (byte)(value >> (8 * (count - 1 - i)));
        }

        // A PNG whose header claims the size; its data stays that of 1 x 1.
        static byte[] PNGClaiming(uint width, uint height)
        {
            byte[] png = TestImages.EncodePNG(new byte[] { 1, 2, 3, 255 }, 1, 1);
            PutBigEndian(png, 16, width, 4);
            PutBigEndian(png, 20, height, 4);
            PutBigEndian(png, 29, Crc32(png, 12, 17), 4);
            return png;
        }

        // A JPEG whose frame header claims the size.
        static byte[] JPEGClaiming(uint width, uint height)
        {
            byte[] jpeg = TestImages.EncodeJPEG(new byte[8 * 8 * 3], 8, 8, 90);
            for (int i = 2; i + 8 < jpeg.Length; ++i)
                if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
                {
                    PutBigEndian(jpeg, i + 5, height, 2);
                    PutBigEndian(jpeg, i + 7, width, 2);
                    return jpeg;
                }
            Assert.Fail("no frame header");
            return null;
        }

        static Texture2D Served(string path, byte[] body, bool markNonReadable)
        {
            WWW www = Requests.Fetch(TestWeb.Serve(path, 200, body));
            Texture2D texture = Requests.Texture(www, markNonReadable);
            Requests.Destroy(www, false);
            Assert.IsNotNull(texture);
            Assert.AreNotEqual(0, texture.GetInstanceID());
            return texture;
        }

        // The question mark: rows bottom first, so texture row 7 is the top one ("..####..").
        static void AssertPlaceholder(Texture2D texture, string what)
        {
            Assert.AreEqual(new[] { 8, 8, 3, 1 }, TestImages.TextureState(texture), what);
            byte[] pixels = TestImages.TexturePixels(texture);
            Assert.AreEqual(192, pixels.Length, what);
            var expected = new[]
            {
                new { Row = 7, X = 0, Red = false }, new { Row = 7, X = 2, Red = true },
                new { Row = 6, X = 1, Red = true }, new { Row = 6, X = 3, Red = false },
                new { Row = 2, X = 3, Red = false }, new { Row = 0, X = 3, Red = true },
                new { Row = 0, X = 0, Red = false },
            };
            foreach (var e in expected)
            {
                int at = (e.Row * 8 + e.X) * 3;
                byte[] pixel = { pixels[at], pixels[at + 1], pixels[at + 2] };
                Assert.AreEqual(e.Red ? new byte[] { 255, 0, 0 } : new byte[] { 255, 255, 255 }, pixel,
                    what + " row " + e.Row + " x " + e.X);
            }
        }

        [Test]
        public void AServedPNGGivesItsSizeAndPixelsBottomRowFirst()
        {
            const int width = 6, height = 4;
            byte[] rgba = Pattern(width, height);
            Texture2D texture = Served("/image.png", TestImages.EncodePNG(rgba, width, height), false);
            Assert.AreEqual(new[] { width, height, 5, 1 }, TestImages.TextureState(texture));
            Assert.AreEqual(width, texture.width);
            byte[] pixels = TestImages.TexturePixels(texture);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    int source = (y * width + x) * 4, target = ((height - 1 - y) * width + x) * 4;
                    byte[] expected = { rgba[source + 3], rgba[source], rgba[source + 1], rgba[source + 2] };
                    byte[] actual = { pixels[target], pixels[target + 1], pixels[target + 2], pixels[target + 3] };
                    Assert.AreEqual(expected, actual, "x " + x + " y " + y);
                }
            NerraEngine.Object.DestroyImmediate(texture);
        }

        [Test]
        public void AServedJPEGGivesItsSizeAndColours()
        {
            // Four flat quarters, top left red, top right blue, bottom left green, bottom right white.
            const int width = 32, height = 16;
            byte[][] quarters = { new byte[] { 255, 0, 0 }, new byte[] { 0, 0, 255 }, new byte[] { 0, 255, 0 },
                new byte[] { 255, 255, 255 } };
            byte[] rgb = new byte[width * height * 3];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    Array.Copy(quarters[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)], 0, rgb,
                        (y * width + x) * 3, 3);
            byte[] jpeg = TestImages.EncodeJPEG(rgb, width, height, 100);
            Texture2D texture = Served("/image.jpg", jpeg, false);
            Assert.AreEqual(new[] { width, height, 3, 1 }, TestImages.TextureState(texture));
            byte[] pixels = TestImages.TexturePixels(texture);
            var samples = new[]
            {
                new { X = 4, FileY = 4, Quarter = 0 }, new { X = 27, FileY = 3, Quarter = 1 },
                new { X = 5, FileY = 12, Quarter = 2 }, new { X = 28, FileY = 11, Quarter = 3 },
            };
            foreach (var s in samples)
            {
                int at = ((height - 1 - s.FileY) * width + s.X) * 3;
                for (int c = 0; c < 3; ++c)
                    Assert.AreEqual(quarters[s.Quarter][c], pixels[at + c], 8.0, "quarter " + s.Quarter + " channel " + c);
            }
            NerraEngine.Object.DestroyImmediate(texture);

            // Marked non-readable: the flag reaches the load, which keeps no CPU copy after the upload.
            Texture2D onDevice = Served("/image.jpg", jpeg, true);
            Assert.AreEqual(new[] { width, height, 3, 0 }, TestImages.TextureState(onDevice));
            Assert.IsNull(TestImages.TexturePixels(onDevice));
            NerraEngine.Object.DestroyImmediate(onDevice);
        }

        [Test]
        public void TextARunningRequestAndAnOversizedHeaderGiveThePlaceholder()
        {
            Texture2D text = Served("/not-an-image", s_TextBody, false);
            AssertPlaceholder(text, "text");
            NerraEngine.Object.DestroyImmediate(text);

            WWW running = Requests.Start(TestWeb.Serve("/running.png", 200, s_TextBody), null, null);
            Texture2D early = Requests.Texture(running, false);
            AssertPlaceholder(early, "running");
            Requests.Destroy(running, true);
            NerraEngine.Object.DestroyImmediate(early);

            var oversized = new[]
            {
                new { Path = "/huge.png", Body = PNGClaiming(20000, 20000) },
                new { Path = "/wide.png", Body = PNGClaiming(10001, 1) },
                new { Path = "/huge.jpg", Body = JPEGClaiming(20000, 20000) },
            };
            foreach (var o in oversized)
            {
                long peakBefore = TestImages.PeakAllocatorBytes();
                Texture2D texture = Served(o.Path, o.Body, false);
                AssertPlaceholder(texture, o.Path);
                Assert.Less(TestImages.PeakAllocatorBytes() - peakBefore, 64L << 20, o.Path);
                NerraEngine.Object.DestroyImmediate(texture);
            }
        }

        static readonly byte[] s_TextBody = System.Text.Encoding.ASCII.GetBytes("<html>not an image</html>");
    }
}
