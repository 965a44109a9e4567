using NerraEngine;

namespace Nerra.Tests.GameScripts.ImageEffects
{
    // One channel of an image as the device samples it: bilinear, edges repeated, each pass stored in eight bits.
    static class EffectModel
    {
        public static double Round8(double v)
        {
            return System.Math.Round(System.Math.Min(1.0, System.Math.Max(0.0, v)) * 255.0) / 255.0;
        }

        public static double Sample(double[,] image, double u, double v)
        {
            int w = image.GetLength(0), h = image.GetLength(1);
            double px = u * w - 0.5, py = v * h - 0.5;
            int x0 = (int)System.Math.Floor(px), y0 = (int)System.Math.Floor(py);
            double fx = px - x0, fy = py - y0;
            System.Func<int, int, double> at = (x, y) =>
                image[System.Math.Min(w - 1, System.Math.Max(0, x)), System.Math.Min(h - 1, System.Math.Max(0, y))];
            return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                   (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
        }

        // A pass over an image of the given size; f gets the pixel's uv.
        public static double[,] Pass(int w, int h, System.Func<double, double, double> f)
        {
            double[,] result = new double[w, h];
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    result[x, y] = Round8(f((x + 0.5) / w, (y + 0.5) / h));
            return result;
        }

        public static double[,] Resample(double[,] image, int w, int h)
        {
            return Pass(w, h, (u, v) => Sample(image, u, v));
        }

        // The test shaders' three-tap box along (du, dv) in uv.
        public static double[,] Box(double[,] image, double du, double dv)
        {
            return Pass(image.GetLength(0), image.GetLength(1), (u, v) =>
                (Sample(image, u - du, v - dv) + Sample(image, u, v) + Sample(image, u + du, v + dv)) / 3.0);
        }

        public static double[,] Threshold(double[,] image, double t)
        {
            return Pass(image.GetLength(0), image.GetLength(1), (u, v) => Sample(image, u, v) - t);
        }

        public static double[,] Add(double[,] a, double[,] b)
        {
            return Pass(a.GetLength(0), a.GetLength(1), (u, v) => Sample(a, u, v) + Sample(b, u, v));
        }

        // One channel of the depth-of-field scenes: a quad of `a` over pixels 4 to 27 and one of `b` over 36 to 59,
        // rows 20 to 43, black elsewhere.
        public static double[,] TwoQuads(double a, double b)
        {
            double[,] image = new double[64, 64];
            for (int x = 0; x < 64; ++x)
                for (int y = 20; y < 44; ++y)
                    image[x, y] = x >= 4 && x < 28 ? Round8(a) : x >= 36 && x < 60 ? Round8(b) : 0.0;
            return image;
        }

        // Row 32 of the target's channel at each column against the expected value there.
        public static void CompareRow(RenderTexture target, int channel, int[] columns, System.Func<int, double> expected,
                                      System.Collections.Generic.List<string> wrong)
        {
            foreach (int x in columns)
            {
                int value = (int)System.Math.Round(Round8(expected(x)) * 255.0);
                int seen = EffectFixtures.Read(target, x, 32)[channel];
                if (System.Math.Abs(seen - value) > 3)
                    wrong.Add("column " + x + ", channel " + channel + ": " + seen + ", expected " + value);
            }
        }

        // The final composite: the source plus the glow brought up to its size times the intensity.
        public static double[,] Composite(double[,] source, double[,] glow, double intensity)
        {
            return Pass(source.GetLength(0), source.GetLength(1),
                        (u, v) => Sample(source, u, v) + Sample(glow, u, v) * intensity);
        }
    }
}
