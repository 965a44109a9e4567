using System;
using NerraEngine;

// Outlines the object's box collider on the ground plane in an editor. A running game has no use for it:
// it removes itself there unless keepInPlay is set.
public class AreaGizmo : MonoBehaviour
{
    [NonSerialized]
    public BoxCollider area;
    public bool keepInPlay;
    public Color color = new Color(0, 1, 0, 1);

    void Awake()
    {
        if (!Application.isPlaying || keepInPlay)
            area = GetComponent<BoxCollider>();
        else
            Destroy(this);
    }

    // Editors only: the player draws no gizmos.
    void OnDrawGizmos()
    {
        if (area == null)
        {
            area = GetComponent<BoxCollider>();
            return;
        }
        DrawArea(area.center, area.size, color);
    }

    // The corners of the area's footprint at the centre's height, in drawing order; the size's y is not used.
    public static Vector3[] Outline(Vector3 centre, Vector3 size)
    {
        float halfX = size.x / 2;
        float halfZ = size.z / 2;
        return new[] {
            new Vector3(centre.x - halfX, centre.y, centre.z - halfZ),
            new Vector3(centre.x + halfX, centre.y, centre.z - halfZ),
            new Vector3(centre.x + halfX, centre.y, centre.z + halfZ),
            new Vector3(centre.x - halfX, centre.y, centre.z + halfZ),
        };
    }

    public static void DrawArea(Vector3 centre, Vector3 size, Color color)
    {
        Gizmos.color = color;
        Vector3[] corners = Outline(centre, size);
        for (int i = 0; i < corners.Length; ++i)
            Gizmos.DrawLine(corners[i], corners[(i + 1) % corners.Length]);
    }
}
