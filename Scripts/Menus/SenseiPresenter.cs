using System;
using NerraEngine;

// Brings the tutor in from one side of the screen with a tween and, once it has arrived, puts a popup (a
// speech bubble, typically) at that side's anchor and lets the tutor react. Side 1 is the first pair of tween
// and anchor, any other side the second.
public class SenseiPresenter : ShowHideItem
{
    public const string SenseiObjectName = "Sensei";

    public GameObject anchorA;
    public GameObject anchorB;
    public UITweenBase tweenA;
    public UITweenBase tweenB;
    public Sensei sensei;
    public ShowHideItem popup;

    // popupFactory may be null (no popup); it may also answer null.
    public void ShowFrom(Camera camera, Func<int, ShowHideItem> popupFactory, int side, bool animate)
    {
        Show();
        UITweenBase tween = side == 1 ? tweenA : tweenB;
        GameObject anchor = side == 1 ? anchorA : anchorB;
        sensei = GameUtils.FindInChild<Sensei>(SenseiObjectName, tween.gameObject);
        sensei.Show(camera.gameObject.layer, false, null);
        UIEventCallback.Callback arrival = () => Arrive(popupFactory, side, anchor);
        if (!animate)
        {
            arrival();
            return;
        }
        if (popup != null)
        {
            popup.Hide();
            popup = null;
        }
        tween.onFinished.Clear();
        tween.AddFinishedCallback(arrival);
        tween.Rewind();
        tween.PlayForward();
    }

    void Arrive(Func<int, ShowHideItem> popupFactory, int side, GameObject anchor)
    {
        if (popupFactory != null)
        {
            popup = popupFactory(side);
            if (popup != null)
            {
                Transform placed = popup.transform;
                placed.parent = anchor.transform;
                placed.localPosition = Vector3.zero;
            }
        }
        sensei.PlayReaction();
    }

    public override void Hide()
    {
        base.Hide();
        if (popup != null)
        {
            popup.Hide();
            popup = null;
        }
        if (sensei != null)
            sensei.Hide();
    }
}
