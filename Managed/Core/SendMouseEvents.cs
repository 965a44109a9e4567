// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

namespace NerraEngine
{
    // Turns the mouse into messages for the objects under it: the GUI element a camera's GUI layer finds
    // (slot 0), the 3D collider a ray cast finds (slot 1) and the 2D collider a ray intersection finds (slot 2).
    // The player loop calls DoSendMouseEvents once per frame; nothing is allocated in the steady state.
    internal class SendMouseEvents
    {
        // What a camera's pick found under the mouse.
        private struct MouseHit
        {
            public GameObject target;
            public Camera camera;

            // A destroyed target or camera is no hit.
            public static implicit operator bool(MouseHit hit)
            {
                return hit.target != null && hit.camera != null;
            }

            public static bool SameHit(MouseHit lhs, MouseHit rhs)
            {
                return lhs.target == rhs.target && lhs.camera == rhs.camera;
            }

            public void SendMessage(string name)
            {
                target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver);
            }
        }

        private const int kGUISlot = 0;
        private const int k3DSlot = 1;
        private const int k2DSlot = 2;
        private const int kIgnoreRaycastLayerBit = 4;

        private static readonly MouseHit[] hitsBefore = new MouseHit[3];
        private static readonly MouseHit[] hitsPressed = new MouseHit[3];
        private static readonly MouseHit[] hitsNow = new MouseHit[3];
        private static readonly RaycastHit2D[] hits2D = new RaycastHit2D[1];
        private static Camera[] cameras;

        private static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
            Vector3 position = Input.mousePosition;
            int count = Camera.allCamerasCount;
            if (cameras == null || cameras.Length != count)
                cameras = new Camera[count];
            Camera.GetAllCameras(cameras);
            for (int i = 0; i < hitsNow.Length; ++i)
                hitsNow[i] = new MouseHit();

            if (mouseUsed == 0)
            {
                foreach (Camera camera in cameras)
                {
                    if (camera == null)
                        continue;
                    if (skipRTCameras != 0 && camera.targetTexture != null)
                        continue;
                    if (!camera.pixelRect.Contains(position))
                        continue;

                    GUILayer layer = camera.GetComponent<GUILayer>();
                    if (layer != null)
                    {
                        GUIElement element = layer.HitTest(position);
                        if (element != null)
                            hitsNow[kGUISlot] = new MouseHit { target = element.gameObject, camera = camera };
                        else
                            hitsNow[kGUISlot] = new MouseHit();
                    }

                    if (camera.eventMask == 0)
                        continue;

                    Ray ray = camera.ScreenPointToRay(position);
                    float dz = ray.direction.z;
                    float distance = Mathf.NearlyEqual(0.0f, dz)
                        ? float.PositiveInfinity
                        : Mathf.Abs((camera.farClipPlane - camera.nearClipPlane) / dz);
                    int mask = camera.cullingMask & camera.eventMask & ~kIgnoreRaycastLayerBit;
                    bool clears = camera.clearFlags == CameraClearFlags.Skybox || camera.clearFlags == CameraClearFlags.Color;

                    RaycastHit hit;
                    if (Physics.Raycast(ray, out hit, distance + 1.0f, mask))
                    {
                        Rigidbody body = hit.rigidbody;
                        GameObject target = body != null ? body.gameObject : hit.collider.gameObject;
                        hitsNow[k3DSlot] = new MouseHit { target = target, camera = camera };
                    }
                    else if (clears)
                        hitsNow[k3DSlot] = new MouseHit();

                    if (Physics2D.GetRayIntersectionNonAlloc(ray, hits2D, distance, mask) == 1)
                    {
                        Rigidbody2D body2D = hits2D[0].rigidbody;
                        GameObject target = body2D != null ? body2D.gameObject : hits2D[0].collider.gameObject;
                        hitsNow[k2DSlot] = new MouseHit { target = target, camera = camera };
                    }
                    else if (clears)
                        hitsNow[k2DSlot] = new MouseHit();
                }
            }

            for (int i = 0; i < hitsNow.Length; ++i)
                DispatchSlot(i, hitsNow[i]);
        }

        private static void DispatchSlot(int i, MouseHit hit)
        {
            bool down = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);
            if (down)
            {
                if (hit)
                {
                    hitsPressed[i] = hit;
                    hitsPressed[i].SendMessage("OnMouseDown");
                }
            }
            else if (!held)
            {
                if (hitsPressed[i])
                {
                    if (MouseHit.SameHit(hit, hitsPressed[i]))
                        hitsPressed[i].SendMessage("OnMouseUpAsButton");
                    hitsPressed[i].SendMessage("OnMouseUp");
                    hitsPressed[i] = new MouseHit();
                }
            }
            else if (hitsPressed[i])
                hitsPressed[i].SendMessage("OnMouseDrag");

            if (MouseHit.SameHit(hit, hitsBefore[i]))
            {
                if (hit)
                    hit.SendMessage("OnMouseOver");
            }
            else
            {
                if (hitsBefore[i])
                    hitsBefore[i].SendMessage("OnMouseExit");
                if (hit)
                {
                    hit.SendMessage("OnMouseEnter");
                    hit.SendMessage("OnMouseOver");
                }
            }
            hitsBefore[i] = hit;
        }
    }
}
