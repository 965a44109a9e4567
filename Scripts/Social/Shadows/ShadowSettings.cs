using NerraEngine;

// A scene's shadow set-up: the light whose forward axis is the light direction, the shadow texture's
// height in pixels and the ground area's scale. Hands itself to the shadow system when it starts.
public class ShadowSettings : MonoBehaviour
{
    public Light shadowLight;
    public int textureHeight = 64;
    public Vector3 areaScale = Vector3.one;

    void Start()
    {
        RTShadows.Configure(this);
    }
}
