using NerraEngine;

// Shows the scene's tooltip box with its text when the input camera tells its object to show a tooltip; the
// box hides itself once the pointer leaves the object.
public class SampleTooltipSource : MonoBehaviour
{
    public string text;

    public void NotifyTooltip(bool show)
    {
        if (show)
            UITooltipBox.Show(text);
    }
}
