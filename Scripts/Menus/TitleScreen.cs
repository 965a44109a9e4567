using NerraEngine;

// On the home screen: whether the game flow has left the title for it.
public class TitleScreen : MonoBehaviour
{
    public bool LeftTitle;
}
