using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The stage of a fixture that works on objects of its own under their own cameras: the level's enabled
    // cameras hidden, the clock unscaled and unpaused, the effects at full volume and, for touches, the shell's
    // surface in use with no finger down. Dispose destroys what was made, last first, and puts the rest back;
    // it fails the test when widgets outside any panel made a UI root of their own, which would outlive the
    // test and take their layer from the other cameras.
    public sealed class TouchScene : IDisposable
    {
        public readonly List<NerraEngine.Object> Made = new List<NerraEngine.Object>();
        readonly List<Camera> hidden = new List<Camera>();
        readonly List<UIScaleRoot> rootsBefore;
        readonly float savedVolume;
        readonly bool touches;
        string[] heardBefore = new string[0];

        TouchScene(bool touches)
        {
            this.touches = touches;
            if (touches)
            {
                ShellSurface.Use();
                TestInput.Reset();
            }
            Time.timeScale = 1.0f;
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
            foreach (Camera camera in UITools.FindAllOfType<Camera>())
            {
                if (camera.enabled)
                {
                    camera.enabled = false;
                    hidden.Add(camera);
                }
            }
            savedVolume = VolumeSettings.SoundVolume;
            VolumeSettings.SoundVolume = 1.0f;
            rootsBefore = UITools.FindAllOfType<UIScaleRoot>().ToList();
        }

        // Objects tapped by fingers on the shell's surface.
        public static TouchScene Begin()
        {
            return new TouchScene(true);
        }

        // Objects only drawn and read back: the cameras and the clock, no surface.
        public static TouchScene BeginDrawing()
        {
            return new TouchScene(false);
        }

        public T Add<T>(T made) where T : NerraEngine.Object
        {
            Made.Add(made);
            return made;
        }

        // Once the objects are made: no finger down, the clock settled, the effects silent.
        public void Ready()
        {
            if (touches)
            {
                GameTouches.ReleaseAll();
                UICamera.touchPointers.Clear();
            }
            GameClock.Settle();
            StopEffects();
        }

        // From here Started answers the clips begun since (the sound kit's capture must be on).
        public void ListenFromHere()
        {
            heardBefore = TestAudio.StartedClips();
        }

        // The clips begun since ListenFromHere.
        public string[] Started()
        {
            List<string> now = TestAudio.StartedClips().ToList();
            foreach (string old in heardBefore)
                now.Remove(old);
            return now.ToArray();
        }

        public static void StopEffects()
        {
            foreach (AudioSource source in SoundsManager.EffectSources)
                source.Stop();
        }

        public void Dispose()
        {
            if (touches)
            {
                GameTouches.ReleaseAll();
                UICamera.touchPointers.Clear();
            }
            StopEffects();
            GameSpeedManager.SetPaused(false);
            GameSpeedManager.SetSpeed(1.0f);
            for (int i = Made.Count - 1; i >= 0; --i)
            {
                if (Made[i] != null)
                    NerraEngine.Object.DestroyImmediate(Made[i]);
            }
            Made.Clear();
            foreach (Camera camera in hidden)
            {
                if (camera != null)
                    camera.enabled = true;
            }
            hidden.Clear();
            VolumeSettings.SoundVolume = savedVolume;
            if (touches)
                ShellSurface.Restore();
            List<string> leftRoots = new List<string>();
            foreach (UIScaleRoot root in UITools.FindAllOfType<UIScaleRoot>())
            {
                if (root != null && !rootsBefore.Contains(root))
                {
                    leftRoots.Add(root.name);
                    NerraEngine.Object.DestroyImmediate(root.gameObject);
                }
            }
            if (leftRoots.Count > 0)
                throw new InvalidOperationException("widgets outside a panel made the UI root \"" +
                    string.Join("\", \"", leftRoots.ToArray()) + "\"; put a panel above them");
        }
    }
}
