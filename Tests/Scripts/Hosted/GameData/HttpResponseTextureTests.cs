using System.IO;
using System.Runtime.CompilerServices;
using System.Text;
using NerraEngine;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // A response body as a texture, through the engine's image loader.
    [TestFixture]
    public class HttpResponseTextureTests
    {
        // A 2 x 1 image: opaque red, then blue at alpha 128.
        static byte[] TwoPixels([CallerFilePath] string here = "")
        {
            return File.ReadAllBytes(Path.Combine(Path.GetDirectoryName(here), "..", "..", "GameData", "HttpFixtures", "two-pixels.png"));
        }

        static HttpResponse Read(string contentType, byte[] body)
        {
            MemoryStream bytes = new MemoryStream();
            byte[] head = Encoding.ASCII.GetBytes("HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                body.Length + "\r\n\r\n");
            bytes.Write(head, 0, head.Length);
            bytes.Write(body, 0, body.Length);
            bytes.Position = 0;
            HttpResponse response = new HttpResponse();
            response.ReadFrom(bytes, false);
            return response;
        }

        [Test]
        public void AnImageBodyBecomesATextureOfItsSizeAndPixels()
        {
            HttpResponse response = Read("image/png", TwoPixels());
            Assert.That(response.IsImage(), Is.True);
            Texture2D texture = response.Texture();
            Assert.That(texture != null, Is.True);
            Assert.That(texture.width, Is.EqualTo(2));
            Assert.That(texture.height, Is.EqualTo(1));
            Color red = texture.GetPixel(0, 0);
            Color blue = texture.GetPixel(1, 0);
            Assert.That(new[] { red.r, red.g, red.b, red.a }, Is.EqualTo(new[] { 1f, 0f, 0f, 1f }));
            Assert.That(new[] { blue.r, blue.g, blue.b }, Is.EqualTo(new[] { 0f, 0f, 1f }));
            Assert.That(blue.a, Is.EqualTo(128 / 255f).Within(1e-6f));
            Assert.That(response.Texture(), Is.Not.SameAs(texture), "a new texture on every call");
        }

        [Test]
        public void BytesTheLoaderRefusesGiveNoTexture()
        {
            Assert.That(Read("image/png", Encoding.ASCII.GetBytes("not an image")).Texture(), Is.Null);
            byte[] cut = TwoPixels();
            System.Array.Resize(ref cut, 20);
            Assert.That(Read("image/png", cut).Texture(), Is.Null);
        }

        [Test]
        public void NoBodyGivesNoTexture()
        {
            Assert.That(Read("image/png", new byte[0]).Texture(), Is.Null);
            Assert.That(new HttpResponse().Texture(), Is.Null);
        }
    }
}
