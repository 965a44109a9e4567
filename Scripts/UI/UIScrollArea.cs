using NerraEngine;

// A scroll view over the widgets below it. So far only the part the typewriter uses: without scroll
// bars there is no position to bring back in line, so a refresh changes nothing.
public class UIScrollArea : MonoBehaviour
{
    public void RefreshContentPosition()
    {
    }
}
