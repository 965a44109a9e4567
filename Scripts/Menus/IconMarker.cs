using System.Collections;
using NerraEngine;

// A marker that appears a while after it is asked to: Show activates the holder at once and its marker
// object once the delay has passed (engine seconds).
public class IconMarker : MonoBehaviour
{
    public GameObject marker;
    public float delay;

    // A negative delay counts as none.
    public void SetDelay(float seconds)
    {
        delay = seconds < 0.0f ? 0.0f : seconds;
    }

    public void Show()
    {
        StopAllCoroutines();
        gameObject.SetActive(true);
        if (delay <= 0.0f)
            ShowMarker();
        else
        {
            SetMarkerActive(false);
            StartCoroutine(ShowAfterDelay(delay));
        }
    }

    // Hides the holder and with it the marker; a pending show is dropped.
    public void HideObject()
    {
        StopAllCoroutines();
        SetMarkerActive(false);
        gameObject.SetActive(false);
    }

    IEnumerator ShowAfterDelay(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        ShowMarker();
    }

    void ShowMarker()
    {
        SetMarkerActive(true);
    }

    void SetMarkerActive(bool state)
    {
        if (marker != null)
            marker.SetActive(state);
    }
}
