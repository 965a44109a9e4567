using NerraEngine;

// Put on a ground renderer: while the shadows are ready it draws with a material of the receiver shader
// (which samples the shadow texture) over the original's main texture, and with its original material
// otherwise.
public class BlobShadowReceiver : MonoBehaviour
{
    new Renderer renderer;
    Material originalMaterial;
    Material receiverMaterial;

    void Awake()
    {
        renderer = GetComponent<Renderer>();
        if (renderer == null)
            return;
        originalMaterial = renderer.sharedMaterial;
        Shader shader = Shader.Find(RTShadows.ReceiverShaderName);
        if (shader == null)
        {
            Debug.LogError("BlobShadowReceiver: no shader \"" + RTShadows.ReceiverShaderName + "\"");
            return;
        }
        receiverMaterial = new Material(shader);
        if (originalMaterial != null)
            receiverMaterial.mainTexture = originalMaterial.mainTexture;
    }

    void OnEnable()
    {
        RTShadows.StateChanged += OnShadowStateChanged;
        OnShadowStateChanged(RTShadows.CurrentState);
    }

    void OnDisable()
    {
        RTShadows.StateChanged -= OnShadowStateChanged;
        if (RTShadows.CurrentState == RTShadows.State.Ready && RTShadows.Instance != null && renderer != null)
            RTShadows.Instance.RemoveReceiver(renderer);
    }

    // A receiver without its shader keeps the original material.
    public void OnShadowStateChanged(RTShadows.State state)
    {
        if (renderer == null || receiverMaterial == null)
            return;
        if (state == RTShadows.State.Ready)
        {
            renderer.sharedMaterial = receiverMaterial;
            if (RTShadows.Instance != null)
                RTShadows.Instance.AddReceiver(renderer);
        }
        else
        {
            renderer.sharedMaterial = originalMaterial;
        }
    }
}
