// The material property names the camera effects set on their shaders (Shaders/).
public static class CameraEffectProperties
{
    // The blit source.
    public const string Source = "_MainTex";
    // The two ramp effects' ramp and the grey ramp's shift.
    public const string Ramp = "_RampTex";
    public const string RampShift = "_RampOffset";
    // The distortions' turn, centre and radius, and angle in radians.
    public const string Rotation = "_RotationMatrix";
    public const string CenterRadius = "_CenterRadius";
    public const string Angle = "_Angle";
    // The accumulation blur's.
    public const string Accumulation = "_AccumTex";
    public const string AccumulationWeight = "_AccumWeight";
    // The film grain's.
    public const string Grain = "_GrainTex";
    public const string Scratch = "_ScratchTex";
    public const string GrainPlacement = "_GrainOffsetScale";
    public const string ScratchPlacement = "_ScratchOffsetScale";
    public const string GrainStrength = "_GrainStrength";
    // The contrast adaptation's.
    public const string Adaptation = "_AdaptTex";
    public const string CurrentLuminance = "_CurLumTex";
    public const string AdaptParameters = "_AdaptParams";
    // The occlusion's.
    public const string FarCorner = "_FarCorner";
    public const string NoiseScale = "_NoiseScale";
    public const string OcclusionParameters = "_Params";
    public const string BlurOffset = "_BlurOffset";
    public const string Occlusion = "_OcclusionTex";
    public const string Noise = "_NoiseTex";
}
