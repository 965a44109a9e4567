using NerraEngine;

// Where characters lie, for text input: caret stops between characters, character boxes, caret and
// selection quads, laid out as BuildGeometry lays out glyphs; and the lookups from a point to an index.
public static partial class UITextLayout
{
    // The layout width of the unit at i (a symbol or a glyph); 0 for a glyph without advance.
    private static float UnitWidth(string text, int i, int prev, out BitmapFontSymbol symbol)
    {
        symbol = symbolsActive ? MatchSymbolAt(text, i, text.Length) : null;
        if (symbol != null)
            return symbol.penAdvance * sizeScale;
        return GlyphAdvance(text[i], prev);
    }

    // For each character, a stop where it starts and one where it ends, at the vertical middle of its line,
    // each with the index of the character that starts there.
    public static void BuildCaretStops(string text, BetterList<Vector3> verts, BetterList<int> indices)
    {
        if (string.IsNullOrEmpty(text))
            text = EmptyTextStandIn;
        RequestGlyphs(text);
        float half = textSize * sizeScale * 0.5f;
        int firstOfLine = verts.size;
        float x = 0;
        float y = 0;
        int prev = 0;
        bool aligned = lineAlignment != UITextAlignment.Left;
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            char ch = text[i];
            verts.Add(new Vector3(x, -y - half));
            indices.Add(i);
            if (ch == '\n')
            {
                if (aligned)
                {
                    AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
                    firstOfLine = verts.size;
                }
                x = 0;
                y += lineAdvance;
                prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                prev = 0;
                continue;
            }
            if (markupEnabled && ReadMarkupTag(text, ref i))
            {
                --i;
                continue;
            }
            BitmapFontSymbol symbol;
            float w = UnitWidth(text, i, prev, out symbol);
            if (w == 0)
                continue;
            w += scaledLetterSpacing;
            if (Mathf.RoundToInt(x + w) > fitWidth)
            {
                if (x == 0)
                    return;
                if (aligned && firstOfLine < verts.size)
                {
                    AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
                    firstOfLine = verts.size;
                }
                x = w;
                y += lineAdvance;
            }
            else
            {
                x += w;
            }
            verts.Add(new Vector3(x, -y - half));
            indices.Add(i + 1);
            if (symbol != null)
            {
                i += symbol.length - 1;
                prev = 0;
            }
            else
            {
                prev = ch;
            }
        }
        if (aligned && firstOfLine < verts.size)
            AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
    }

    // For each printed character its index and two corners of its box: bottom-left, then top-right.
    public static void BuildCharacterBoxes(string text, BetterList<Vector3> verts, BetterList<int> indices)
    {
        if (string.IsNullOrEmpty(text))
            text = EmptyTextStandIn;
        RequestGlyphs(text);
        float full = textSize * sizeScale;
        int firstOfLine = verts.size;
        float x = 0;
        float y = 0;
        int prev = 0;
        bool aligned = lineAlignment != UITextAlignment.Left;
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            char ch = text[i];
            if (ch == '\n')
            {
                if (aligned)
                {
                    AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
                    firstOfLine = verts.size;
                }
                x = 0;
                y += lineAdvance;
                prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                prev = 0;
                continue;
            }
            if (markupEnabled && ReadMarkupTag(text, ref i))
            {
                --i;
                continue;
            }
            BitmapFontSymbol symbol;
            float w = UnitWidth(text, i, prev, out symbol);
            if (w == 0)
                continue;
            w += scaledLetterSpacing;
            if (Mathf.RoundToInt(x + w) > fitWidth)
            {
                if (x == 0)
                    return;
                if (aligned && firstOfLine < verts.size)
                {
                    AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
                    firstOfLine = verts.size;
                }
                x = 0;
                y += lineAdvance;
                prev = 0;
                --i;
                continue;
            }
            indices.Add(i);
            verts.Add(new Vector3(x, -y - full));
            verts.Add(new Vector3(x + w, -y));
            x += w;
            if (symbol != null)
            {
                i += symbol.length - 1;
                prev = 0;
            }
            else
            {
                prev = ch;
            }
        }
        if (aligned && firstOfLine < verts.size)
            AlignLine(verts, firstOfLine, x - scaledLetterSpacing);
    }

    // The selection state of BuildCaretAndSelection: one quad per selected line segment.
    private struct SelectionState
    {
        public bool open;
        public Vector3 topRight;
        public Vector3 bottomRight;
    }

    private static void CloseSelection(BetterList<Vector3> selection, ref SelectionState state)
    {
        selection.Add(state.topRight);
        selection.Add(state.bottomRight);
        state.open = false;
    }

    private static void AddMarker(BetterList<Vector3> verts, float x0, float x1, float y, float full)
    {
        verts.Add(new Vector3(x0, -y - full));
        verts.Add(new Vector3(x0, -y));
        verts.Add(new Vector3(x1, -y));
        verts.Add(new Vector3(x1, -y - full));
    }

    // A caret quad at index end and selection quads over the characters between start and end, in either
    // order; either list may be none. A selected line feed shows as a narrow quad at the end of its line.
    public static void BuildCaretAndSelection(string text, int start, int end, BetterList<Vector3> caretVerts,
        BetterList<Vector3> selectionVerts)
    {
        if (string.IsNullOrEmpty(text))
            text = EmptyTextStandIn;
        RequestGlyphs(text);
        int caretIndex = end;
        if (start > end)
        {
            int swap = start;
            start = end;
            end = swap;
        }
        float full = textSize * sizeScale;
        bool aligned = lineAlignment != UITextAlignment.Left;
        int firstCaret = caretVerts != null ? caretVerts.size : 0;
        int firstSelection = selectionVerts != null ? selectionVerts.size : 0;
        bool caretPlaced = false;
        bool caretInUse = caretVerts != null;
        SelectionState selection = new SelectionState();
        float x = 0;
        float y = 0;
        int prev = 0;
        int length = text.Length;
        for (int i = 0; i < length; ++i)
        {
            if (caretVerts != null && !caretPlaced && caretIndex <= i)
            {
                caretPlaced = true;
                AddMarker(caretVerts, x - 1, x + 1, y, full);
            }
            char ch = text[i];
            if (ch == '\n')
            {
                EndSelectionLine(i, x, start, end, caretVerts, selectionVerts, caretPlaced, ref caretInUse, firstCaret,
                    ref firstSelection, ref selection, y, full, aligned);
                x = 0;
                y += lineAdvance;
                prev = 0;
                continue;
            }
            if (ch < ' ')
            {
                prev = 0;
                continue;
            }
            if (markupEnabled && ReadMarkupTag(text, ref i))
            {
                --i;
                continue;
            }
            BitmapFontSymbol symbol;
            float w = UnitWidth(text, i, prev, out symbol);
            if (w == 0)
                continue;
            float v0x = x;
            float v1x = x + w;
            float v0y = -y - full;
            float v1y = -y;
            if (Mathf.RoundToInt(v1x + scaledLetterSpacing) > fitWidth)
            {
                if (x == 0)
                    return;
                EndSelectionLine(i, x, start, end, caretVerts, selectionVerts, caretPlaced, ref caretInUse, firstCaret,
                    ref firstSelection, ref selection, y, full, aligned);
                v0x -= x;
                v1x -= x;
                v0y -= lineAdvance;
                v1y -= lineAdvance;
                x = 0;
                y += lineAdvance;
            }
            x += w + scaledLetterSpacing;
            if (selectionVerts != null)
            {
                if (start <= i && i < end)
                {
                    if (!selection.open)
                    {
                        selection.open = true;
                        selectionVerts.Add(new Vector3(v0x, v0y));
                        selectionVerts.Add(new Vector3(v0x, v1y));
                    }
                }
                else if (selection.open)
                {
                    CloseSelection(selectionVerts, ref selection);
                }
                selection.topRight = new Vector3(v1x, v1y);
                selection.bottomRight = new Vector3(v1x, v0y);
            }
            if (symbol != null)
            {
                i += symbol.length - 1;
                prev = 0;
            }
            else
            {
                prev = text[i];
            }
        }

        if (caretInUse)
        {
            if (!caretPlaced)
                AddMarker(caretVerts, x - 1, x + 1, y, full);
            if (aligned)
                AlignLine(caretVerts, firstCaret, x - scaledLetterSpacing);
        }
        if (selectionVerts != null)
        {
            if (selection.open)
                CloseSelection(selectionVerts, ref selection);
            else if (start < length && end == length)
                AddMarker(selectionVerts, x, x + 2, y, full);
            if (aligned && firstSelection < selectionVerts.size)
                AlignLine(selectionVerts, firstSelection, x - scaledLetterSpacing);
        }
    }

    // The end of a line: a placed caret is aligned and its list closed; an open selection is closed, or a
    // selected line end marked; the selection's line is aligned.
    private static void EndSelectionLine(int i, float x, int start, int end, BetterList<Vector3> caretVerts,
        BetterList<Vector3> selectionVerts, bool caretPlaced, ref bool caretInUse, int firstCaret,
        ref int firstSelection, ref SelectionState selection, float y, float full, bool aligned)
    {
        if (caretPlaced && caretInUse)
        {
            if (aligned)
                AlignLine(caretVerts, firstCaret, x - scaledLetterSpacing);
            caretInUse = false;
        }
        if (selectionVerts == null)
            return;
        if (selection.open)
            CloseSelection(selectionVerts, ref selection);
        else if (start <= i && i < end)
            AddMarker(selectionVerts, x, x + 2, y, full);
        if (aligned && firstSelection < selectionVerts.size)
        {
            AlignLine(selectionVerts, firstSelection, x - scaledLetterSpacing);
            firstSelection = selectionVerts.size;
        }
    }

    // The index of the caret stop nearest to point: the nearest line first, then the nearest stop on it;
    // of equal candidates the first. The lists come from BuildCaretStops and are not empty.
    public static int NearestCharacterIndex(BetterList<Vector3> verts, BetterList<int> indices, Vector2 point)
    {
        if (indices.size == 0)
            return 0;
        float minY = float.MaxValue;
        float minX = float.MaxValue;
        int best = 0;
        for (int i = 0; i < verts.size; ++i)
        {
            Vector3 stop = verts.buffer[i];
            float dy = Mathf.Abs(point.y - stop.y);
            if (dy > minY)
                continue;
            float dx = Mathf.Abs(point.x - stop.x);
            if (dy < minY)
            {
                minY = dy;
                minX = dx;
                best = i;
            }
            else if (dx < minX)
            {
                minX = dx;
                best = i;
            }
        }
        return indices.buffer[best];
    }

    // The index of the character whose box (from BuildCharacterBoxes) holds point, edges included; 0 when
    // none does.
    public static int CharacterIndexAt(BetterList<Vector3> verts, BetterList<int> indices, Vector2 point)
    {
        for (int i = 0; i < indices.size; ++i)
        {
            Vector3 a = verts.buffer[2 * i];
            Vector3 b = verts.buffer[2 * i + 1];
            if (point.x >= a.x && point.x <= b.x && point.y >= a.y && point.y <= b.y)
                return indices.buffer[i];
        }
        return 0;
    }
}
