using NerraEngine;

// The sample camera's edge smoothing: mode 1 (the edge-aware filter) with its shipped shaders and the default
// parameters; flat areas stay as they are.
public class SampleEdgeSmoothing : EdgeSmoothingEffect
{
    void Awake()
    {
        modeShader0 = Shader.Find("Hidden/EdgeSmoothing0");
        modeShader1 = Shader.Find("Hidden/EdgeSmoothing1");
        modeShader2 = Shader.Find("Hidden/EdgeSmoothing2");
        modeShader3 = Shader.Find("Hidden/EdgeSmoothing3");
        modeShader4 = Shader.Find("Hidden/EdgeSmoothing4");
        modeShader5 = Shader.Find("Hidden/EdgeSmoothing5");
        modeShader6 = Shader.Find("Hidden/EdgeSmoothing6");
        smoothingMode = SmoothingMode.EdgeAware;
    }
}
