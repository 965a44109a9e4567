using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // What a camera clears before it draws.
    public enum CameraClearFlags
    {
        Skybox = 1,
        Color = 2,
        SolidColor = 2,
        Depth = 3,
        Nothing = 4,
    }

    // The depth textures a camera makes for its shaders.
    [System.Flags]
    public enum DepthTextureMode
    {
        None = 0,
        Depth = 1,
        DepthNormals = 2,
    }

    // How transparent objects are sorted.
    public enum TransparencySortMode
    {
        Default = 0,
        Perspective = 1,
        Orthographic = 2,
    }

    // Looks at the scene from its game object and draws into the screen or a render texture.
    public sealed class Camera : Behaviour
    {
        // Float getters test their receiver before the engine is reached.
        public float fieldOfView
        {
            get { FloatCallReceiver.Test(this); return get_fieldOfView(this); }
            set { set_fieldOfView(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_fieldOfView(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_fieldOfView(Camera self, float value);

        public float nearClipPlane
        {
            get { FloatCallReceiver.Test(this); return get_nearClipPlane(this); }
            set { set_nearClipPlane(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_nearClipPlane(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_nearClipPlane(Camera self, float value);

        public float farClipPlane
        {
            get { FloatCallReceiver.Test(this); return get_farClipPlane(this); }
            set { set_farClipPlane(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_farClipPlane(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_farClipPlane(Camera self, float value);

        public float orthographicSize
        {
            get { FloatCallReceiver.Test(this); return get_orthographicSize(this); }
            set { set_orthographicSize(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_orthographicSize(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_orthographicSize(Camera self, float value);

        public float depth
        {
            get { FloatCallReceiver.Test(this); return get_depth(this); }
            set { set_depth(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_depth(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_depth(Camera self, float value);

        public float aspect
        {
            get { FloatCallReceiver.Test(this); return get_aspect(this); }
            set { set_aspect(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_aspect(Camera self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_aspect(Camera self, float value);

        public float pixelWidth
        {
            get { FloatCallReceiver.Test(this); return get_pixelWidth(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_pixelWidth(Camera self);

        public float pixelHeight
        {
            get { FloatCallReceiver.Test(this); return get_pixelHeight(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float get_pixelHeight(Camera self);

        public extern bool orthographic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool isOrthographic
        {
            get { return orthographic; }
        }

        public extern int cullingMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int eventMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CameraClearFlags clearFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern TransparencySortMode transparencySortMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern DepthTextureMode depthTextureMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Set: HDR wanted; read: whether HDR is in effect on this device.
        public extern bool hdr
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Written only: the engine offers scripts no way to read it back.
        public Color backgroundColor
        {
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_backgroundColor(ref Color value);

        // The viewport as fractions of the target.
        public Rect rect
        {
            get { Rect value = new Rect(); INTERNAL_get_rect(out value); return value; }
            set { INTERNAL_set_rect(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_rect(out Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_rect(ref Rect value);

        // The viewport in pixels of the target, from its corner.
        public Rect pixelRect
        {
            get { Rect value = new Rect(); INTERNAL_get_pixelRect(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_pixelRect(out Rect value);

        public extern RenderTexture targetTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Matrix4x4 worldToCameraMatrix
        {
            get { Matrix4x4 value = new Matrix4x4(); INTERNAL_get_worldToCameraMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_worldToCameraMatrix(out Matrix4x4 value);

        public Matrix4x4 projectionMatrix
        {
            get { Matrix4x4 value = new Matrix4x4(); INTERNAL_get_projectionMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_projectionMatrix(out Matrix4x4 value);

        public Vector3 WorldToScreenPoint(Vector3 position)
        {
            Vector3 value;
            INTERNAL_CALL_WorldToScreenPoint(this, ref position, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position,
            out Vector3 value);

        public Vector3 WorldToViewportPoint(Vector3 position)
        {
            Vector3 value;
            INTERNAL_CALL_WorldToViewportPoint(this, ref position, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position,
            out Vector3 value);

        public Vector3 ViewportToWorldPoint(Vector3 position)
        {
            Vector3 value;
            INTERNAL_CALL_ViewportToWorldPoint(this, ref position, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ViewportToWorldPoint(Camera self, ref Vector3 position,
            out Vector3 value);

        public Vector3 ScreenToWorldPoint(Vector3 position)
        {
            Vector3 value;
            INTERNAL_CALL_ScreenToWorldPoint(this, ref position, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position,
            out Vector3 value);

        public Vector3 ScreenToViewportPoint(Vector3 position)
        {
            Vector3 value;
            INTERNAL_CALL_ScreenToViewportPoint(this, ref position, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position,
            out Vector3 value);

        // The ray from the camera through the screen point; its z is not used.
        public Ray ScreenPointToRay(Vector3 position)
        {
            Ray value;
            INTERNAL_CALL_ScreenPointToRay(this, out value, ref position);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_ScreenPointToRay(Camera self, out Ray value, ref Vector3 position);

        // Takes the other camera's pose and settings; a null camera is logged.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CopyFrom(Camera other);

        // Culls and draws the camera now, also when it is disabled; the device state is kept.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Render();

        // The same, every material drawn by the shader's sub-shader whose replacementTag value matches the
        // material shader's (all materials with the first sub-shader for an empty tag).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderWithShader(Shader shader, string replacementTag);

        // The first enabled camera of the game objects tagged "MainCamera", or null.
        public static extern Camera main { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The camera being rendered, or the last one.
        public static extern Camera current { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int allCamerasCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Fills the array with the active cameras, screen cameras first; answers how many. Raises when the
        // array is null or shorter than allCamerasCount.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetAllCameras(Camera[] cameras);
    }
}
