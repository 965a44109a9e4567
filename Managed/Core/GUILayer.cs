using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // The camera component that draws the GUI elements and finds the one under a screen position.
    public sealed class GUILayer : Behaviour
    {
        // The element under the position (x and y in screen pixels) with the largest depth, or null.
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 value);
    }
}
