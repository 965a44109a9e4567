using System;

namespace Vintar.Plugins
{
    // The process-wide set of easing curves, one per EaseType, evaluated through a one-entry cache of the
    // last selected curve. Main thread only.
    public class EasingFunctions
    {
        private static EasingFunctions instance;

        private readonly IEasing[] curves;
        // Each curve's two forms bound once, so that selecting another curve makes no delegate.
        private readonly Func<float, float>[] easeIns;
        private readonly Func<float, float>[] easeOuts;
        private Func<float, float> cachedCurve;
        private EaseDirection cachedDirection;
        private EaseType cachedType;

        private EasingFunctions()
        {
            curves = new IEasing[Enum.GetValues(typeof(EaseType)).Length];
            curves[0] = new LinearEasing();
            curves[1] = new QuadraticEasing();
            curves[2] = new CubicEasing();
            curves[3] = new QuarticEasing();
            curves[4] = new QuinticEasing();
            curves[5] = new SineEasing();
            curves[6] = new ExponentialEasing();
            curves[7] = new CircularEasing();
            easeIns = new Func<float, float>[curves.Length];
            easeOuts = new Func<float, float>[curves.Length];
            for (int i = 0; i < curves.Length && curves[i] != null; ++i)
            {
                easeIns[i] = curves[i].EaseIn;
                easeOuts[i] = curves[i].EaseOut;
            }
            cachedDirection = EaseDirection.In;
            cachedType = EaseType.Linear;
            cachedCurve = easeIns[0];
        }

        public static EasingFunctions Instance
        {
            get
            {
                if (instance == null)
                    instance = new EasingFunctions();
                return instance;
            }
        }

        public IEasing Quadratic
        {
            get { return curves[1]; }
        }

        public IEasing Cubic
        {
            get { return curves[2]; }
        }

        public IEasing Quartic
        {
            get { return curves[3]; }
        }

        public IEasing Quintic
        {
            get { return curves[4]; }
        }

        public IEasing Sine
        {
            get { return curves[5]; }
        }

        public IEasing Exponential
        {
            get { return curves[6]; }
        }

        public IEasing Circular
        {
            get { return curves[7]; }
        }

        // A type outside the enum's values is the caller's error (IndexOutOfRangeException).
        public float Evaluate(EaseType type, EaseDirection direction, float t)
        {
            if (type != cachedType || direction != cachedDirection)
            {
                Func<float, float> curve = direction == EaseDirection.In ? easeIns[(int)type] : easeOuts[(int)type];
                cachedType = type;
                cachedDirection = direction;
                cachedCurve = curve;
            }
            return cachedCurve(t);
        }
    }
}
