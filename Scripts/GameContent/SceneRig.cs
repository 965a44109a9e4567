using NerraEngine;

// The scene's rig as the menus reach it: the shared pop-in item with its settings, the root, the cameras and
// the popup service, each forwarded to the object that holds it.
public class SceneRig
{
    public const string PopInObjectName = "SceneRig pop-in";

    static SceneRig instance;
    PopInItem popIn;

    public static SceneRig Instance
    {
        get
        {
            if (instance == null)
                instance = new SceneRig();
            return instance;
        }
    }

    // The main service object's transform; null before start-up.
    public Transform Root
    {
        get { return ServiceObjectStartup.Instance != null ? ServiceObjectStartup.Instance.transform : null; }
    }

    // The pop-in every menu shares; made on first use (under the root when there is one) unless a scene set it.
    public PopInItem PopIn
    {
        get
        {
            if (popIn == null)
            {
                GameObject holder = new GameObject(PopInObjectName);
                if (Root != null)
                    holder.transform.parent = Root;
                popIn = holder.AddComponent<PopInItem>();
            }
            return popIn;
        }
        set { popIn = value; }
    }

    public PopInSettings PopInSettings
    {
        get { return PopIn.settings; }
    }

    public Camera SceneCamera
    {
        get { return MainCameraRig.Instance != null ? MainCameraRig.Instance.MainCamera : null; }
    }

    public Camera UICamera
    {
        get { return ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.cameraA : null; }
    }

    public PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.Popups : null; }
    }
}
