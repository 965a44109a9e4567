using System.Globalization;
using NerraEngine;

// Opens the hinge on its object at start and, once it has opened and its overshoot has settled, logs the
// local x angles of both flaps (in -180 .. 180) once.
public class SampleHinge : MonoBehaviour
{
    TwinHingeAnimator hinge;
    bool opened;
    bool logged;

    void Start()
    {
        hinge = GetComponent<TwinHingeAnimator>();
        if (hinge == null || hinge.leftPart == null || hinge.rightPart == null)
        {
            Debug.LogError("SampleHinge: no hinge with two parts on " + name);
            hinge = null;
            return;
        }
        hinge.Open(() => opened = true);
    }

    void Update()
    {
        if (hinge == null || logged || !opened || hinge.step != null)
            return;
        logged = true;
        Debug.Log(string.Format(CultureInfo.InvariantCulture, "SampleHinge: settled left={0:F3} right={1:F3}", Signed(hinge.leftPart.localEulerAngles.x),
            Signed(hinge.rightPart.localEulerAngles.x)));
    }

    static float Signed(float degrees)
    {
        return degrees > 180.0f ? degrees - 360.0f : degrees;
    }
}
