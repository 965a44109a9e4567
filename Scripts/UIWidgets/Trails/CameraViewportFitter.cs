using NerraEngine;

namespace Wrenloft.Effects.Trails
{
    // Makes this object's camera draw into the screen box spanned by two world anchors as the world camera
    // sees them; its orthographic size follows the box's height. Swapped anchors give a negative width or height,
    // passed on as they are.
    public class CameraViewportFitter : MonoBehaviour
    {
        // The main camera when left empty.
        public Camera worldCamera;
        public Transform topLeftAnchor;
        public Transform bottomRightAnchor;
        [System.NonSerialized] public Camera fittedCamera;
        // Orthographic size per unit of normalised box height.
        public float sizeFactor = 1;

        void Start()
        {
            fittedCamera = camera;
            if (worldCamera == null)
                worldCamera = Camera.main;
        }

        // After every update, so the box is where the anchors ended the frame.
        void LateUpdate()
        {
            if (topLeftAnchor == null || bottomRightAnchor == null || worldCamera == null || fittedCamera == null)
                return;
            Vector3 a = worldCamera.WorldToScreenPoint(topLeftAnchor.position);
            Vector3 z = worldCamera.WorldToScreenPoint(bottomRightAnchor.position);
            float width = Screen.width;
            float height = Screen.height;
            Rect box = new Rect(a.x / width, z.y / height, (z.x - a.x) / width, (a.y - z.y) / height);
            float size = sizeFactor * box.height;
            if (box != fittedCamera.rect)
                fittedCamera.rect = box;
            if (size != fittedCamera.orthographicSize)
                fittedCamera.orthographicSize = size;
        }
    }
}
