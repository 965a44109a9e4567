using NerraEngine;

// The sample camera's tone mapping: type 0 at exposure 1.5, so each channel c becomes 1 - exp(-1.5 c).
public class SampleToneMapping : ToneMappingEffect
{
    void Awake()
    {
        mainShader = Shader.Find("Hidden/ToneMapping");
        toneType = ToneMappingType.SimpleReinhard;
        exposureValue = 1.5f;
    }
}
