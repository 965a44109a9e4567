using NerraEngine;

// Makes an object reachable with the arrow keys, tab and a controller: a key moves the selection to the
// explicit neighbour of that side, else to the nearest navigator in that direction.
public class UIKeyNavigator : MonoBehaviour
{
    public enum Constraint
    {
        None = 0,
        // No automatic left and right neighbours.
        Vertical = 1,
        // No automatic up and down neighbours.
        Horizontal = 2,
        Explicit = 3,
    }

    // Cos 45 degrees, a little under.
    private const float ConeCosine = 0.707f;

    // The enabled navigators, in the order they were enabled.
    public static readonly BetterList<UIKeyNavigator> list = new BetterList<UIKeyNavigator>();

    public GameObject onUp;
    public GameObject onDown;
    public GameObject onLeft;
    public GameObject onRight;
    public GameObject onClick;
    public Constraint constraint = Constraint.None;
    public bool startsSelected;

    public virtual void OnEnable()
    {
        list.Add(this);
        if (startsSelected)
        {
            GameObject selected = UICamera.selectedObject;
            if (selected == null || !selected.activeInHierarchy)
                UICamera.SetSelection(gameObject, UIInputScheme.Controller);
        }
    }

    public virtual void OnDisable()
    {
        list.Remove(this);
    }

    private static bool IsLive(GameObject go)
    {
        return go != null && go.activeInHierarchy;
    }

    public GameObject GetLeft()
    {
        if (IsLive(onLeft))
            return onLeft;
        if (constraint == Constraint.Vertical || constraint == Constraint.Explicit)
            return null;
        return Get(new Vector3(-1, 0, 0), true);
    }

    public GameObject GetRight()
    {
        if (IsLive(onRight))
            return onRight;
        if (constraint == Constraint.Vertical || constraint == Constraint.Explicit)
            return null;
        return Get(new Vector3(1, 0, 0), true);
    }

    public GameObject GetUp()
    {
        if (IsLive(onUp))
            return onUp;
        if (constraint == Constraint.Horizontal || constraint == Constraint.Explicit)
            return null;
        return Get(new Vector3(0, 1, 0), false);
    }

    public GameObject GetDown()
    {
        if (IsLive(onDown))
            return onDown;
        if (constraint == Constraint.Horizontal || constraint == Constraint.Explicit)
            return null;
        return Get(new Vector3(0, -1, 0), false);
    }

    // The nearest navigator within 45 degrees of the direction; offsets across the move count double, and
    // of equal distances the later entry wins.
    protected GameObject Get(Vector3 direction, bool horizontal)
    {
        Transform t = transform;
        direction = t.TransformDirection(direction);
        Vector3 centre = Centre(gameObject);
        GameObject best = null;
        float bestDistance = float.MaxValue;
        for (int i = 0; i < list.size; ++i)
        {
            UIKeyNavigator other = list[i];
            if (other == this || other == null)
                continue;
            UIPushButton button = other.GetComponent<UIPushButton>();
            if (button != null && !button.isEnabled)
                continue;
            Vector3 offset = Centre(other.gameObject) - centre;
            if (Vector3.Dot(direction, offset.normalized) < ConeCosine)
                continue;
            offset = t.InverseTransformDirection(offset);
            if (horizontal)
                offset.y *= 2;
            else
                offset.x *= 2;
            float distance = offset.magnitudeSquared;
            if (distance > bestDistance)
                continue;
            best = other.gameObject;
            bestDistance = distance;
        }
        return best;
    }

    // The middle of the object's widget, else its position.
    private static Vector3 Centre(GameObject go)
    {
        UIWidget widget = go.GetComponent<UIWidget>();
        if (widget == null)
            return go.transform.position;
        Vector3[] corners = widget.worldCornerPoints;
        return (corners[0] + corners[2]) * 0.5f;
    }

    public virtual void NotifyKey(KeyCode key)
    {
        if (!UITools.IsActive(this))
            return;
        GameObject target = null;
        switch (key)
        {
            case KeyCode.UpArrow:
                target = GetUp();
                break;
            case KeyCode.DownArrow:
                target = GetDown();
                break;
            case KeyCode.RightArrow:
                target = GetRight();
                break;
            case KeyCode.LeftArrow:
                target = GetLeft();
                break;
            case KeyCode.Tab:
                if (Input.GetKey(KeyCode.LeftShift) || Input.GetKey(KeyCode.RightShift))
                {
                    target = GetLeft();
                    if (target == null)
                        target = GetUp();
                    if (target == null)
                        target = GetDown();
                    if (target == null)
                        target = GetRight();
                }
                else
                {
                    target = GetRight();
                    if (target == null)
                        target = GetDown();
                    if (target == null)
                        target = GetUp();
                    if (target == null)
                        target = GetLeft();
                }
                break;
        }
        if (target != null)
            UICamera.SetSelection(target, UICamera.currentScheme);
    }

    public virtual void NotifyClick()
    {
        if (UITools.IsActive(this) && IsLive(onClick))
            UICamera.SetSelection(onClick, UICamera.currentScheme);
    }
}
