using System;
using Nerra.Tests.Host;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // Fingers on the shell's view, as a device feeds them: an object is touched at its centre as the input camera
    // of its layer shows it, the point handed to the shell's touch handling in view points (320 x 480 points over
    // the 640 x 960 pixels of ShellSurface, origin top left). Each event is the start of a frame of its own, except
    // a quick tap's begin and end. A tap that begins within DoubleTapInterval of the finger's last release
    // carries the next tap count, as the system counts them.
    public static class GameTouches
    {
        public const int Fingers = 16;
        public const float DoubleTapInterval = 0.35f;
        // A drag's moves: each its own frame.
        public const int DragSteps = 4;

        static readonly bool[] down = new bool[Fingers];
        static readonly Vector2[] at = new Vector2[Fingers];
        static readonly float[] releasedAt = new float[Fingers];
        static readonly int[] taps = new int[Fingers];

        // The object's centre in screen pixels (origin bottom left): its box collider's centre, a widget's
        // centre, or else its position, through the camera of the input camera that draws its layer.
        public static Vector2 ScreenPoint(GameObject target)
        {
            if (target == null)
                throw new ArgumentNullException("target");
            UICamera input = UICamera.FindCameraForLayer(target.layer);
            Camera eye = input != null ? input.boundCamera : null;
            if (eye == null)
                throw new InvalidOperationException("no input camera draws layer " + target.layer + " of " + target.name);
            Vector3 centre = target.transform.position;
            BoxCollider box = target.GetComponent<BoxCollider>();
            UIWidget widget = target.GetComponent<UIWidget>();
            if (box != null)
                centre = target.transform.TransformPoint(box.center);
            else if (widget != null)
                centre = widget.worldCenter;
            Vector3 point = eye.WorldToScreenPoint(centre);
            return new Vector2(point.x, point.y);
        }

        public static bool IsDown(int finger)
        {
            return down[Check(finger)];
        }

        // The finger put down on the object; the frame runs.
        public static void Press(GameObject target, int finger = 0)
        {
            PressAt(ScreenPoint(target), finger);
        }

        public static void PressAt(Vector2 pixels, int finger = 0)
        {
            Begin(pixels, Check(finger));
            GameClock.Step();
        }

        // The finger lifted where it is; the frame runs.
        public static void Release(int finger = 0)
        {
            End(Held(finger));
            GameClock.Step();
        }

        // The finger moved by the pixels (y up); the frame runs.
        public static void MoveBy(float dx, float dy, int finger = 0)
        {
            int held = Held(finger);
            Feed(held, TouchPhase.Moved, at[held] + new Vector2(dx, dy), taps[held]);
            GameClock.Step();
        }

        // Down and up on the object: two frames, or one frame when quick.
        public static void Tap(GameObject target, int finger = 0, bool quick = false)
        {
            TapAt(ScreenPoint(target), finger, quick);
        }

        public static void TapAt(Vector2 pixels, int finger = 0, bool quick = false)
        {
            int f = Check(finger);
            Begin(pixels, f);
            if (!quick)
                GameClock.Step();
            End(f);
            GameClock.Step();
        }

        // Down on the object, DragSteps moves of an equal share of (dx, dy) pixels (y up), then up where the
        // finger ended: each in a frame of its own.
        public static void Drag(GameObject target, float dx, float dy, int finger = 0)
        {
            int f = Check(finger);
            Begin(ScreenPoint(target), f);
            GameClock.Step();
            Vector2 step = new Vector2(dx / DragSteps, dy / DragSteps);
            for (int i = 0; i < DragSteps; ++i)
            {
                Feed(f, TouchPhase.Moved, at[f] + step, taps[f]);
                GameClock.Step();
            }
            End(f);
            GameClock.Step();
        }

        // Every finger still down lifted in one frame, and the tap counts forgotten: a test's end.
        public static void ReleaseAll()
        {
            bool any = false;
            for (int f = 0; f < Fingers; ++f)
            {
                if (down[f])
                {
                    Feed(f, TouchPhase.Canceled, at[f], taps[f]);
                    any = true;
                }
                taps[f] = 0;
                releasedAt[f] = float.NegativeInfinity;
            }
            if (any)
                GameClock.Step();
            // An aged frame after the last lifted touch: frames run without the harness count no touch.
            TestHost.ShellTouchFrame();
        }

        static void Begin(Vector2 pixels, int finger)
        {
            if (down[finger])
                throw new InvalidOperationException("finger " + finger + " is already down");
            float now = Time.realtimeSinceStartup;
            taps[finger] = taps[finger] > 0 && now - releasedAt[finger] <= DoubleTapInterval ? taps[finger] + 1 : 1;
            Feed(finger, TouchPhase.Began, pixels, taps[finger]);
        }

        static void End(int finger)
        {
            Feed(finger, TouchPhase.Ended, at[finger], taps[finger]);
            releasedAt[finger] = Time.realtimeSinceStartup;
        }

        static void Feed(int finger, TouchPhase phase, Vector2 pixels, int tapCount)
        {
            TestHost.ShellTouchEvent(finger, (int)phase, pixels.x / ShellSurface.PixelsPerPoint,
                (ShellSurface.Height - pixels.y) / ShellSurface.PixelsPerPoint, Time.realtimeSinceStartup, tapCount);
            at[finger] = pixels;
            down[finger] = phase != TouchPhase.Ended && phase != TouchPhase.Canceled;
            GameClock.touchesFed = true;
        }

        static int Held(int finger)
        {
            if (!down[Check(finger)])
                throw new InvalidOperationException("finger " + finger + " is not down");
            return finger;
        }

        static int Check(int finger)
        {
            if (finger < 0 || finger >= Fingers)
                throw new ArgumentOutOfRangeException("finger", finger, "the shell has fingers 0 to " + (Fingers - 1));
            return finger;
        }
    }
}
