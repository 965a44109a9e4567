using System;
using System.Globalization;
using System.IO;
using System.IO.Compression;
using System.Text;

namespace Nerra.Tools.GameServer
{
    // Pictures the stand-in answers: a PNG of one colour (8-bit RGB, no interlace).
    public static class StandInPicture
    {
        // "WIDTHxHEIGHT/RRGGBB"; null when the text is not that or a side is outside 1 to 1024.
        public static byte[] Parse(string text)
        {
            string[] parts = text.Split('/');
            if (parts.Length != 2)
                return null;
            string[] size = parts[0].Split('x');
            int width, height, rgb;
            if (size.Length != 2 || !int.TryParse(size[0], NumberStyles.None, CultureInfo.InvariantCulture, out width) ||
                !int.TryParse(size[1], NumberStyles.None, CultureInfo.InvariantCulture, out height) ||
                width < 1 || height < 1 || width > 1024 || height > 1024)
                return null;
            if (parts[1].Length != 6 ||
                !int.TryParse(parts[1], NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out rgb))
                return null;
            return Solid(width, height, (byte)(rgb >> 16), (byte)(rgb >> 8), (byte)rgb);
        }

        public static byte[] Solid(int width, int height, byte red, byte green, byte blue)
        {
            // Each row: filter 0, then the pixels.
            byte[] raw = new byte[height * (1 + width * 3)];
            for (int y = 0; y < height; ++y)
            {
                int row = y * (1 + width * 3);
                for (int x = 0; x < width; ++x)
                {
                    raw[row + 1 + x * 3] = red;
                    raw[row + 2 + x * 3] = green;
                    raw[row + 3 + x * 3] = blue;
                }
            }
            MemoryStream png = new MemoryStream();
            png.Write(new byte[] { 137, 80, 78, 71, 13, 10, 26, 10 }, 0, 8);
            MemoryStream header = new MemoryStream();
            WriteBigEndian(header, (uint)width);
            WriteBigEndian(header, (uint)height);
            header.Write(new byte[] { 8, 2, 0, 0, 0 }, 0, 5);
            WriteChunk(png, "IHDR", header.ToArray());
            WriteChunk(png, "IDAT", Zlib(raw));
            WriteChunk(png, "IEND", new byte[0]);
            return png.ToArray();
        }

        static byte[] Zlib(byte[] data)
        {
            MemoryStream packed = new MemoryStream();
            packed.WriteByte(0x78);
            packed.WriteByte(0x01);
            using (DeflateStream deflate = new DeflateStream(packed, CompressionMode.Compress, true))
                deflate.Write(data, 0, data.Length);
            uint a = 1, b = 0;
            foreach (byte value in data)
            {
                a = (a + value) % 65521;
                b = (b + a) % 65521;
            }
            WriteBigEndian(packed, (b << 16) | a);
            return packed.ToArray();
        }

        static void WriteChunk(Stream png, string type, byte[] data)
        {
            WriteBigEndian(png, (uint)data.Length);
            byte[] typeBytes = Encoding.ASCII.GetBytes(type);
            png.Write(typeBytes, 0, 4);
            png.Write(data, 0, data.Length);
            uint crc = 0xffffffffu;
            foreach (byte value in typeBytes)
                crc = Crc(crc, value);
            foreach (byte value in data)
                crc = Crc(crc, value);
            WriteBigEndian(png, crc ^ 0xffffffffu);
        }

        static uint Crc(uint crc, byte value)
        {
            crc ^= value;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) != 0 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
            return crc;
        }

        static void WriteBigEndian(Stream stream, uint value)
        {
            stream.WriteByte((byte)(value >> 24));
            stream.WriteByte((byte)(value >> 16));
            stream.WriteByte((byte)(value >> 8));
            stream.WriteByte((byte)value);
        }
    }
}
