using NerraEngine;

// Serialized fields whose values come from initialisers and the constructor, logged in Awake, after the
// player has read the behaviour from the data; then asks the player to quit.
public class FieldDefaultsReport : MonoBehaviour
{
    public int count = 12345;
    public string label = "kept label";
    public float scale;
    public Vector3 offset = new Vector3(1.5f, -2.0f, 4.25f);
    public int[] marks = { 7, 8, 9 };
    public Texture picture;
    public bool armed;

    public FieldDefaultsReport()
    {
        scale = 2.5f;
        armed = true;
    }

    void Awake()
    {
        Debug.Log("FieldDefaultsReport: count " + count + ", label '" + label + "', scale " + scale + ", offset " +
                  offset.x + " " + offset.y + " " + offset.z + ", marks " + (marks == null ? "null" :
                  marks.Length + " " + marks[0] + " " + marks[2]) + ", picture " + (picture == null ? "null" :
                  "set") + ", armed " + armed);
    }

    void Update()
    {
        Application.Quit();
    }
}
