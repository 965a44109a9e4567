using NerraEngine;

// A show/hide behaviour with a marker object of its own that can be hidden while the behaviour stays shown.
public class IndicatorBehaviour : ShowHideBehaviour
{
    public GameObject marker;

    public override void Show()
    {
        base.Show();
        if (marker != null)
            marker.SetActive(true);
    }

    public void HideMarker()
    {
        if (marker != null)
            marker.SetActive(false);
    }
}
