using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NerraEngine;

// A record of the content check: a few values of its own.
[System.Serializable]
public class SampleContentRecord
{
    public string caption;
    public Vector2 offset;
}

// Fields of every kind a prefab description sets, for the content check.
public class SampleContentValues : MonoBehaviour
{
    public Vector2 size;
    public Vector3 place;
    public Vector4 weights;
    public Color tint;
    public Color32 shade;
    public Rect box;
    public Quaternion turn;
    public AnimationCurve ease;
    public AudioClip clip;
    public List<AudioClip> clips;
    public Texture2D picture;
    public Vector3[] path;
    public List<AnimationCurve> curves;
    public List<SampleContentRecord> records;
    public Component target;
    public AnimationClip motion;
}

// Loads the content check's prefab and logs each of its values, then the player quits.
public class SampleContentReader : MonoBehaviour
{
    const string PrefabPath = "SampleContentValues";

    static string Number(float value)
    {
        return value.ToString("0.###", CultureInfo.InvariantCulture);
    }

    static string Curve(AnimationCurve curve)
    {
        if (curve == null)
            return "none";
        StringBuilder text = new StringBuilder();
        foreach (Keyframe key in curve.keys)
            text.Append(text.Length > 0 ? ", " : "").Append(Number(key.time)).Append(' ').Append(Number(key.value))
                .Append(' ').Append(Number(key.inSlope)).Append(' ').Append(Number(key.outSlope));
        return text.ToString();
    }

    static string Clip(AudioClip clip)
    {
        return clip != null ? clip.name + " " + clip.samples : "none";
    }

    void Start()
    {
        GameObject prefab = Resources.Load(PrefabPath) as GameObject;
        SampleContentValues values = prefab != null ? prefab.GetComponent<SampleContentValues>() : null;
        if (values == null)
        {
            Debug.Log("SampleContentReader: no prefab at " + PrefabPath);
            Application.Quit();
            return;
        }
        const string head = "SampleContentReader: ";
        Debug.Log(head + "size " + Number(values.size.x) + " " + Number(values.size.y));
        Debug.Log(head + "place " + Number(values.place.x) + " " + Number(values.place.y) + " " + Number(values.place.z));
        Debug.Log(head + "weights " + Number(values.weights.x) + " " + Number(values.weights.y) + " " +
            Number(values.weights.z) + " " + Number(values.weights.w));
        Debug.Log(head + "tint " + Number(values.tint.r) + " " + Number(values.tint.g) + " " + Number(values.tint.b) +
            " " + Number(values.tint.a));
        Debug.Log(head + "shade " + values.shade.r + " " + values.shade.g + " " + values.shade.b + " " + values.shade.a);
        Debug.Log(head + "box " + Number(values.box.x) + " " + Number(values.box.y) + " " + Number(values.box.width) +
            " " + Number(values.box.height));
        Vector3 euler = values.turn.eulerAngles;
        Debug.Log(head + "turn " + Number(euler.x) + " " + Number(euler.y) + " " + Number(euler.z));
        Debug.Log(head + "ease " + Curve(values.ease));
        Debug.Log(head + "clip " + Clip(values.clip));
        StringBuilder clips = new StringBuilder();
        foreach (AudioClip each in values.clips)
            clips.Append(clips.Length > 0 ? ", " : "").Append(Clip(each));
        Debug.Log(head + "clips " + values.clips.Count + ": " + clips);
        Debug.Log(head + "picture " + (values.picture != null ? values.picture.name + " " + values.picture.width : "none"));
        StringBuilder path = new StringBuilder();
        foreach (Vector3 point in values.path)
            path.Append(path.Length > 0 ? ", " : "").Append(Number(point.x)).Append(' ').Append(Number(point.y))
                .Append(' ').Append(Number(point.z));
        Debug.Log(head + "path " + values.path.Length + ": " + path);
        StringBuilder curves = new StringBuilder();
        foreach (AnimationCurve curve in values.curves)
            curves.Append(curves.Length > 0 ? " | " : "").Append(Curve(curve));
        Debug.Log(head + "curves " + values.curves.Count + ": " + curves);
        StringBuilder records = new StringBuilder();
        foreach (SampleContentRecord record in values.records)
            records.Append(records.Length > 0 ? ", " : "").Append(record.caption).Append(' ')
                .Append(Number(record.offset.x)).Append(' ').Append(Number(record.offset.y));
        Debug.Log(head + "records " + values.records.Count + ": " + records);
        Debug.Log(head + "target " + (values.target != null ? values.target.GetType().Name + " on " + values.target.name : "none"));
        Debug.Log(head + "motion " + (values.motion != null ? values.motion.name + " " + Number(values.motion.length) : "none"));
        Application.Quit();
    }
}
