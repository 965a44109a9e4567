using NerraEngine;

// The pull-to-refresh header of the challenge list: the arrow shown while pulling, the spinner while the
// list reloads, the widget that takes the list's width and the anchor it applies on the first pull.
public class ChallengeListHeader : MonoBehaviour
{
    public GameObject spinner;
    public GameObject arrow;
    public UIWidget widget;
    public AnchorToParent anchor;
}
