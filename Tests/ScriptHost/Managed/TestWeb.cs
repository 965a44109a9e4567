using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests.Host
{
    // A loopback HTTP server whose routes the test sets, and the main run loop that moves requests on.
    public static class TestWeb
    {
        // Serves the body with the status at the path from now on (other paths answer 404); the URL.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Serve(string path, int status, byte[] body);

        // Serves the body at the path with status 200, sending the first half at once and the rest once
        // OpenGate is called; GateOutcome: 0 waiting, 1 the client closed first, 2 the body was sent, -1
        // neither within ten seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string ServeGated(string path, byte[] body);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenGate(string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GateOutcome(string path);

        // The last request for the path: its method, then each header as "Name: value".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] RequestHeaders(string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] RequestBody(string path);

        // Every request's path and query so far, in arrival order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] RequestTargets();

        // Turns the main run loop until the request is done; false after ten seconds.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RunUntilDone(WWW www);

        // Calls other threads handed to the main thread that its run loop has not run yet.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PendingMainThreadCalls();

        // References of the script's native request; 0 when it holds none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ReferenceCount(WWW www);
    }

    // Image files made for a test, and what a texture holds natively.
    public static class TestImages
    {
        // Rows top first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] EncodePNG(byte[] rgba, int width, int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] EncodeJPEG(byte[] rgb, int width, int height, int quality);

        // Level 0 of image 0 as stored: rows bottom first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] TexturePixels(Texture2D texture);

        // Width, height, format, readable (1 or 0).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] TextureState(Texture2D texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long PeakAllocatorBytes();
    }

    // The log's reports with what a listener does not see.
    public static class TestLog
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BeginReportCapture();

        // "report|mode|instance id|file|line|message" per report (mode in hex), then "console|text" per print.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] EndReportCapture();

        // What the action reports and prints; a throw ends the capture and passes on.
        public static string[] Captured(System.Action action)
        {
            BeginReportCapture();
            try
            {
                action();
            }
            catch
            {
                EndReportCapture();
                throw;
            }
            return EndReportCapture();
        }
    }

    public static class TestSettings
    {
        // Sets the loaded build settings' development-build flag; false when none are loaded.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SetDebugBuild(bool debugBuild);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool LoadedDebugBuild();
    }
}
