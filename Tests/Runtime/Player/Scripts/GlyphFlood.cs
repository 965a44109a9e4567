using System.Diagnostics;
using NerraEngine;
using Debug = NerraEngine.Debug;

// A steady label drawn every frame; in the fifth update's repaint another label asks for one glyph far too
// large for any glyph texture, and the time that label took is logged. Stores "glyph-before.png" at update 3
// and "glyph-after.png" at update 8, then quits.
public class GlyphFlood : MonoBehaviour
{
    private int updates;

    void Update()
    {
        ++updates;
        if (updates == 3)
            Application.CaptureScreenshot("glyph-before.png");
        if (updates == 8)
            Application.CaptureScreenshot("glyph-after.png");
        if (updates == 10)
            Application.Quit();
    }

    void OnGUI()
    {
        GUI.Label(new Rect(10, 10, 200, 30), "Steady");
        if (updates != 5 || Event.current.type != EventType.Repaint)
            return;
        Stopwatch clock = Stopwatch.StartNew();
        GUI.Label(new Rect(10, 100, 600, 600), "<size=12000>W</size>");
        Debug.Log("GlyphFlood: the large glyph's label took " + clock.ElapsedMilliseconds + " ms");
        GUI.Label(new Rect(10, 60, 200, 30), "Later");
    }
}
