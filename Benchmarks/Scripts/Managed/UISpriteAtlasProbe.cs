using System.Collections.Generic;
using NerraEngine;

namespace Nerra.Bench
{
    // An atlas of 500 sprites looked up by name through its index, and the same names searched for in
    // its list in order, as the lookup does for a name its index lacks.
    public static class UISpriteAtlasProbe
    {
        public const int Sprites = 500;

        static UISpriteAtlas s_Atlas;
        static string[] s_Names;

        public static bool Build()
        {
            if (s_Atlas != null)
                return true;
            s_Atlas = new GameObject("bench atlas").AddComponent<UISpriteAtlas>();
            if (s_Atlas == null)
                return false;
            s_Names = new string[Sprites];
            List<UISpriteData> list = s_Atlas.GetSpriteList();
            for (int i = 0; i < Sprites; ++i)
            {
                // Names of one length that differ late, as packed icon names do.
                s_Names[i] = "icon_button_" + i.ToString("D3");
                list.Add(new UISpriteData { name = s_Names[i], x = i });
            }
            // Each name once, in an order that walks the whole list.
            for (int i = 0; i < Sprites; ++i)
            {
                int j = (i * 211) % Sprites;
                string t = s_Names[i];
                s_Names[i] = s_Names[j];
                s_Names[j] = t;
            }
            return s_Atlas.GetSprite(s_Names[0]) != null;
        }

        // Lookups of all 500 names, count times; answers the sum of the found sprites' x.
        public static int IndexedLookups(int count)
        {
            int sum = 0;
            for (int c = 0; c < count; ++c)
                for (int i = 0; i < Sprites; ++i)
                    sum += s_Atlas.GetSprite(s_Names[i]).x;
            return sum;
        }

        public static int LinearLookups(int count)
        {
            int sum = 0;
            List<UISpriteData> list = s_Atlas.GetSpriteList();
            for (int c = 0; c < count; ++c)
            {
                for (int i = 0; i < Sprites; ++i)
                {
                    string name = s_Names[i];
                    for (int k = 0; k < list.Count; ++k)
                    {
                        UISpriteData s = list[k];
                        if (s != null && !string.IsNullOrEmpty(s.name) && s.name == name)
                        {
                            sum += s.x;
                            break;
                        }
                    }
                }
            }
            return sum;
        }
    }
}
