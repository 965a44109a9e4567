// Native code reads and writes the fields of these records.
#pragma warning disable 169, 414, 649

namespace NerraEngine
{
    internal class SendMouseEvents
    {
        // What a camera's pick found under the mouse.
        private struct MouseHit
        {
            public GameObject target;
            public Camera camera;
        }

        private static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
        }
    }
}
