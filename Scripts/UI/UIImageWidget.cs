using System;
using NerraEngine;

// The base of the widgets that draw a picture: how the picture fills the widget (stretched, nine-sliced,
// tiled, partly filled, or per region), its mirroring, the quads of each mode and the least size of a
// bordered picture. Subclasses work out the picture's outer and inner texture rectangles and call
// FillByMode from WriteGeometry. The fills share two static scratch arrays: not re-entrant.
public class UIImageWidget : UIWidget
{
    public enum DrawMode
    {
        Stretched = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
        PerRegion = 4,
    }

    public enum FillShape
    {
        Horizontal = 0,
        Vertical = 1,
        RadialQuarter = 2,
        RadialHalf = 3,
        RadialFull = 4,
    }

    public enum Mirror
    {
        None = 0,
        MirrorX = 1,
        MirrorY = 2,
        MirrorBoth = 3,
    }

    public enum RegionMode
    {
        Hidden = 0,
        Stretched = 1,
        Tiled = 2,
    }

    [SerializeField]
    private DrawMode mDrawMode = DrawMode.Stretched;

    [SerializeField]
    private FillShape mFillShape = FillShape.RadialFull;

    [SerializeField]
    private float mFillFraction = 1;

    [SerializeField]
    private bool mFillReversed;

    [SerializeField]
    private Mirror mMirror = Mirror.None;

    [NonSerialized]
    private Rect mInnerTexRect;

    [NonSerialized]
    private Rect mOuterTexRect;

    public RegionMode centerMode = RegionMode.Stretched;
    public RegionMode leftMode = RegionMode.Stretched;
    public RegionMode rightMode = RegionMode.Stretched;
    public RegionMode bottomMode = RegionMode.Stretched;
    public RegionMode topMode = RegionMode.Stretched;

    // The corners of the nine-slice grid and of the partial fills.
    protected static readonly Vector2[] tempPositions = new Vector2[4];
    protected static readonly Vector2[] tempUVs = new Vector2[4];

    private const float QuarterTurn = 1.5707964f;
    private const float ColorSpaceGamma = 2.2000000476837158f;

    public virtual float pixelScale
    {
        get { return 1; }
    }

    public virtual bool premultipliedAlpha
    {
        get { return false; }
    }

    // A new mode can change the material path: the widget is batched again.
    public virtual DrawMode drawMode
    {
        get { return mDrawMode; }
        set
        {
            if (mDrawMode == value)
                return;
            mDrawMode = value;
            RequestRebuild();
        }
    }

    public FillShape fillShape
    {
        get { return mFillShape; }
        set
        {
            if (mFillShape == value)
                return;
            mFillShape = value;
            changed = true;
        }
    }

    public float fillFraction
    {
        get { return mFillFraction; }
        set
        {
            float clamped = Mathf.Clamp(value, 0f, 1f);
            if (mFillFraction == clamped)
                return;
            mFillFraction = clamped;
            changed = true;
        }
    }

    public bool fillReversed
    {
        get { return mFillReversed; }
        set
        {
            if (mFillReversed == value)
                return;
            mFillReversed = value;
            changed = true;
        }
    }

    public Mirror mirror
    {
        get { return mMirror; }
        set
        {
            if (mMirror == value)
                return;
            mMirror = value;
            RequestRebuild();
        }
    }

    // Written only by FillByMode.
    public Rect innerTexRect
    {
        get { return mInnerTexRect; }
    }

    public Rect outerTexRect
    {
        get { return mOuterTexRect; }
    }

    public bool hasBorder
    {
        get
        {
            Vector4 b = border;
            return b.x != 0 || b.y != 0 || b.z != 0 || b.w != 0;
        }
    }

    private bool bordered
    {
        get { return mDrawMode == DrawMode.Sliced || mDrawMode == DrawMode.PerRegion; }
    }

    // A sliced picture is never smaller than its borders, in even pixels.
    public override int minWidth
    {
        get
        {
            if (!bordered)
                return 2;
            Vector4 b = border * pixelScale;
            return EvenAtLeastTwo(b.x + b.z);
        }
    }

    public override int minHeight
    {
        get
        {
            if (!bordered)
                return 2;
            Vector4 b = border * pixelScale;
            return EvenAtLeastTwo(b.y + b.w);
        }
    }

    private static int EvenAtLeastTwo(float size)
    {
        int w = Mathf.RoundToInt(size);
        if ((w & 1) == 1)
            ++w;
        return Math.Max(2, w);
    }

