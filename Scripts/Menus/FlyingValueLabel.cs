using System;
using System.Collections;
using System.Globalization;
using NerraEngine;
using Vintar.Plugins;

// A value ("+N") that flies from a start point to a first label, fading that label out while it grows to its
// own size, waits, then flies on to a second label, fading the first back in and the second out while taking
// the second's size. Disabling it (which the end of the flight does) runs the finished callback once, hides the
// value and gives both labels full alpha again. Idle and hidden until Play.
public class FlyingValueLabel : MonoBehaviour
{
    public const string ValuePrefix = "+";
    public const string FlyRoutine = "Fly";

    [NonSerialized]
    public GameObject cachedGameObject;
    [NonSerialized]
    public Transform cachedTransform;
    [NonSerialized]
    public UITextWidget label;
    [NonSerialized]
    public UITextWidget firstTarget;
    [NonSerialized]
    public UITextWidget secondTarget;
    [NonSerialized]
    public Action onFinished;
    public float firstDuration;
    public int firstEaseKind;
    public int firstEaseMode;
    public float pauseDuration;
    public float secondDuration;
    public int secondEaseKind;
    public int secondEaseMode;
    [NonSerialized]
    public Vector3 startPoint;
    [NonSerialized]
    public Vector3 midPoint;
    [NonSerialized]
    public Vector3 endPoint;
    [NonSerialized]
    public int labelStyle;
    [NonSerialized]
    public int baseFontSize;

    public FlyingValueLabel()
    {
        firstDuration = 1.0f;
        firstEaseKind = 0;
        firstEaseMode = -1;
        pauseDuration = 1.0f;
        secondDuration = 1.0f;
        secondEaseKind = 0;
        secondEaseMode = 1;
    }

    // A Play before the first frame has already found the label and keeps its flight.
    void Start()
    {
        if (label != null)
            return;
        FindLabel();
        label.gameObject.SetActive(false);
        enabled = false;
    }

    void FindLabel()
    {
        Cache();
        label = GetComponent<UITextWidget>();
        baseFontSize = label.fontSize;
    }

    void Cache()
    {
        if (cachedGameObject == null)
            cachedGameObject = gameObject;
        if (cachedTransform == null)
            cachedTransform = transform;
    }

    public void Play(Transform start, UITextWidget first, UITextWidget second, int value, int style, Action finished)
    {
        if (label == null)
            FindLabel();
        enabled = true;
        label.gameObject.SetActive(true);
        onFinished = finished;
        firstTarget = first;
        secondTarget = second;
        labelStyle = style;
        Transform frame = cachedTransform.parent != null ? cachedTransform.parent : cachedTransform;
        startPoint = frame.InverseTransformPoint(start.position);
        midPoint = frame.InverseTransformPoint(firstTarget.transform.position);
        endPoint = frame.InverseTransformPoint(secondTarget.transform.position);
        label.text = ValuePrefix + value.ToString(CultureInfo.InvariantCulture);
        StartCoroutine(FlyRoutine);
    }

    static float Ease(int kind, int mode, float t)
    {
        return EasingFunctions.Instance.Evaluate((EaseType)kind, mode == -1 ? EaseDirection.In : EaseDirection.Out, t);
    }

    IEnumerator Fly()
    {
        label.SetStyleId(labelStyle);
        label.SetPivot(UIPivot.Center);
        float t = 0.0f;
        while (t < firstDuration)
        {
            float f = Ease(firstEaseKind, firstEaseMode, t / firstDuration);
            cachedTransform.localPosition = Vector3.Lerp(startPoint, midPoint, f);
            firstTarget.alpha = 1.0f - f;
            label.alpha = f;
            label.fontSize = (int)(baseFontSize * f);
            yield return null;
            t += Time.deltaTime;
        }
        cachedTransform.localPosition = midPoint;
        firstTarget.alpha = 0.0f;
        label.alpha = 1.0f;
        label.fontSize = baseFontSize;
        yield return new WaitForSeconds(pauseDuration);

        label.SetPivot(secondTarget.pivot);
        midPoint = cachedTransform.localPosition;
        int d = baseFontSize - secondTarget.fontSize;
        t = 0.0f;
        while (t < secondDuration)
        {
            float f = Ease(secondEaseKind, secondEaseMode, t / secondDuration);
            cachedTransform.localPosition = Vector3.Lerp(midPoint, endPoint, f);
            firstTarget.alpha = f;
            secondTarget.alpha = 1.0f - f;
            label.fontSize = (int)(d * (1.0f - f)) + secondTarget.fontSize;
            yield return null;
            t += Time.deltaTime;
        }
        enabled = false;
    }

    void OnDisable()
    {
        Action finished = onFinished;
        onFinished = null;
        if (finished != null)
            finished();
        if (label != null)
            label.gameObject.SetActive(false);
        Opaque(firstTarget);
        Opaque(secondTarget);
    }

    static void Opaque(UITextWidget widget)
    {
        if (widget == null)
            return;
        Color c = widget.color;
        widget.color = new Color(c.r, c.g, c.b, 1.0f);
    }
}
