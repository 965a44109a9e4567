using System.Collections;
using NerraEngine;

// A burst that pops in large, shrinks in 0.05 s and fades out in 0.1 s of game time, then hides.
public class BurstFlash : ShowHideBehaviour
{
    public const string BurstRoutine = "Burst";
    public const float StartScale = 200.0f;
    public const float EndScale = 40.0f;
    public const float StartAlpha = 0.8f;
    public const float ShrinkRate = 20.0f;
    public const float FadeRate = 10.0f;
    public static readonly Color32 LaterTint = new Color32(255, 200, 100, 255);

    public UIWidget[] widgets = new UIWidget[0];
    public Color tint = Color.white;

    public override void Initialize()
    {
    }

    public override void Show()
    {
        base.Show();
        Restart();
    }

    // The routine's first step runs at once, so the burst takes the tint of before this restart.
    public void Restart()
    {
        transform.localScale = new Vector3(StartScale, StartScale, StartScale);
        gameObject.SetActive(true);
        StopCoroutine(BurstRoutine);
        StartCoroutine(BurstRoutine);
        tint = LaterTint;
    }

    public void SetWidgetsColor(Color color)
    {
        foreach (UIWidget w in widgets)
            w.SetColor(color);
    }

    IEnumerator Burst()
    {
        foreach (UIWidget w in widgets)
        {
            w.SetColor(tint);
            w.alpha = StartAlpha;
        }
        float u = 0.0f;
        while (u < 1.0f)
        {
            float s = Mathf.Lerp(StartScale, EndScale, u);
            transform.localScale = new Vector3(s, s, s);
            u += ShrinkRate * GameSpeedManager.DeltaTime;
            yield return null;
        }
        transform.localScale = new Vector3(EndScale, EndScale, EndScale);
        yield return null;
        float f = 0.0f;
        while (f < 1.0f)
        {
            foreach (UIWidget w in widgets)
                w.alpha = (1.0f - f) * StartAlpha;
            f += FadeRate * GameSpeedManager.DeltaTime;
            yield return null;
        }
        foreach (UIWidget w in widgets)
            w.alpha = 0.0f;
        ((IShowHide)this).Hide();
    }
}
