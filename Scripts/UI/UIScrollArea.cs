using NerraEngine;

// Makes the content of a clipping panel draggable, with optional scroll bars that follow the content.
public class UIScrollArea : MonoBehaviour
{
    // Brings the scroll bars in line with where the content stands; immediate skips their fade.
    public virtual void SyncScrollIndicators(bool immediate)
    {
    }
}