    private bool flipX
    {
        get { return mMirror == Mirror.MirrorX || mMirror == Mirror.MirrorBoth; }
    }

    private bool flipY
    {
        get { return mMirror == Mirror.MirrorY || mMirror == Mirror.MirrorBoth; }
    }

    // (uLeft, vBottom, uRight, vTop) of the outer rectangle, mirrored.
    public Vector4 drawTexCoords
    {
        get
        {
            Rect o = mOuterTexRect;
            float left = o.x;
            float bottom = o.y;
            float right = o.x + o.width;
            float top = o.y + o.height;
            switch (mMirror)
            {
                case Mirror.MirrorX:
                    return new Vector4(right, bottom, left, top);
                case Mirror.MirrorY:
                    return new Vector4(left, top, right, bottom);
                case Mirror.MirrorBoth:
                    return new Vector4(right, top, left, bottom);
                default:
                    return new Vector4(left, bottom, right, top);
            }
        }
    }

    public Color32 vertexColor
    {
        get
        {
            Color c = color;
            c.a = cumulativeAlpha;
            if (premultipliedAlpha)
                c = UITools.PremultiplyColor(c);
            if (QualitySettings.activeColorSpace == ColorSpace.Linear)
            {
                c.r = Mathf.Pow(c.r, ColorSpaceGamma);
                c.g = Mathf.Pow(c.g, ColorSpaceGamma);
                c.b = Mathf.Pow(c.b, ColorSpaceGamma);
            }
            return c;
        }
    }

    public void FillByMode(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
        Rect outer, Rect inner)
    {
        mOuterTexRect = outer;
        mInnerTexRect = inner;
        switch (mDrawMode)
        {
            case DrawMode.Stretched:
                FillStretched(positions, texCoords, colors);
                break;
            case DrawMode.Sliced:
                FillSliced(positions, texCoords, colors);
                break;
            case DrawMode.Tiled:
                FillTiled(positions, texCoords, colors);
                break;
            case DrawMode.Filled:
                FillFilled(positions, texCoords, colors);
                break;
            case DrawMode.PerRegion:
                FillPerRegion(positions, texCoords, colors);
                break;
        }
    }

    public static void AddQuad(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
        float x0, float x1, float y0, float y1, float uLeft, float uRight, float vBottom, float vTop, Color32 colour)
    {
        positions.Add(new Vector3(x0, y0, 0));
        positions.Add(new Vector3(x0, y1, 0));
        positions.Add(new Vector3(x1, y1, 0));
        positions.Add(new Vector3(x1, y0, 0));
        texCoords.Add(new Vector2(uLeft, vBottom));
        texCoords.Add(new Vector2(uLeft, vTop));
        texCoords.Add(new Vector2(uRight, vTop));
        texCoords.Add(new Vector2(uRight, vBottom));
        colors.Add(colour);
        colors.Add(colour);
        colors.Add(colour);
        colors.Add(colour);
    }

    private void FillStretched(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Vector4 r = drawingRect;
        Vector4 uv = drawTexCoords;
        AddQuad(positions, texCoords, colors, r.x, r.z, r.y, r.w, uv.x, uv.z, uv.y, uv.w, vertexColor);
    }

    // The nine-slice grid of the drawing rectangle into tempPositions and tempUVs; a flipped picture draws
    // its right border on the left.
    private void BuildGrid(Vector4 r, Vector4 b)
    {
        Rect o = mOuterTexRect;
        Rect i = mInnerTexRect;
        Vector2[] p = tempPositions;
        Vector2[] t = tempUVs;
        p[0] = new Vector2(r.x, r.y);
        p[3] = new Vector2(r.z, r.w);
        if (flipX)
        {
            p[1].x = p[0].x + b.z;
            p[2].x = p[3].x - b.x;
            t[0].x = o.x + o.width;
            t[1].x = i.x + i.width;
            t[2].x = i.x;
            t[3].x = o.x;
        }
        else
        {
            p[1].x = p[0].x + b.x;
            p[2].x = p[3].x - b.z;
            t[0].x = o.x;
            t[1].x = i.x;
            t[2].x = i.x + i.width;
            t[3].x = o.x + o.width;
        }
        if (flipY)
        {
            p[1].y = p[0].y + b.w;
            p[2].y = p[3].y - b.y;
            t[0].y = o.y + o.height;
            t[1].y = i.y + i.height;
            t[2].y = i.y;
            t[3].y = o.y;
        }
        else
        {
            p[1].y = p[0].y + b.y;
            p[2].y = p[3].y - b.w;
            t[0].y = o.y;
            t[1].y = i.y;
            t[2].y = i.y + i.height;
            t[3].y = o.y + o.height;
        }
    }

