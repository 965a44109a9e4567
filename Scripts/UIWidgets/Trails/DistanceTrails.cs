using NerraEngine;

namespace Wrenloft.Effects.Trails
{
    // The distance test of the distance trails: the travelled distance grows by each frame's move and asks for a
    // point once it is at least the spacing (and not exactly 0).
    static class DistanceEmission
    {
        public static bool Step(Vector3 position, ref Vector3 previousPosition, ref float travelled, float spacing)
        {
            travelled += Vector3.Distance(position, previousPosition);
            previousPosition = position;
            if (travelled != 0 && travelled >= spacing)
            {
                travelled = 0;
                return true;
            }
            return false;
        }
    }

    // A point each time the object has moved minPointSpacing; none when emission starts.
    public class Trail : TrailRenderer_Base
    {
        public float minPointSpacing = 0.1f;
        public int pointCapacity = 50;
        [System.NonSerialized] public Vector3 previousPosition;
        [System.NonSerialized] public float travelled;

        protected override void Start()
        {
            previousPosition = cachedTransform.position;
        }

        protected override void Update()
        {
            if (emittedLastFrame)
            {
                Vector3 position = cachedTransform.position;
                if (DistanceEmission.Step(position, ref previousPosition, ref travelled, minPointSpacing))
                    AppendPoint(new WLTrailPoint(), position);
            }
            base.Update();
        }

        protected override void EmissionStarted()
        {
            previousPosition = cachedTransform.position;
            travelled = 0;
        }

        public override void Reset()
        {
            base.Reset();
            minPointSpacing = 0.1f;
        }

        protected override void AfterShift(Vector3 offset)
        {
            previousPosition += offset;
        }

        protected override int RibbonCapacity()
        {
            return pointCapacity;
        }
    }

    // A distance trail whose points drift away each in its own random direction.
    public class DistanceDriftTrail : TrailRenderer_Base
    {
        public float minPointSpacing = 0.1f;
        public int pointCapacity = 50;
        [System.NonSerialized] public Vector3 previousPosition;
        [System.NonSerialized] public float travelled;
        // Speed of each point's random drift.
        public float driftStrength = 1;

        protected override void Start()
        {
            previousPosition = cachedTransform.position;
        }

        protected override void Update()
        {
            if (emittedLastFrame)
            {
                Vector3 position = cachedTransform.position;
                if (DistanceEmission.Step(position, ref previousPosition, ref travelled, minPointSpacing))
                    AppendPoint(new DriftingTrailPoint(), position);
            }
            base.Update();
        }

        protected override void EmissionStarted()
        {
            previousPosition = cachedTransform.position;
            travelled = 0;
        }

        public override void Reset()
        {
            base.Reset();
            minPointSpacing = 0.1f;
            driftStrength = 1;
        }

        // Only drifting points are accepted.
        protected override void PreparePoint(WLTrailPoint point)
        {
            ((DriftingTrailPoint)point).driftVelocity = Random.onUnitSphere * driftStrength;
        }

        protected override void AfterShift(Vector3 offset)
        {
            previousPosition += offset;
        }

        protected override int RibbonCapacity()
        {
            return pointCapacity;
        }
    }

    // A point every emitInterval seconds (at most one a frame); the whole ribbon rises with driftBase and every
    // point drifts on its own. Paused ageing stops the emission and all motion.
    public class TimedDriftTrail : TrailRenderer_Base
    {
        public float emitInterval = 0.1f;
        // Velocity added to every point of the ribbon.
        public Vector3 driftBase = new Vector3(0, 0.5f, 0);
        public float driftStrength = 0.05f;
        public int pointCapacity = 50;
        [System.NonSerialized] public float sinceLastEmit;

        protected override void Start()
        {
            sinceLastEmit = 0;
        }

        protected override void Update()
        {
            if (emittedLastFrame)
            {
                sinceLastEmit += agingPaused ? 0 : Time.deltaTime;
                if (sinceLastEmit >= emitInterval)
                {
                    AppendPoint(new DriftingTrailPoint(), cachedTransform.position);
                    sinceLastEmit = 0;
                }
            }
            base.Update();
        }

        protected override void EmissionStarted()
        {
            sinceLastEmit = 0;
        }

        public override void Reset()
        {
            base.Reset();
            settings.sizeCurve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(0.5f, 0.2f), new Keyframe(1, 0.2f));
            settings.lifeSpan = 6;
            driftBase = new Vector3(0, 0.5f, 0);
            emitInterval = 0.1f;
            driftStrength = 0.05f;
            pointCapacity = 50;
        }

        protected override void PreparePoint(WLTrailPoint point)
        {
            ((DriftingTrailPoint)point).driftVelocity = Random.onUnitSphere * driftStrength;
        }

        protected override void AdvanceRibbon(TrailRibbon ribbon, float deltaTime)
        {
            if (agingPaused)
                return;
            RingList<WLTrailPoint> points = ribbon.points;
            Vector3 step = driftBase * deltaTime;
            for (int i = 0; i < points.Count; ++i)
                points[i].position += step;
        }

        protected override int RibbonCapacity()
        {
            return pointCapacity;
        }
    }
}
