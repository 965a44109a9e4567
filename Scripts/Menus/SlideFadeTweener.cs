using NerraEngine;

// A fly-in item that also fades one widget: invisible and inactive at the start end, at its designed alpha
// at the other end, and in between at that alpha times the eased value.
public class SlideFadeTweener : FlyInTweener
{
    public UIWidget fadeWidget;
    // The widget's alpha as the scene made it, read when the tweener starts.
    public float fullAlpha;

    protected override void OnInitialise()
    {
        base.OnInitialise();
        fullAlpha = fadeWidget.alpha;
    }

    protected override void OnStateChanged(InternalState newState)
    {
        base.OnStateChanged(newState);
        switch (newState)
        {
        case InternalState.AtStart:
            fadeWidget.alpha = 0.0f;
            fadeWidget.gameObject.SetActive(false);
            break;
        case InternalState.AtEnd:
            fadeWidget.alpha = fullAlpha;
            fadeWidget.gameObject.SetActive(true);
            break;
        default:
            fadeWidget.gameObject.SetActive(true);
            break;
        }
    }

    protected override void OnTweenUpdate(InternalState currentState, float value)
    {
        base.OnTweenUpdate(currentState, value);
        if (currentState == InternalState.PlayingForward || currentState == InternalState.PlayingBackward)
            fadeWidget.alpha = Mathf.Lerp(0.0f, fullAlpha, value);
    }
}
