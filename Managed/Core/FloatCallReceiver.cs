using System;

namespace NerraEngine
{
    // Every instance member whose internal call answers a float tests its receiver here first:
    //     get { FloatCallReceiver.Test(this); return INTERNAL_get_value(); }
    // A null receiver (reachable through an open delegate or reflection) raises NullReferenceException
    // without a message of its own before the engine is reached. Static members test nothing.
    internal static class FloatCallReceiver
    {
        internal static void Test(object receiver)
        {
            if (receiver == null)
                throw new NullReferenceException();
        }
    }
}
