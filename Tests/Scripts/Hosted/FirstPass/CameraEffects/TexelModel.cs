namespace Nerra.Tests.GameScripts.FirstPass.CameraEffects
{
    // One channel of an image in bytes as the device keeps it, and the copies the blur effects make of it,
    // worked here: bilinear reads clamped at the edges, each result stored in bytes.
    sealed class TexelModel
    {
        public readonly int Width, Height;
        readonly double[,] texels;

        public TexelModel(int width, int height)
        {
            Width = width;
            Height = height;
            texels = new double[width, height];
        }

        public double this[int x, int y]
        {
            get { return texels[x, y]; }
            set { texels[x, y] = System.Math.Round(System.Math.Min(1.0, System.Math.Max(0.0, value)) * 255.0) / 255.0; }
        }

        // A block of one value (lower left corner and size in texels) on zero.
        public static TexelModel Block(int width, int height, int x0, int y0, int w, int h, double value)
        {
            TexelModel image = new TexelModel(width, height);
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x)
                    image[x, y] = value;
            return image;
        }

        // Bilinear at (x, y) in texels, texel centres at half-integers.
        public double Sample(double x, double y)
        {
            double fx = x - 0.5, fy = y - 0.5;
            int x0 = (int)System.Math.Floor(fx), y0 = (int)System.Math.Floor(fy);
            double ax = fx - x0, ay = fy - y0;
            return (1 - ax) * (1 - ay) * At(x0, y0) + ax * (1 - ay) * At(x0 + 1, y0) +
                   (1 - ax) * ay * At(x0, y0 + 1) + ax * ay * At(x0 + 1, y0 + 1);
        }

        double At(int x, int y)
        {
            return texels[System.Math.Min(Width - 1, System.Math.Max(0, x)), System.Math.Min(Height - 1, System.Math.Max(0, y))];
        }

        // A copy to a target of the given size through a fragment of the source position (in source texels).
        public TexelModel Copy(int width, int height, System.Func<double, double, double> fragment)
        {
            TexelModel target = new TexelModel(width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    target[x, y] = fragment((x + 0.5) * Width / width, (y + 0.5) * Height / height);
            return target;
        }

        public TexelModel Scaled(int width, int height)
        {
            return Copy(width, height, Sample);
        }

        // The four-tap copy at (+-o, +-o) source texels, the taps' sum times the weight.
        public TexelModel FourTap(int width, int height, double offset, double weight)
        {
            return Copy(width, height, (x, y) => weight * (Sample(x - offset, y - offset) + Sample(x - offset, y + offset) +
                                                          Sample(x + offset, y + offset) + Sample(x + offset, y - offset)));
        }
    }
}
