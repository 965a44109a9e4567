using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // A font asset: a bitmap font's fixed glyphs, or a dynamic font whose glyph texture is filled on demand.
    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();

        private FontTextureRebuildCallback m_FontTextureRebuildCallback;

        public Font()
        {
            Internal_CreateFont(this, null);
        }

        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

        // Raised after the engine rebuilt the glyph texture: every glyph moved.
        public event FontTextureRebuildCallback textureRebuilt
        {
            add { m_FontTextureRebuildCallback = (FontTextureRebuildCallback)Delegate.Combine(m_FontTextureRebuildCallback, value); }
            remove { m_FontTextureRebuildCallback = (FontTextureRebuildCallback)Delegate.Remove(m_FontTextureRebuildCallback, value); }
        }

        public FontTextureRebuildCallback textureRebuildCallback
        {
            get { return m_FontTextureRebuildCallback; }
            set { m_FontTextureRebuildCallback = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateFont(Font self, string name);

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasCharacter(char c);

        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RequestCharactersInTexture(string characters, int size, int style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, 0);
        }

        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, int style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, 0);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, 0);
        }

        public extern bool dynamic
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The engine calls this by name once it rebuilt the glyph texture.
        private void InvokeFontTextureRebuildCallback_Internal()
        {
            if (m_FontTextureRebuildCallback != null)
                m_FontTextureRebuildCallback();
        }

        public static int MaxVerticesForText(string text)
        {
            return text.Length * 4 + 4;
        }
    }
}
