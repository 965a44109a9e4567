using System.Collections.Generic;
using NerraEngine;

namespace Nerra.Bench
{
    // The shadow system set up over up to 32 casters and 4 receivers, and loops of its projection update
    // against loops that only read each caster's body bounds.
    public static class ShadowProjectionProbe
    {
        public const int MaxCasters = 32;
        public const int Receivers = 4;

        static readonly List<ShadowCasterRecord> s_Records = new List<ShadowCasterRecord>();
        static readonly List<Renderer> s_Bodies = new List<Renderer>();
        static Vector3 s_Sum;

        // Once per process; false when the system is not ready (no render textures) or a shader is missing.
        public static bool Build()
        {
            if (s_Records.Count == MaxCasters)
                return true;
            RTShadows.Setup((Transform)null);
            Shader receiverShader = Shader.Find(RTShadows.ReceiverShaderName);
            Shader casterShader = Shader.Find("Shadows/BlobCaster");
            if (RTShadows.CurrentState != RTShadows.State.Ready || receiverShader == null || casterShader == null)
                return false;

            GameObject sun = new GameObject("sun");
            sun.transform.eulerAngles = new Vector3(60.0f, 30.0f, 0.0f);
            ShadowSettings settings = new GameObject("settings").AddComponent<ShadowSettings>();
            settings.shadowLight = sun.AddComponent<Light>();
            settings.textureHeight = 64;
            settings.areaScale = new Vector3(2.0f, 1.0f, 1.0f);
            RTShadows.Configure(settings);

            for (int i = 0; i < Receivers; ++i)
            {
                GameObject ground = new GameObject("ground");
                MeshRenderer renderer = ground.AddComponent<MeshRenderer>();
                renderer.sharedMaterial = new Material(receiverShader);
                RTShadows.Instance.AddReceiver(renderer);
            }

            Mesh box = new Mesh();
            box.vertices = new[] { new Vector3(-0.5f, 0.0f, -0.3f), new Vector3(0.5f, 1.8f, 0.3f) };
            Material casterMaterial = new Material(casterShader);
            for (int i = 0; i < MaxCasters; ++i)
            {
                GameObject body = new GameObject("body");
                body.transform.position = new Vector3((i % 8) * 1.5f, 0.0f, (i / 8) * 1.5f);
                body.AddComponent<MeshFilter>().mesh = box;
                MeshRenderer bodyRenderer = body.AddComponent<MeshRenderer>();
                GameObject shape = new GameObject("shadow shape");
                shape.transform.parent = body.transform;
                SkinnedMeshRenderer skinned = shape.AddComponent<SkinnedMeshRenderer>();
                skinned.rootBone = body.transform;
                skinned.sharedMaterial = casterMaterial;
                s_Records.Add(new ShadowCasterRecord(skinned, skinned, bodyRenderer, shape.GetInstanceID()));
                s_Bodies.Add(bodyRenderer);
            }
            return true;
        }

        // The first count casters registered.
        public static int UseCasters(int count)
        {
            List<ShadowCasterRecord> casters = RTShadows.Casters;
            casters.Clear();
            for (int i = 0; i < count && i < s_Records.Count; ++i)
                casters.Add(s_Records[i]);
            return casters.Count;
        }

        // The system's frames; answers the width of the last frame's shadow rectangle.
        public static float ProjectionFrames(int count)
        {
            RTShadows shadows = RTShadows.Instance;
            for (int i = 0; i < count; ++i)
                shadows.UpdateProjection();
            return shadows.ShadowRect.z;
        }

        // The baseline: each registered caster's body bounds read.
        public static float BoundsFrames(int count)
        {
            int casters = RTShadows.Casters.Count;
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < casters; ++c)
                    s_Sum += s_Bodies[c].bounds.max;
            return s_Sum.x;
        }

        // Bytes the collector's heap grew by over count projection frames (0 when a frame allocates nothing).
        public static long ProjectionAllocation(int count)
        {
            long before = System.GC.GetTotalMemory(false);
            ProjectionFrames(count);
            return System.GC.GetTotalMemory(false) - before;
        }
    }
}
