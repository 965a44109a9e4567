// The screen-space occlusion's sample sets, also the pass of the occlusion shader that takes them.
public enum OcclusionSampleLevel
{
    Low = 0,
    Medium = 1,
    High = 2,
}
