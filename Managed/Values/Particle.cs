namespace NerraEngine
{
    // A particle of the legacy particle emitters: fifteen words.
    public struct Particle
    {
        public Vector3 position;
        public Vector3 velocity;
        public float size;
        public float rotation;
        public float angularVelocity;
        public float energy;
        public float startEnergy;
        public Color color;
    }
}
