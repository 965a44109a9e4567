using System;
using NerraEngine;

// How an input camera's ray cast finds objects: the 3D physics for 0 and 1, the 2D physics for 2 and 3.
public enum UIHitMode
{
    World3D = 0,
    UI3D = 1,
    World2D = 2,
    UI2D = 3,
}

// The component on every camera whose view can be touched. The class keeps the enabled input cameras,
// highest camera depth first.
public class UICamera : MonoBehaviour
{
    public static readonly BetterList<UICamera> cameras = new BetterList<UICamera>();

    // The object under the pointer; none while the pointer is over nothing that takes input.
    public static GameObject hoveredObject;

    public UIHitMode hitMode = UIHitMode.UI3D;

    // Layers whose objects can be hit, besides the camera's culling mask.
    public LayerMask eventLayers = -1;

    [NonSerialized]
    private Camera cachedCamera;

    // The engine camera on the same object, fetched again when the stored one is gone.
    public Camera boundCamera
    {
        get
        {
            if (cachedCamera == null)
                cachedCamera = GetComponent<Camera>();
            return cachedCamera;
        }
    }

    public bool uses2DPhysics
    {
        get { return hitMode == UIHitMode.World2D || hitMode == UIHitMode.UI2D; }
    }

    // The higher camera depth first; equal depths keep their order.
    public static int CompareCameras(UICamera a, UICamera b)
    {
        float left = a.boundCamera != null ? a.boundCamera.depth : 0;
        float right = b.boundCamera != null ? b.boundCamera.depth : 0;
        if (left < right)
            return 1;
        if (left > right)
            return -1;
        return 0;
    }

    // The first input camera whose camera draws the layer; none when no such camera exists.
    public static UICamera CameraForLayer(int layer)
    {
        int bit = 1 << (layer & 31);
        for (int i = 0; i < cameras.size; ++i)
        {
            UICamera input = cameras[i];
            if (input == null)
                continue;
            Camera bound = input.boundCamera;
            if (bound != null && (bound.cullingMask & bit) != 0)
                return input;
        }
        return null;
    }

    void OnEnable()
    {
        cameras.Add(this);
        cameras.Sort(CompareCameras);
    }

    void OnDisable()
    {
        cameras.Remove(this);
    }
}
