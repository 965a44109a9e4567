// The shader property names of the effect shaders (Shaders/): one name per role that several effects share.
public static class EffectProperties
{
    // The blit source and the texture the drawing routines hand over.
    public const string Source = "_MainTex";
    // The one strength scalar (or strength vector) of the effects.
    public const string Strength = "_Strength";
    // Also the float that the menus' particle burst fades.
    public const string Intensity = "_Intensity";
    // The menus' tint colour and the four-circle effect's edge value and circles.
    public const string Tint = "_TintColor";
    public const string Edge = "_Edge";
    public const string Circle1 = "_Circle1";
    public const string Circle2 = "_Circle2";
    public const string Circle3 = "_Circle3";
    public const string Circle4 = "_Circle4";
    // The direction a material is given by the direction-to-material behaviour.
    public const string Direction = "_Direction";
    public const string Overlay = "_Overlay";
    public const string Range = "_Range";
    public const string WorkTexture = "_WorkTex";
    public const string Sensitivity = "_Sensitivity";
    public const string FilterA = "_FilterA";
    public const string FilterB = "_FilterB";
    public const string FilterC = "_FilterC";
    public const string FilterD = "_FilterD";
    public const string FilterColour = "_FilterColor";
    // The frustum fog's.
    public const string FrustumCorners = "_FrustumCorners";
    public const string CameraPosition = "_CameraWS";
    public const string FogDistance = "_FogDistance";
    public const string FogHeight = "_FogHeight";
    public const string FogDensity = "_FogDensity";
    public const string FogColour = "_FogColor";
    // The occlusion shading's.
    public const string ViewRay = "_ViewRay";
    public const string InverseProjection = "_InverseProjection";
    public const string Pattern = "_PatternTex";
    public const string Radius = "_Radius";
    public const string RadiusSquared = "_Radius2";
    public const string OcclusionParameter = "_OcclusionParam";
    public const string BlurDirection = "_BlurDirection";
    public const string OcclusionImage = "_OcclusionTex";
    // The light shafts'.
    public const string BlurStep = "_BlurStep";
    public const string LightPosition = "_LightPosition";
    public const string Falloff = "_Falloff";
    public const string SkyCopy = "_SkyCopy";
    public const string ShaftColour = "_ShaftColor";
    public const string Shafts = "_ShaftsTex";
    // The glow effects'.
    public const string Threshold = "_Threshold";
    public const string BrightMask = "_BrightMask";
    public const string Offsets = "_Offsets";
    public const string ThresholdPair = "_ThresholdPair";
    public const string StreakTint = "_StreakTint";
    public const string Saturation = "_Saturation";
    public const string Stretch = "_Stretch";
    public const string TintA = "_TintA";
    public const string TintB = "_TintB";
    public const string TintC = "_TintC";
    public const string TintD = "_TintD";
    public const string SecondTexture = "_SecondTex";
    public const string VignetteAmount = "_VignetteAmount";
    // The depth of field effects' (the bokeh sprite is the Source name).
    public const string Curve = "_CurveParams";
    public const string NearBlur = "_NearBlurTex";
    public const string LowResolution = "_LowResTex";
    public const string ScatterSource = "_ReducedTex";
    public const string ScatterScalar = "_ScatterScalar";
    public const string ScatterVector = "_ScatterVector";
    public const string ScatterNear = "_NearTex";
    public const string PointBuffer = "_PointBuffer";
    public const string TargetSize = "_TargetSize";
    public const string InverseSize = "_InverseSize";
    public const string Extrusion = "_Extrusion";
    public const string SpotThreshold = "_SpotThreshold";
    public const string DefocusTexture = "_DefocusTex";
    public const string MediumTexture = "_MediumTex";
    public const string ForegroundTexture = "_ForegroundTex";
    public const string ForegroundSource = "_ForegroundSourceTex";
    public const string LowTexture = "_LowTex";
    public const string Spots = "_SpotsTex";
    public const string QuadScale = "_QuadScale";
    public const string BokehStrength = "_BokehStrength";
    // The tone mapping's.
    public const string Exposure = "_Exposure";
    public const string RangeScale = "_RangeScale";
    public const string CurveTexture = "_CurveTex";
    public const string AdaptSpeed = "_AdaptSpeed";
    public const string AdaptParameters = "_AdaptParams";
    public const string AdaptedLuminance = "_AdaptedTex";
    // The colour lookup blend's.
    public const string Lookup = "_LookupTex";
    public const string NextLookup = "_NextLookupTex";
    public const string Mask = "_MaskTex";
    public const string LookupInverseSize = "_LookupInvSize";
    public const string LookupInverseWidth = "_LookupInvWidth";
    public const string LookupSizeLess2 = "_LookupSizeLess2";
    public const string LookupInner = "_LookupInner";
    public const string Blend = "_Blend";
    // The curve grading's (the saturation is Saturation).
    public const string RgbCurves = "_RgbTex";
    public const string RgbDepthCurves = "_RgbDepthTex";
    public const string DepthCurve = "_ZCurveTex";
    public const string SelectSource = "_SelectSource";
    public const string SelectTarget = "_SelectTarget";
    // The 3D lookup's.
    public const string Volume = "_VolumeTex";
    public const string VolumeScale = "_VolumeScale";
    public const string VolumeOffset = "_VolumeOffset";
    // The noise texture of the velocity blur and the noise grain.
    public const string Noise = "_NoiseTex";
    // The vignette's, the blur blends' and the noise grain's.
    public const string Blurred = "_BlurredTex";
    public const string BlurAmount = "_BlurAmount";
    public const string Bias = "_Bias";
    public const string InverseLimit = "_InverseLimit";
    public const string FullSize = "_FullSizeTex";
    public const string Parameter = "_Parameter";
    public const string EdgeA = "_EdgeA";
    public const string EdgeB = "_EdgeB";
    public const string EdgeC = "_EdgeC";
    public const string ChannelIntensity = "_ChannelIntensity";
    public const string MidPoint = "_MidPoint";
    public const string Tiling = "_Tiling";
    public const string FrameNumber = "_FrameNumber";
}
