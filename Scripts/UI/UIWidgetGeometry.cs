using System;
using NerraEngine;

// The quads of one widget: filled in the widget's own space, then transformed into its panel's space and
// appended to a render batch's buffers. Keeping both copies lets a panel re-batch a widget that only moved
// without filling it again. The lists keep their arrays: Clear only resets counts.
public class UIWidgetGeometry
{
    public readonly BetterList<Vector3> positions = new BetterList<Vector3>();
    public readonly BetterList<Vector2> texCoords = new BetterList<Vector2>();
    public readonly BetterList<Color32> colors = new BetterList<Color32>();
    public readonly BetterList<Vector3> panelPositions = new BetterList<Vector3>();

    // One normal and one tangent (w -1) for all vertices, in panel space.
    public Vector3 panelNormal;
    public Vector4 panelTangent;

    public bool hasGeometry
    {
        get { return positions.size > 0; }
    }

    // False after new vertices until the next TransformToPanel.
    public bool isTransformed
    {
        get { return panelPositions.size > 0 && panelPositions.size == positions.size; }
    }

    public void Clear()
    {
        positions.Clear();
        texCoords.Clear();
        colors.Clear();
        panelPositions.Clear();
    }

    // Makes room for extra more entries in one step: the array the list's adds would reach by doubling, with
    // the same contents, instead of one array per doubling on the way.
    public static void MakeRoom<T>(BetterList<T> list, int extra)
    {
        int needed = list.size + extra;
        int capacity = list.buffer == null ? 0 : list.buffer.Length;
        if (extra <= 0 || needed <= capacity)
            return;
        int grown = capacity == 0 ? 32 : Math.Max(capacity << 1, 32);
        while (grown < needed)
            grown <<= 1;
        T[] array = new T[grown];
        if (list.buffer != null)
            list.buffer.CopyTo(array, 0);
        list.buffer = array;
    }

    public void TransformToPanel(Matrix4x4 widgetToPanel)
    {
        panelPositions.Clear();
        int count = positions.size;
        if (count == 0)
            return;
        MakeRoom(panelPositions, count);
        Vector3[] local = positions.buffer;
        for (int i = 0; i < count; ++i)
            panelPositions.Add(widgetToPanel.MultiplyPointAffine(local[i]));
        panelNormal = Vector3.Normalize(widgetToPanel.MultiplyVector(new Vector3(0, 0, -1)));
        Vector3 d = Vector3.Normalize(widgetToPanel.MultiplyVector(new Vector3(1, 0, 0)));
        panelTangent = new Vector4(d.x, d.y, d.z, -1);
    }

    // The transformed vertices with their texture coordinates and colours; normals and tangents only when
    // both lists are given.
    public void AppendToBuffers(BetterList<Vector3> v, BetterList<Vector2> u, BetterList<Color32> c,
        BetterList<Vector3> n, BetterList<Vector4> t)
    {
        int count = panelPositions.size;
        // A fill that broke the one-entry-per-vertex rule is left out rather than read past its lists.
        if (count == 0 || texCoords.size < count || colors.size < count)
            return;
        Vector3[] p = panelPositions.buffer;
        Vector2[] uv = texCoords.buffer;
        Color32[] col = colors.buffer;
        MakeRoom(v, count);
        MakeRoom(u, count);
        MakeRoom(c, count);
        if (n != null)
        {
            MakeRoom(n, count);
            MakeRoom(t, count);
        }
        for (int i = 0; i < count; ++i)
        {
            v.Add(p[i]);
            u.Add(uv[i]);
            c.Add(col[i]);
            if (n != null)
            {
                n.Add(panelNormal);
                t.Add(panelTangent);
            }
        }
    }
}
