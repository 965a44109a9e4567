using NerraEngine;

namespace Nerra.Tests
{
    // Fields animation curves bind: a float, a bool, a byte and a nested record.
    public class AnimatedFields : MonoBehaviour
    {
        public bool on;
        public byte small;
        public float speed;
        public double precise;
        public Pair pair;
    }

    public class DerivedAnimatedFields : AnimatedFields
    {
        public float extra;
    }

    public class OtherAnimatedFields : MonoBehaviour
    {
        public float b;
    }
}

namespace Nerra.Tests
{
    // Counts the notifications of animated field writes.
    public class AnimatedNotifyCounter : MonoBehaviour
    {
        public float speed;
        public int applied;

        void OnDidApplyAnimationProperties()
        {
            applied++;
        }
    }
}
