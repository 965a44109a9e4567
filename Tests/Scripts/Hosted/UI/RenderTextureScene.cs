using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.UI.Drawing
{
    // The UI camera scene drawing into a render texture, read back by the fixture. By default 128 x 128 at
    // orthographic size 64 over black: one unit one pixel, pixel (px, py) showing the unit square from
    // (px - 64, py - 64).
    public abstract class RenderTextureScene : UICameraScene
    {
        protected RenderTexture target;

        protected virtual int TargetWidth { get { return 128; } }
        protected virtual int TargetHeight { get { return 128; } }
        protected override float OrthographicSize { get { return 64; } }
        // 0 leaves the camera's own.
        protected virtual float Aspect { get { return 0; } }
        protected override Color Backdrop { get { return Color.black; } }

        protected override void Aim(Camera camera)
        {
            if (Aspect > 0)
                camera.aspect = Aspect;
            target = new RenderTexture(TargetWidth, TargetHeight, 24);
            made.Add(target);
            camera.targetTexture = target;
        }
    }
}
