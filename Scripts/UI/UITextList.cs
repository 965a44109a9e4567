using NerraEngine;

public enum TextListStyle
{
    Text = 0,
    // Anchored at the bottom: new lines appear there and the list starts scrolled to the end.
    Chat = 1,
}

// One added text and its lines as wrapped to the label's width.
public class TextListParagraph
{
    public string text;
    public string[] lines;
}

// A label turned into a scrolling list of paragraphs (a log, a chat): the oldest paragraph is reused once
// the history is full; the label shows the lines that fit its height from the line the scroll value picks.
public class UITextList : MonoBehaviour
{
    const string LineSeparator = "\n";

    public UITextWidget textLabel;
    public UIProgressControl scrollBar;
    public BetterList<TextListParagraph> paragraphs = new BetterList<TextListParagraph>();
    public TextListStyle style = TextListStyle.Text;
    public int paragraphHistory = 50;
    public float scroll;
    public int totalLines;
    public int lastWidth;
    public int lastHeight;

    public bool isValid
    {
        get { return textLabel != null && textLabel.GetAnyFont() != null; }
    }

    public float scrollValue
    {
        get { return scroll; }
        set
        {
            value = Mathf.ClampUnit(value);
            if (!isValid || value == scroll)
                return;
            if (scrollBar != null)
            {
                scrollBar.value = value;
            }
            else
            {
                scroll = value;
                UpdateVisibleText();
            }
        }
    }

    public float lineHeight
    {
        get { return textLabel != null ? textLabel.fontSize + textLabel.spacingY : 20; }
    }

    // The lines that do not fit the label.
    public int scrollHeight
    {
        get
        {
            if (!isValid)
                return 0;
            return Mathf.Max(0, totalLines - Mathf.FloorToInt(textLabel.height / lineHeight));
        }
    }

    public void Clear()
    {
        paragraphs.Clear();
        UpdateVisibleText();
    }

    public void Start()
    {
        if (textLabel == null)
            textLabel = GetComponentInChildren<UITextWidget>();
        if (scrollBar != null)
            UIEventCallback.Add(scrollBar.onChange, OnScrollBar);
        if (textLabel == null)
            return;
        textLabel.SetOverflowMode(UITextWidget.OverflowMode.Clamp);
        if (style == TextListStyle.Chat)
        {
            textLabel.SetPivot(UIPivot.BottomLeft);
            scrollValue = 1;
        }
        else
        {
            textLabel.SetPivot(UIPivot.TopLeft);
            scrollValue = 0;
        }
    }

    public void Update()
    {
        if (isValid && (textLabel.width != lastWidth || textLabel.height != lastHeight))
        {
            lastWidth = textLabel.width;
            lastHeight = textLabel.height;
            Rebuild();
        }
    }

    public void NotifyScroll(float delta)
    {
        int hidden = scrollHeight;
        if (hidden != 0)
            scrollValue = scroll - delta * lineHeight / hidden;
    }

    public void NotifyDrag(Vector2 delta)
    {
        int hidden = scrollHeight;
        if (hidden != 0)
            scrollValue = scroll + delta.y / lineHeight / hidden;
    }

    public void OnScrollBar()
    {
        if (UIProgressControl.current == null)
            return;
        scroll = UIProgressControl.current.value;
        UpdateVisibleText();
    }

    public void Add(string text)
    {
        TextListParagraph paragraph;
        // A history below one still keeps the newest paragraph.
        if (paragraphs.size < paragraphHistory || paragraphs.size == 0)
        {
            paragraph = new TextListParagraph();
        }
        else
        {
            paragraph = paragraphs.buffer[0];
            paragraphs.RemoveAt(0);
        }
        paragraph.text = text;
        paragraphs.Add(paragraph);
        Rebuild();
    }

    public void Rebuild()
    {
        if (!isValid)
            return;
        int total = 0;
        for (int i = 0; i < paragraphs.size; ++i)
        {
            TextListParagraph paragraph = paragraphs.buffer[i];
            string wrapped;
            textLabel.Wrap(paragraph.text ?? string.Empty, out wrapped, UITextWidget.UnboundedExtent);
            paragraph.lines = (wrapped ?? string.Empty).Split('\n');
            total += paragraph.lines.Length;
        }
        totalLines = total;
        UIScrollIndicator bar = scrollBar as UIScrollIndicator;
        if (bar != null)
            bar.handleSize = totalLines == 0 ? 1 : 1 - (float)scrollHeight / totalLines;
        UpdateVisibleText();
    }

    public void UpdateVisibleText()
    {
        if (!isValid)
            return;
        if (totalLines == 0)
        {
            textLabel.SetText(string.Empty);
            return;
        }
        int maxLines = Mathf.FloorToInt(textLabel.height / lineHeight);
        int hidden = Mathf.Max(0, totalLines - maxLines);
        int offset = Mathf.Max(0, Mathf.RoundToInt(scroll * hidden));
        System.Text.StringBuilder result = new System.Text.StringBuilder();
        for (int i = 0; i < paragraphs.size && maxLines > 0; ++i)
        {
            string[] lines = paragraphs.buffer[i].lines;
            if (lines == null)
                continue;
            for (int j = 0; j < lines.Length && maxLines > 0; ++j)
            {
                if (offset > 0)
                {
                    --offset;
                    continue;
                }
                if (result.Length > 0)
                    result.Append(LineSeparator);
                result.Append(lines[j]);
                --maxLines;
            }
        }
        textLabel.SetText(result.ToString());
    }
}
