namespace NerraEngine
{
    // A rotation: the vector part x, y, z first, the scalar part w last. Zero-filled it is all zeros,
    // not the identity.
    public struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }
    }
}
