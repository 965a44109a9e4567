using NerraEngine;

// A clipping panel that keeps its content inside a rectangle of its own (centre x, centre y, width, height in
// the panel's space) instead of its clip range; with soft edges the rectangle shrinks by the softness.
public class RectConstrainedPanel : UIPanel
{
    [SerializeField]
    Vector4 constraintRect = Vector4.zero;

    public Vector4 GetConstraintRect()
    {
        return constraintRect;
    }

    public void SetConstraintRect(float centreX, float centreY, float width, float height)
    {
        constraintRect = new Vector4(centreX, centreY, width, height);
    }

    public override Vector3 CalculateConstrainOffset(Vector2 min, Vector2 max)
    {
        float halfWidth = constraintRect.z * 0.5f;
        float halfHeight = constraintRect.w * 0.5f;
        Vector2 areaMin = new Vector2(constraintRect.x - halfWidth, constraintRect.y - halfHeight);
        Vector2 areaMax = new Vector2(constraintRect.x + halfWidth, constraintRect.y + halfHeight);
        if (clipping == PanelClipping.SoftEdges)
        {
            Vector2 softness = clipSoftness;
            areaMin += softness;
            areaMax -= softness;
        }
        Vector2 offset = UIMath.OffsetToFitRect(min, max, areaMin, areaMax);
        return new Vector3(offset.x, offset.y, 0);
    }
}
