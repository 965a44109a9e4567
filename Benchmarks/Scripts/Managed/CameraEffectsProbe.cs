using System.Reflection;
using NerraEngine;

namespace Nerra.Bench
{
    // The glow, the occlusion (downscale 2) and the contrast adaptation drawing a 1280 x 720 source into a
    // target of its size, against plain copies of the source into the target through a copying material
    // (the bench runtime has no built-in copy shader).
    public static class CameraEffectsProbe
    {
        const int Width = 1280, Height = 720;
        static RenderTexture s_Source, s_Target;
        static MonoBehaviour[] s_Effects;
        static MethodInfo[] s_Handlers;
        static Material s_Copy;

        // Once per process; false when a shader is missing or the effects cannot draw.
        public static bool Build()
        {
            if (s_Effects != null)
                return true;
            string[] names = { "Hidden/GlowOverlayShrink", "Hidden/GlowOverlayCone", "Hidden/GlowOverlayBlend",
                               "Hidden/ScreenSpaceOcclusion", "Hidden/ContrastLuminance", "Hidden/ContrastReduce",
                               "Hidden/ContrastAdapt", "Hidden/ContrastApply" };
            foreach (string name in names)
                if (Shader.Find(name) == null)
                    return false;
            s_Source = new RenderTexture(Width, Height, 0);
            s_Target = new RenderTexture(Width, Height, 0);
            Texture2D picture = new Texture2D(16, 9, TextureFormat.RGBA32, false);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 16; ++x)
                    picture.SetPixel(x, y, new Color(x / 15.0f, y / 8.0f, 0.5f, 1.0f));
            picture.Apply();
            // The copy: the tinted downsample's shader at full size and tint 1, a copy through a material.
            s_Copy = new Material(Shader.Find(names[0]));
            s_Copy.color = new Color(1, 1, 1, 1);
            Graphics.Blit(picture, s_Source, s_Copy);

            GameObject holder = new GameObject("camera effects");
            Camera camera = holder.AddComponent<Camera>();
            camera.enabled = false;
            GlowOverlayEffect glow = holder.AddComponent<GlowOverlayEffect>();
            glow.shrinkShader = Shader.Find(names[0]);
            glow.coneShader = Shader.Find(names[1]);
            glow.blendShader = Shader.Find(names[2]);
            ScreenSpaceOcclusionEffect occlusion = holder.AddComponent<ScreenSpaceOcclusionEffect>();
            occlusion.occlusionShader = Shader.Find(names[3]);
            occlusion.usable = true;
            ContrastAdaptEffect contrast = holder.AddComponent<ContrastAdaptEffect>();
            contrast.luminanceShader = Shader.Find(names[4]);
            contrast.reduceShader = Shader.Find(names[5]);
            contrast.adaptShader = Shader.Find(names[6]);
            contrast.applyShader = Shader.Find(names[7]);
            s_Effects = new MonoBehaviour[] { glow, occlusion, contrast };
            s_Handlers = new MethodInfo[s_Effects.Length];
            for (int i = 0; i < s_Effects.Length; ++i)
                s_Handlers[i] = s_Effects[i].GetType().GetMethod("OnRenderImage", BindingFlags.Instance | BindingFlags.NonPublic);
            return true;
        }

        public static int GlowFrames(int count) { return EffectFrames(0, count); }
        public static int OcclusionFrames(int count) { return EffectFrames(1, count); }
        public static int ContrastFrames(int count) { return EffectFrames(2, count); }

        static int EffectFrames(int which, int count)
        {
            object[] arguments = { s_Source, s_Target };
            for (int i = 0; i < count; ++i)
                s_Handlers[which].Invoke(s_Effects[which], arguments);
            return count;
        }

        public static int CopyFrames(int count)
        {
            for (int i = 0; i < count; ++i)
                Graphics.Blit(s_Source, s_Target, s_Copy);
            return count;
        }
    }
}
