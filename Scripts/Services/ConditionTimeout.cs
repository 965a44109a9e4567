using NerraEngine;
using System;

namespace Vintar.Common
{
    // Waits on the coroutine host while Condition holds (or, without one, until the timeout), counting real
    // time only in focused frames that follow each other closely, and notes when the timeout ran out first.
    public partial class ConditionTimeout
    {
        public Func<bool> Condition { get; set; }
        public float Timeout { get; set; }
        public bool TimedOut { get; set; }
        public bool Done { get; set; }

        // A frame gap of this or more is not counted.
        const float LongestCountedGap = 0.5f;

        public Coroutine Start()
        {
            return CoroutineHost.Start(WaitRoutine());
        }
    }
}
