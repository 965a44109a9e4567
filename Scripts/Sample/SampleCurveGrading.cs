using NerraEngine;

// The sample camera's curve grading with its shipped shaders: a red curve that halves red, identity green and
// blue, and identity depth curves, so each pixel (r, g, b) becomes (r / 2, g, b).
public class SampleCurveGrading : CurveGradingEffect
{
    void Awake()
    {
        simpleShader = Shader.Find("Hidden/CurveGradeSimple");
        depthShader = Shader.Find("Hidden/CurveGradeDepth");
        selectiveShader = Shader.Find("Hidden/CurveGradeSelective");
        redCurve = Line(0.5f);
        greenCurve = Line(1.0f);
        blueCurve = Line(1.0f);
        depthCurve = Line(1.0f);
        depthRedCurve = Line(1.0f);
        depthGreenCurve = Line(1.0f);
        depthBlueCurve = Line(1.0f);
    }

    // The straight line from (0, 0) to (1, slope).
    static AnimationCurve Line(float slope)
    {
        return new AnimationCurve(new Keyframe(0, 0, slope, slope), new Keyframe(1, slope, slope, slope));
    }
}
