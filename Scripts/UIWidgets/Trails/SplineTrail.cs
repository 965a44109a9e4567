using NerraEngine;

namespace Wrenloft.Effects.Trails
{
    // A smooth trail from few samples: a control point every minKnotSpacing travelled, the newest following the
    // object each frame, and pointsPerSpan ribbon points laid on a rational cubic curve between neighbours.
    // Control point i stands at ribbon point i * (pointsPerSpan + 1).
    public class SplineTrail : TrailRenderer_Base
    {
        // End points weigh 1 - HandleWeight on the curve, the handles HandleWeight.
        const float HandleWeight = 0.3f;

        [System.NonSerialized] public RingList<SplineControlPoint> controlKnots;
        public float minKnotSpacing = 0.1f;
        // At least 2 are kept: one control point alone has no span.
        public int knotCapacity = 15;
        public int pointsPerSpan = 4;
        [System.NonSerialized] public Vector3 previousPosition;
        [System.NonSerialized] public float travelled;

        int KnotCapacity
        {
            get { return knotCapacity < 2 ? 2 : knotCapacity; }
        }

        protected override void Start()
        {
            previousPosition = cachedTransform.position;
        }

        protected override void Update()
        {
            if (emittedLastFrame && controlKnots != null)
            {
                Vector3 position = cachedTransform.position;
                travelled += Vector3.Distance(position, previousPosition);
                if (!Mathf.NearlyEqual(travelled, 0) && travelled >= minKnotSpacing)
                {
                    AppendControlKnot(position);
                    travelled = 0;
                }
                else if (controlKnots.Count > 0)
                {
                    SplineControlPoint newest = controlKnots[controlKnots.Count - 1];
                    newest.position = position;
                    if (settings.fixedFacing)
                        newest.facing = FixedFacing();
                }
                previousPosition = position;
            }
            base.Update();
        }

        protected override void EmissionStarted()
        {
            previousPosition = cachedTransform.position;
            travelled = 0;
            controlKnots = new RingList<SplineControlPoint>(KnotCapacity);
            SplineControlPoint first = new SplineControlPoint();
            first.position = previousPosition;
            if (settings.fixedFacing)
                first.facing = FixedFacing();
            controlKnots.Add(first);
            AppendPoint(new WLTrailPoint(), previousPosition);
            AppendControlKnot(previousPosition);
        }

        public override void Reset()
        {
            base.Reset();
            minKnotSpacing = 0.1f;
            knotCapacity = 15;
            pointsPerSpan = 4;
        }

        // The ribbon points of one more span, all at the position, then the control point closing it.
        public void AppendControlKnot(Vector3 position)
        {
            for (int i = 0; i < SpanPoints + 1; ++i)
                AppendPoint(new WLTrailPoint(), position);
            SplineControlPoint knot = new SplineControlPoint();
            knot.position = position;
            if (settings.fixedFacing)
                knot.facing = FixedFacing();
            controlKnots.Add(knot);
        }

        int SpanPoints
        {
            get { return pointsPerSpan < 0 ? 0 : pointsPerSpan; }
        }

        // Lays the active ribbon on the curve; fading ribbons keep their last shape.
        protected override void AdvanceRibbon(TrailRibbon ribbon, float deltaTime)
        {
            if (ribbon != activeRibbon || controlKnots == null)
                return;
            RingList<SplineControlPoint> knots = controlKnots;
            RingList<WLTrailPoint> points = ribbon.points;
            int spans = SpanPoints;
            int c = knots.Count;
            bool fixedFacing = settings.fixedFacing;
            int k = 0;
            for (int i = 0; i < c; ++i)
            {
                Vector3 here = knots[i].position;
                WLTrailPoint start = points[k];
                start.position = here;
                if (fixedFacing)
                    start.facing = knots[i].facing;
                k += 1;
                if (i >= c - 1)
                    continue;
                Vector3 there = knots[i + 1].position;
                float h = Vector3.Distance(here, there) / 2;
                Vector3 before = i == 0 ? here : knots[i - 1].position;
                Vector3 outgoing = here + (there - before).normalized * h;
                Vector3 after = i + 1 == c - 1 ? here : knots[i + 2].position;
                Vector3 incoming = i + 1 == c - 1 ? there + (here - there).normalized * h
                                                  : there + (here - after).normalized * h;
                WLTrailPoint a = points[k - 1];
                WLTrailPoint z = points[k - 1 + spans + 1];
                for (int j = 0; j < spans; ++j)
                {
                    float t = (float)(j + 1) / (spans + 1);
                    WLTrailPoint p = points[k];
                    p.position = CurveValue(here, outgoing, incoming, there, t);
                    p.Age = Mathf.Lerp(a.Age, z.Age, t);
                    if (fixedFacing)
                        p.facing = Vector3.Lerp(a.facing, z.facing, t);
                    k += 1;
                }
            }
            // The newest span's path lengths follow its new shape; older spans keep theirs.
            int last = (c - 1) + (c - 1) * spans;
            int first = last - spans - 1;
            if (first < 0)
                return;
            float length = points[first].PathLength;
            for (int index = first + 1; index < last + 1; ++index)
            {
                length += Vector3.Distance(points[index].position, points[index - 1].position);
                points[index].PathLength = length;
            }
        }

        // The rational cubic curve from e0 to e1 with handles h0, h1.
        public static Vector3 CurveValue(Vector3 e0, Vector3 h0, Vector3 h1, Vector3 e1, float t)
        {
            float u = 1 - t;
            float ends = 1 - HandleWeight;
            float b0 = ends * Mathf.Pow(u, 3);
            float b1 = HandleWeight * 3 * Mathf.Pow(u, 2) * t;
            float b2 = HandleWeight * 3 * u * Mathf.Pow(t, 2);
            float b3 = ends * Mathf.Pow(t, 3);
            return (e0 * b0 + h0 * b1 + h1 * b2 + e1 * b3) / (b0 + b1 + b2 + b3);
        }

        protected override void AfterShift(Vector3 offset)
        {
            previousPosition += offset;
            if (controlKnots == null)
                return;
            for (int i = 0; i < controlKnots.Count; ++i)
                controlKnots[i].position += offset;
        }

        protected override int RibbonCapacity()
        {
            return KnotCapacity + KnotCapacity * SpanPoints;
        }
    }
}
