namespace NerraEngine
{
    // The raw bit pattern of a float, the base of every record hash: -0 and 0 differ, each NaN keeps its bits.
    internal static class FloatBits
    {
        internal static unsafe int Of(float value)
        {
            return *(int*)&value;
        }
    }
}
