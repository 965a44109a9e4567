using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace NerraEngine
{
    // Lays a string out in a font for the scripts' UI over one native text generation record. An unchanged
    // request does no work; the vertices, characters and lines are read from the record when first asked for
    // after a generation.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TextGenerator : IDisposable
    {
        internal IntPtr nativeCache;
        private string lastString;
        private TextGenerationSettings lastSettings;
        private bool hasGenerated;
        private readonly BufferList<UIVertex> vertexList;
        private readonly BufferList<UICharInfo> characterList;
        private readonly BufferList<UILineInfo> lineList;
        private bool cachedVerts;
        private bool cachedCharacters;
        private bool cachedLines;

        private const string kOverridesNeedADynamicFont =
            "Font size and style overrides are only supported for dynamic fonts.";
        private const string kLayoutModeNeedsADynamicFont =
            "Shrinking, growing and best-fit layout modes are only supported for dynamic fonts.";

        public TextGenerator() : this(50) { }

        public TextGenerator(int initialCapacity)
        {
            vertexList = new BufferList<UIVertex>((initialCapacity + 1) * 4);
            characterList = new BufferList<UICharInfo>(initialCapacity + 1);
            lineList = new BufferList<UILineInfo>(20);
            Init();
        }

        ~TextGenerator() { Dispose(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();

        public void Invalidate() { hasGenerated = false; }

        public bool Populate(string str, TextGenerationSettings settings)
        {
            if (hasGenerated && str == lastString && settings.Equals(lastSettings))
                return false;
            return PopulateAlways(str, settings);
        }

        public bool PopulateAlways(string str, TextGenerationSettings settings)
        {
            lastString = str;
            hasGenerated = true;
            cachedVerts = false;
            cachedCharacters = false;
            cachedLines = false;
            lastSettings = settings;
            TextGenerationSettings s = ValidatedSettings(settings);
            return Populate_Internal(str, s.font, s.color, s.fontSize, s.fontStyle, s.richText, s.layoutMode, s.anchor,
                s.extents, s.pivot);
        }

        // A font that is not dynamic honours neither size and style overrides nor the size-searching modes.
        public TextGenerationSettings ValidatedSettings(TextGenerationSettings settings)
        {
            if (settings.font != null && settings.font.dynamic)
                return settings;
            if (settings.fontSize != 0 || settings.fontStyle != 0)
            {
                Debug.LogWarning(kOverridesNeedADynamicFont);
                settings.fontSize = 0;
                settings.fontStyle = 0;
            }
            if (settings.layoutMode == 2 || settings.layoutMode == 3 || settings.layoutMode == 4)
            {
                Debug.LogWarning(kLayoutModeNeedsADynamicFont);
                settings.layoutMode = 0;
            }
            return settings;
        }

        public bool Populate_Internal(string str, Font font, Color color, int fontSize, int fontStyle, bool richText,
            int layoutMode, int anchor, Vector2 extents, Vector2 pivot)
        {
            return INTERNAL_CALL_Populate_Internal(this, str, font, ref color, fontSize, fontStyle, richText, layoutMode,
                anchor, ref extents, ref pivot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Populate_Internal(TextGenerator self, string str, Font font,
            ref Color color, int fontSize, int fontStyle, bool richText, int layoutMode, int anchor, ref Vector2 extents,
            ref Vector2 pivot);

        public BufferList<UIVertex> verts
        {
            get
            {
                if (!cachedVerts)
                {
                    vertexList.Resize(vertexCount);
                    GetVerts(vertexList.Items);
                    cachedVerts = true;
                }
                return vertexList;
            }
        }

        public BufferList<UICharInfo> characters
        {
            get
            {
                if (!cachedCharacters)
                {
                    characterList.Resize(characterCount);
                    GetCharacters(characterList.Items);
                    cachedCharacters = true;
                }
                return characterList;
            }
        }

        public BufferList<UILineInfo> lines
        {
            get
            {
                if (!cachedLines)
                {
                    lineList.Resize(lineCount);
                    GetLines(lineList.Items);
                    cachedLines = true;
                }
                return lineList;
            }
        }

        public Vector2 rectExtentsSize
        {
            get
            {
                Rect r = rectExtents;
                return new Vector2(r.width, r.height);
            }
        }

        public extern Rect rectExtents
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int vertexCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int characterCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int lineCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetVerts(UIVertex[] vertices);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetCharacters(UICharInfo[] characters);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetLines(UILineInfo[] lines);
    }
}
