using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Bridges.CameraMoves
{
    // Ticks one camera move from its Update, as the camera-move runner does from its frame event,
    // noting each frame's time and what the move reported.
    public class MoveTicker : MonoBehaviour
    {
        public CameraMove Move;
        public Action<int> BeforeTick;
        public Action<int> AfterTick;
        public readonly List<float> FrameTimes = new List<float>();
        public int Ticks;

        void Update()
        {
            if (Move == null)
                return;
            ++Ticks;
            if (BeforeTick != null)
                BeforeTick(Ticks);
            FrameTimes.Add(Time.deltaTime);
            Move.Tick();
            if (AfterTick != null)
                AfterTick(Ticks);
        }
    }

    // A perspective camera rendering nothing into a 64 x 48 texture, a move ticker, and the objects a test
    // makes, all destroyed on Dispose.
    sealed class CameraRig : IDisposable
    {
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();
        public readonly Camera Camera;
        public readonly MoveTicker Ticker;
        // What the move's done callback received, in order.
        public readonly List<CameraMove> Done = new List<CameraMove>();
        public readonly List<Camera> DoneCameras = new List<Camera>();
        public int CompletionActions;

        public CameraRig()
        {
            GameObject holder = new GameObject("Move camera");
            made.Add(holder);
            Camera = (Camera)holder.AddComponent(typeof(Camera));
            RenderTexture target = new RenderTexture(64, 48, 0);
            made.Add(target);
            Camera.targetTexture = target;
            Camera.cullingMask = 0;
            // The implicit aspect follows the target only once the camera rendered.
            Camera.aspect = 64.0f / 48.0f;
            Camera.fieldOfView = 60.0f;
            GameObject ticker = TestHost.AddScriptObject("Move ticker", typeof(MoveTicker));
            made.Add(ticker);
            Ticker = ticker.GetComponent<MoveTicker>();
        }

        public Transform Point(string name, Vector3 position)
        {
            GameObject point = new GameObject(name);
            made.Add(point);
            point.transform.position = position;
            return point.transform;
        }

        // Starts the move on the camera with a counted completion action; the ticker then ticks it.
        public void Run(CameraMove move)
        {
            move.SetOnComplete(() => ++CompletionActions);
            move.Start(Camera, (camera, next) => { DoneCameras.Add(camera); Done.Add(next); });
            Ticker.Move = move;
        }

        public void Frames(int count, float frameTime)
        {
            TestHost.DrivenFrameLoop(count, frameTime);
        }

        // The frame times the move saw, summed in its own float arithmetic.
        public float Seconds()
        {
            float sum = 0.0f;
            foreach (float frameTime in Ticker.FrameTimes)
                sum += frameTime;
            return sum;
        }

        // Frames until the move reported done; fails past the limit.
        public void FramesUntilDone(float frameTime, int limit)
        {
            for (int i = 0; i < limit && Done.Count == 0; ++i)
                TestHost.DrivenFrameLoop(1, frameTime);
            NUnit.Framework.Assert.AreEqual(1, Done.Count, "done within " + limit + " frames");
        }

        public void Dispose()
        {
            Ticker.Move = null;
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
        }
    }

    static class Angles
    {
        // Degrees between two directions, in doubles: a float dot product cannot resolve hundredths of a
        // degree.
        public static double Between(Vector3 a, Vector3 b)
        {
            double cx = (double)a.y * b.z - (double)a.z * b.y;
            double cy = (double)a.z * b.x - (double)a.x * b.z;
            double cz = (double)a.x * b.y - (double)a.y * b.x;
            double dot = (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
            return Math.Atan2(Math.Sqrt(cx * cx + cy * cy + cz * cz), dot) * 180.0 / Math.PI;
        }
    }
}