    private static void AddCell(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors,
        int x, int y, Color32 c)
    {
        Vector2[] p = tempPositions;
        Vector2[] t = tempUVs;
        AddQuad(positions, texCoords, colors, p[x].x, p[x + 1].x, p[y].y, p[y + 1].y, t[x].x, t[x + 1].x, t[y].y,
            t[y + 1].y, c);
    }

    private void FillSliced(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Vector4 b = border * pixelScale;
        if (b.x == 0 && b.y == 0 && b.z == 0 && b.w == 0)
        {
            FillStretched(positions, texCoords, colors);
            return;
        }
        BuildGrid(drawingRect, b);
        Color32 c = vertexColor;
        for (int x = 0; x < 3; ++x)
        {
            for (int y = 0; y < 3; ++y)
            {
                if (x == 1 && y == 1 && centerMode == RegionMode.Hidden)
                    continue;
                AddCell(positions, texCoords, colors, x, y, c);
            }
        }
    }

    // Tiles of the given size from the area's bottom-left corner; the last row and column are cut and their
    // texture coordinates shortened.
    private static void TileArea(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors, float left, float bottom, float right, float top, Vector2 tile, float tu0,
        float tu1, float tv0, float tv1, Color32 c)
    {
        for (float y = bottom; y < top; y += tile.y)
        {
            float y2 = y + tile.y;
            float vMax = tv1;
            if (y2 > top)
            {
                vMax = Mathf.Lerp(tv0, tv1, (top - y) / tile.y);
                y2 = top;
            }
            for (float x = left; x < right; x += tile.x)
            {
                float x2 = x + tile.x;
                float uMax = tu1;
                if (x2 > right)
                {
                    uMax = Mathf.Lerp(tu0, tu1, (right - x) / tile.x);
                    x2 = right;
                }
                AddQuad(positions, texCoords, colors, x, x2, y, y2, tu0, uMax, tv0, vMax, c);
            }
        }
    }

    private Vector2 TileSize(Texture texture)
    {
        Rect i = mInnerTexRect;
        return new Vector2(i.width * texture.width, i.height * texture.height) * pixelScale;
    }

    private void FillTiled(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Texture texture = mainTexture;
        if (texture == null)
            return;
        Vector2 tile = TileSize(texture);
        // Smaller tiles would make too many quads.
        if (tile.x < 2 || tile.y < 2)
            return;
        Rect i = mInnerTexRect;
        float tu0 = flipX ? i.x + i.width : i.x;
        float tu1 = flipX ? i.x : i.x + i.width;
        float tv0 = flipY ? i.y + i.height : i.y;
        float tv1 = flipY ? i.y : i.y + i.height;
        Vector4 r = drawingRect;
        TileArea(positions, texCoords, colors, r.x, r.y, r.z, r.w, tile, tu0, tu1, tv0, tv1, vertexColor);
    }

    private void FillPerRegion(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        Texture texture = mainTexture;
        if (texture == null)
            return;
        Vector4 b = border * pixelScale;
        if (b.x == 0 && b.y == 0 && b.z == 0 && b.w == 0)
        {
            FillStretched(positions, texCoords, colors);
            return;
        }
        Vector2 tile = TileSize(texture);
        if (tile.x < 1)
            tile.x = 1;
        if (tile.y < 1)
            tile.y = 1;
        BuildGrid(drawingRect, b);
        Vector2[] p = tempPositions;
        Vector2[] t = tempUVs;
        Color32 c = vertexColor;
        for (int x = 0; x < 3; ++x)
        {
            for (int y = 0; y < 3; ++y)
            {
                if (x == 1 && y == 1)
                {
                    if (centerMode == RegionMode.Hidden)
                        continue;
                    if (centerMode == RegionMode.Tiled)
                        TileArea(positions, texCoords, colors, p[1].x, p[1].y, p[2].x, p[2].y, tile, t[1].x, t[2].x,
                            t[1].y, t[2].y, c);
                    else
                        AddCell(positions, texCoords, colors, 1, 1, c);
                }
                else if (x == 1)
                {
                    RegionMode mode = y == 0 ? bottomMode : topMode;
                    if (mode == RegionMode.Tiled)
                    {
                        for (float tx = p[1].x; tx < p[2].x; tx += tile.x)
                        {
                            float x2 = tx + tile.x;
                            float uMax = t[2].x;
                            if (x2 > p[2].x)
                            {
                                uMax = Mathf.Lerp(t[1].x, t[2].x, (p[2].x - tx) / tile.x);
                                x2 = p[2].x;
                            }
                            AddQuad(positions, texCoords, colors, tx, x2, p[y].y, p[y + 1].y, t[1].x, uMax, t[y].y,
                                t[y + 1].y, c);
                        }
                    }
                    else if (mode == RegionMode.Stretched)
                    {
                        AddCell(positions, texCoords, colors, x, y, c);
                    }
                }
                else if (y == 1)
                {
                    RegionMode mode = x == 0 ? leftMode : rightMode;
                    if (mode == RegionMode.Tiled)
                    {
                        for (float ty = p[1].y; ty < p[2].y; ty += tile.y)
                        {
                            float y2 = ty + tile.y;
                            float vMax = t[2].y;
                            if (y2 > p[2].y)
                            {
                                vMax = Mathf.Lerp(t[1].y, t[2].y, (p[2].y - ty) / tile.y);
                                y2 = p[2].y;
                            }
                            AddQuad(positions, texCoords, colors, p[x].x, p[x + 1].x, ty, y2, t[x].x, t[x + 1].x,
                                t[1].y, vMax, c);
                        }
                    }
                    else if (mode == RegionMode.Stretched)
                    {
                        AddCell(positions, texCoords, colors, x, y, c);
                    }
                }
                else
                {
                    AddCell(positions, texCoords, colors, x, y, c);
                }
            }
        }
    }

