using NerraEngine;

// The menus' virtual resolution: from the screen height, once, a UI height near 640 or 768 units, the width
// that goes with it, the factor from screen pixels to UI units and whether the display counts as large; and
// the menus' shared layout constants. The caches are filled once and never reset, so a later change of the
// screen size (a rotation) leaves the metrics as they were. Main thread only.
public static class UILayoutMetrics
{
    public static int ReferenceHeight = 640;
    public static int LargeHeight = 768;
    public static int EdgeMargin = 20;
    public static int BarHeight = 84;
    public static float Scale;
    public static bool IsLarge;
    public static int activeHeight;
    public static int activeWidth;
    public static int SidePanelWidth = 440;
    public static int SidePanelGap = 94;
    public static int LayoutSpacing = 80;
    public static int LayoutSize = 100;
    // Where the home screen's character stage stands, in UI units: across, the middle of the width the side
    // panel and the gap beside the right edge leave free; down and back, in proportion to the UI height.
    public static Vector3 ModelStagePosition
    {
        get
        {
            float height = GetActiveHeight();
            return new Vector3(SidePanelWidth - (SidePanelWidth + SidePanelGap) / 2.0f, -200.0f * height / 768.0f,
                240.0f * height / 768.0f);
        }
    }
    // How far tall-screen layouts move widgets down, and how much taller they make them.
    public const int TallShift = 20;
    public const int TallExtraHeight = 84;

    // The layout height is at least LargeHeight (computed with it, once).
    public static bool IsTallScreen
    {
        get
        {
            GetActiveHeight();
            return IsLarge;
        }
    }

    // The screen's width in UI units (the scale is filled first when it was not yet).
    public static float GetScaledScreenWidth()
    {
        GetActiveHeight();
        return Scale * Screen.width;
    }

    // Computed on every call while the cache is 0: a screen lower than 80 pixels gives 0 and is looked at
    // again on the next call.
    public static int GetActiveHeight()
    {
        if (activeHeight != 0)
            return activeHeight;
        int n = Screen.height / (ReferenceHeight / 8);
        for (int i = n; i >= 1; --i)
        {
            if (Mathf.IsPowerOfTwo(i))
            {
                Scale = 8.0f / i;
                break;
            }
        }
        activeHeight = (int)(float)(Screen.height * Scale);
        if (activeHeight / 1.5f >= ReferenceHeight)
            Scale = Scale / 1.5f;
        activeHeight = (int)(float)(Screen.height * Scale);
        IsLarge = (int)(float)(Screen.height * Scale) >= LargeHeight;
        return activeHeight;
    }

    public static int GetActiveWidth()
    {
        if (activeWidth == 0)
            activeWidth = (int)(float)((float)GetActiveHeight() / Screen.height * Screen.width);
        return activeWidth;
    }

    // A point in front of the UI camera beside the side panel, for 3D content next to the menus, in the
    // UI root's units; the manager must be up.
    public static Vector3 GetAnchorPoint()
    {
        MenuScreenManager manager = ServiceObjectStartup.ScreenManager;
        float h = manager.uiRoot.activeHeight;
        float aspect = manager.cameraA.aspect;
        float width = (int)(float)(h * aspect);
        float a = width - SidePanelWidth - SidePanelGap;
        float u = ((SidePanelWidth + a * 0.5f) / width - 0.5f) * 2.0f;
        float x = u * width / 2.0f;
        float y = (-200 * GetActiveHeight()) / 768.0f;
        float z = 240.0f * GetActiveHeight() / 768.0f;
        return new Vector3(x, y, z);
    }

    // The anchor point in world units of the rig.
    public static Vector3 GetAnchorPointScaled()
    {
        return GetAnchorPoint() * ServiceObjectStartup.ScreenManager.GetScale();
    }
}
