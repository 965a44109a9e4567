using System.Collections.Generic;
using NerraEngine;

// Types the text of the label on this object out a character at a time, in real time, with longer
// pauses after sentences and line breaks. Tags come out together with the next letter; with a fade
// duration each new character fades in. Every enable replays the text from the start.
public class TypewriterEffect : MonoBehaviour
{
    // Makes what follows fully transparent while it still takes its place in the layout.
    public const string HidingMarker = "[00]";

    public struct FadeEntry
    {
        public int index;
        public string text;
        public float alpha;
    }

    // The effect whose finished callbacks run.
    public static TypewriterEffect current;

    public UIScrollArea scrollArea;
    public List<UIEventCallback> finishedCallbacks = new List<UIEventCallback>();

    [System.NonSerialized]
    private UITextWidget label;

    [System.NonSerialized]
    private string fullText = string.Empty;

    [System.NonSerialized]
    private BetterList<FadeEntry> fades = new BetterList<FadeEntry>();

    // Characters per second, at least 1.
    public int revealRate = 20;
    public float fadeDuration;
    public float sentencePause;
    public float lineBreakPause;
    // The label keeps the whole text's size from the start.
    public bool reserveFullLayout;

    [System.NonSerialized]
    private int revealOffset;

    [System.NonSerialized]
    private float nextRevealTime;

    [System.NonSerialized]
    private bool restartPending = true;

    [System.NonSerialized]
    private bool running;

    public bool isRunning
    {
        get { return running; }
    }

    public void Restart()
    {
        Finish();
        restartPending = true;
        running = true;
        nextRevealTime = 0;
        revealOffset = 0;
    }

    // Shows the whole text at once and runs the finished callbacks.
    public void Finish()
    {
        if (!running)
            return;
        running = false;
        if (!restartPending)
        {
            revealOffset = fullText.Length;
            fades.Clear();
            if (label != null)
                label.text = fullText;
        }
        if (reserveFullLayout && scrollArea != null)
            scrollArea.RefreshContentPosition();
        RunFinished();
    }

    private void RunFinished()
    {
        current = this;
        UIEventCallback.Execute(finishedCallbacks);
        current = null;
    }

    public void OnEnable()
    {
        restartPending = true;
        running = true;
    }

    private string revealedText
    {
        get
        {
            string shown = fullText.Substring(0, revealOffset);
            if (reserveFullLayout && revealOffset < fullText.Length)
                shown += HidingMarker + fullText.Substring(revealOffset);
            return shown;
        }
    }

    public void Update()
    {
        if (!running)
            return;
        if (restartPending)
        {
            revealOffset = 0;
            restartPending = false;
            label = GetComponent<UITextWidget>();
            fullText = label != null ? label.GetProcessedText() : string.Empty;
            fades.Clear();
            if (reserveFullLayout && scrollArea != null)
                scrollArea.RefreshContentPosition();
        }

        int length = fullText.Length;
        float now = UIRealTime.GetTime();
        while (revealOffset < length && nextRevealTime <= now)
        {
            int start = revealOffset;
            revealRate = Mathf.Max(1, revealRate);
            while (UITextLayout.ReadMarkupTag(fullText, ref revealOffset))
            {
            }
            // A tag closing the text leaves no character after it.
            revealOffset = Mathf.Min(revealOffset + 1, length);
            float delay = 1f / revealRate;
            char c = start < length ? fullText[start] : '\n';
            if (c == '\n')
            {
                delay += lineBreakPause;
            }
            else if (start + 1 == length || fullText[start + 1] <= ' ')
            {
                if (c == '.' || c == '!' || c == '?')
                    delay += sentencePause;
            }
            if (nextRevealTime == 0)
                nextRevealTime = now + delay;
            else
                nextRevealTime += delay;

            if (fadeDuration != 0)
            {
                fades.Add(new FadeEntry { index = start, text = fullText.Substring(start, revealOffset - start), alpha = 0 });
            }
            else
            {
                if (label != null)
                    label.text = revealedText;
                if (!reserveFullLayout && scrollArea != null)
                    scrollArea.RefreshContentPosition();
            }
        }

        if (fades.size > 0)
        {
            float step = UIRealTime.GetDeltaTime() / fadeDuration;
            for (int i = 0; i < fades.size;)
            {
                FadeEntry entry = fades[i];
                entry.alpha += step;
                if (entry.alpha >= 1 || float.IsNaN(entry.alpha))
                {
                    fades.RemoveAt(i);
                    continue;
                }
                fades[i] = entry;
                ++i;
            }
            if (label == null)
                return;
            if (fades.size == 0)
            {
                label.text = revealedText;
                return;
            }
            System.Text.StringBuilder text = new System.Text.StringBuilder(fullText, 0, fades[0].index, length + 16);
            for (int i = 0; i < fades.size; ++i)
            {
                FadeEntry entry = fades[i];
                text.Append('[').Append(UITextLayout.AlphaToHex(entry.alpha)).Append(']').Append(entry.text);
            }
            if (reserveFullLayout && revealOffset < length)
                text.Append(HidingMarker).Append(fullText, revealOffset, length - revealOffset);
            label.text = text.ToString();
            return;
        }

        if (revealOffset >= length)
        {
            RunFinished();
            running = false;
        }
    }
}