    private static void EmitScratch(BetterList<Vector3> positions, BetterList<Vector2> texCoords,
        BetterList<Color32> colors, Color32 c)
    {
        for (int k = 0; k < 4; ++k)
        {
            positions.Add(new Vector3(tempPositions[k].x, tempPositions[k].y, 0));
            texCoords.Add(tempUVs[k]);
            colors.Add(c);
        }
    }

    // Corners of the scratch quad over the fractions (x0..x1, y0..y1) of the rectangle and texture range.
    private static void ScratchRange(Vector4 r, float uLeft, float uRight, float vBottom, float vTop, float x0,
        float x1, float y0, float y1)
    {
        float left = Mathf.Lerp(r.x, r.z, x0);
        float right = Mathf.Lerp(r.x, r.z, x1);
        float bottom = Mathf.Lerp(r.y, r.w, y0);
        float top = Mathf.Lerp(r.y, r.w, y1);
        tempPositions[0] = new Vector2(left, bottom);
        tempPositions[1] = new Vector2(left, top);
        tempPositions[2] = new Vector2(right, top);
        tempPositions[3] = new Vector2(right, bottom);
        float u0 = Mathf.Lerp(uLeft, uRight, x0);
        float u1 = Mathf.Lerp(uLeft, uRight, x1);
        float v0 = Mathf.Lerp(vBottom, vTop, y0);
        float v1 = Mathf.Lerp(vBottom, vTop, y1);
        tempUVs[0] = new Vector2(u0, v0);
        tempUVs[1] = new Vector2(u0, v1);
        tempUVs[2] = new Vector2(u1, v1);
        tempUVs[3] = new Vector2(u1, v0);
    }

