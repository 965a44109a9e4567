using System;
using NerraEngine;

namespace Wrenloft.Effects.Trails
{
    // One recorded point of a ribbon. A new point has every field zero.
    public class WLTrailPoint
    {
        // Facing stored with the point when the fixed facing is in use.
        public Vector3 facing;
        public Vector3 position;
        // Running number within the ribbon, 0 for the first.
        public int sequenceNumber;
        float age;
        // Path length from the ribbon's first point to this one.
        float pathLength;

        public float Age
        {
            get { return age; }
            set { age = value; }
        }

        public float PathLength
        {
            get { return pathLength; }
            set { pathLength = value; }
        }

        public virtual void Update(float deltaTime)
        {
            age += deltaTime;
        }
    }

    // A point that moves at its own velocity as it ages; a zero time step stops both.
    public class DriftingTrailPoint : WLTrailPoint
    {
        // World units per second.
        public Vector3 driftVelocity;

        public override void Update(float deltaTime)
        {
            Age += deltaTime;
            position += driftVelocity * deltaTime;
        }
    }

    // A control point of the spline trail.
    public class SplineControlPoint
    {
        public Vector3 position;
        // Facing used when the fixed facing is on.
        public Vector3 facing;
    }

    // The drawing settings of one trail renderer; its material is also the key under which ribbons merge.
    [Serializable]
    public class RibbonSettings
    {
        public Material material;
        // Half-width against the life parameter.
        public AnimationCurve sizeCurve = new AnimationCurve();
        public Gradient colorGradient;
        // Seconds a point lives.
        public float lifeSpan = 1;
        public bool linearSize;
        public float sizeAtBirth;
        public float sizeAtDeath;
        public bool linearColor;
        public Color colorAtBirth;
        public Color colorAtDeath;
        // Size and colour follow the position along the ribbon instead of the point's age.
        public bool sizeSpansRibbon;
        public bool colorSpansRibbon;
        // World length of one texture repeat; 0 or less stretches the texture once over the ribbon.
        public float uvLengthScale;
        public bool fixedFacing;
        // Normalised before use.
        public Vector3 facingDirection;
        // The fixed facing is a direction in the renderer's local space.
        public bool facingIsLocal;
    }
}
