using System;
using System.Collections.Generic;
using NerraEngine;

namespace Nerra.Bench
{
    // Running camera moves on cameras of their own (glides that never land), ticked by the runner's frame or by a
    // plain loop over the same moves.
    public static class CameraMoveRunnerProbe
    {
        static readonly List<CameraMove> s_Moves = new List<CameraMove>();
        static readonly List<Camera> s_Cameras = new List<Camera>();

        // The runner runs count moves, one per camera; true when it does.
        public static bool Build(int count)
        {
            foreach (Camera camera in s_Cameras)
                CameraMoveRunner.Play(camera, null);
            s_Moves.Clear();
            s_Cameras.Clear();
            for (int i = 0; i < count; ++i)
            {
                Camera camera = new GameObject("bench camera " + i).AddComponent<Camera>();
                CameraMoveTo move = new CameraMoveTo(new Vector3(i, 1.0f, 0.0f), Quaternion.identity, float.MaxValue);
                CameraMoveRunner.Play(camera, move);
                s_Cameras.Add(camera);
                s_Moves.Add(move);
            }
            return CameraMoveRunner.RunningMoves == count;
        }

        public static void RunnerFrames(int frames)
        {
            for (int i = 0; i < frames; ++i)
                CameraMoveRunner.RaiseFrameTick();
        }

        // The baseline: each move's Tick called from a loop.
        public static void LoopFrames(int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                for (int m = 0; m < s_Moves.Count; ++m)
                    s_Moves[m].Tick();
            }
        }
    }
}