    private void FillFilled(BetterList<Vector3> positions, BetterList<Vector2> texCoords, BetterList<Color32> colors)
    {
        if (mFillFraction < 0.001f)
            return;
        Vector4 r = drawingRect;
        Vector4 uv = drawTexCoords;
        float uLeft = uv.x;
        float vBottom = uv.y;
        float uRight = uv.z;
        float vTop = uv.w;
        Color32 c = vertexColor;

        if (mFillShape == FillShape.Horizontal)
        {
            float f = (uRight - uLeft) * mFillFraction;
            if (mFillReversed)
            {
                r.x = r.z - (r.z - r.x) * mFillFraction;
                uLeft = uRight - f;
            }
            else
            {
                r.z = r.x + (r.z - r.x) * mFillFraction;
                uRight = uLeft + f;
            }
        }
        else if (mFillShape == FillShape.Vertical)
        {
            float f = (vTop - vBottom) * mFillFraction;
            if (mFillReversed)
            {
                r.y = r.w - (r.w - r.y) * mFillFraction;
                vBottom = vTop - f;
            }
            else
            {
                r.w = r.y + (r.w - r.y) * mFillFraction;
                vTop = vBottom + f;
            }
        }

        ScratchRange(r, uLeft, uRight, vBottom, vTop, 0, 1, 0, 1);

        if (mFillFraction < 1)
        {
            if (mFillShape == FillShape.RadialQuarter)
            {
                if (ClipRadial(tempPositions, tempUVs, mFillFraction, mFillReversed, 0))
                    EmitScratch(positions, texCoords, colors, c);
                return;
            }
            if (mFillShape == FillShape.RadialHalf)
            {
                for (int side = 0; side < 2; ++side)
                {
                    float start = side == 0 ? 0 : 0.5f;
                    ScratchRange(r, uLeft, uRight, vBottom, vTop, start, start + 0.5f, 0, 1);
                    float value = mFillReversed ? mFillFraction * 2 - (1 - side) : mFillFraction * 2 - side;
                    if (ClipRadial(tempPositions, tempUVs, Mathf.Clamp(value, 0f, 1f), !mFillReversed,
                            UIMath.WrapIndex(side + 3, 4)))
                        EmitScratch(positions, texCoords, colors, c);
                }
                return;
            }
            if (mFillShape == FillShape.RadialFull)
            {
                for (int corner = 0; corner < 4; ++corner)
                {
                    float x0 = corner < 2 ? 0 : 0.5f;
                    float y0 = corner == 0 || corner == 3 ? 0 : 0.5f;
                    ScratchRange(r, uLeft, uRight, vBottom, vTop, x0, x0 + 0.5f, y0, y0 + 0.5f);
                    int k = UIMath.WrapIndex(corner + 2, 4);
                    float value = mFillReversed ? mFillFraction * 4 - k : mFillFraction * 4 - (3 - k);
                    if (ClipRadial(tempPositions, tempUVs, Mathf.Clamp(value, 0f, 1f), mFillReversed, k))
                        EmitScratch(positions, texCoords, colors, c);
                }
                return;
            }
        }
        EmitScratch(positions, texCoords, colors, c);
    }

    // Cuts the quad to the part that covers fill of a quarter turn around the given corner, positions and
    // texture coordinates alike, so that the picture is cut and not squeezed. False when nothing is left.
    public static bool ClipRadial(Vector2[] points, Vector2[] texCoords, float fill, bool invert, int corner)
    {
        if (fill < 0.001f)
            return false;
        if ((corner & 1) == 1)
            invert = !invert;
        if (!invert && fill > 0.999f)
            return true;
        float a = Mathf.Clamp(fill, 0f, 1f);
        if (invert)
            a = 1 - a;
        a *= QuarterTurn;
        float cs = Mathf.Cos(a);
        float sn = Mathf.Sin(a);
        ClipRadial(points, cs, sn, invert, corner);
        ClipRadial(texCoords, cs, sn, invert, corner);
        return true;
    }

    public static void ClipRadial(Vector2[] p, float cs, float sn, bool invert, int corner)
    {
        int i0 = corner;
        int i1 = UIMath.WrapIndex(corner + 1, 4);
        int i2 = UIMath.WrapIndex(corner + 2, 4);
        int i3 = UIMath.WrapIndex(corner + 3, 4);
        if ((corner & 1) == 1)
        {
            if (cs < sn)
            {
                cs /= sn;
                sn = 1;
                if (invert)
                {
                    p[i1].x = Mathf.Lerp(p[i0].x, p[i2].x, cs);
                    p[i2].x = p[i1].x;
                }
            }
            else if (sn < cs)
            {
                sn /= cs;
                cs = 1;
                if (!invert)
                {
                    p[i2].y = Mathf.Lerp(p[i0].y, p[i2].y, sn);
                    p[i3].y = p[i2].y;
                }
            }
            else
            {
                cs = 1;
                sn = 1;
            }
            if (!invert)
                p[i3].x = Mathf.Lerp(p[i0].x, p[i2].x, cs);
            else
                p[i1].y = Mathf.Lerp(p[i0].y, p[i2].y, sn);
        }
        else
        {
            if (sn < cs)
            {
                sn /= cs;
                cs = 1;
                if (!invert)
                {
                    p[i1].y = Mathf.Lerp(p[i0].y, p[i2].y, sn);
                    p[i2].y = p[i1].y;
                }
            }
            else if (cs < sn)
            {
                cs /= sn;
                sn = 1;
                if (invert)
                {
                    p[i2].x = Mathf.Lerp(p[i0].x, p[i2].x, cs);
                    p[i3].x = p[i2].x;
                }
            }
            else
            {
                cs = 1;
                sn = 1;
            }
            if (invert)
                p[i3].y = Mathf.Lerp(p[i0].y, p[i2].y, sn);
            else
                p[i1].x = Mathf.Lerp(p[i0].x, p[i2].x, cs);
        }
    }
}
