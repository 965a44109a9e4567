using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GenericInstances;
using NerraEngine;
using NUnit.Framework;
using Wrenloft.Effects.Trails;

namespace Nerra.Tests.Scripts.Hosted.Fighters
{
    // The trail samples in real frames of 0.25 s with input fed as the shell feeds it; the level's cameras
    // parked behind a main camera of the fixture's own.
    [TestFixture]
    public class TrailSampleTests
    {
        const float Frame = 0.25f;

        readonly List<GameObject> made = new List<GameObject>();
        readonly List<Camera> parked = new List<Camera>();
        Camera main;

        [SetUp]
        public void OwnMainCamera()
        {
            for (Camera level = Camera.main; level != null; level = Camera.main)
            {
                parked.Add(level);
                level.enabled = false;
            }
            GameObject eye = Make("Sample camera");
            eye.tag = "MainCamera";
            main = eye.AddComponent<Camera>();
            main.transform.position = new Vector3(0, 0, -10);
            main.orthographic = true;
            main.orthographicSize = 1;
            main.nearClipPlane = 1;
            main.farClipPlane = 21;
            main.cullingMask = 0;
            TestInput.Reset();
            DrivenFrames.SettleFrameTime(Frame);
        }

        [TearDown]
        public void Drop()
        {
            TestInput.Reset();
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (Camera camera in parked)
                camera.enabled = true;
            parked.Clear();
            TestHost.DrivenFrameLoop(1, Frame);
        }

        GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        Trail MakeTrail(string name, Transform parent)
        {
            GameObject go = Make(name);
            if (parent != null)
                go.transform.parent = parent;
            go.transform.localPosition = Vector3.zero;
            Trail trail = go.AddComponent<Trail>();
            trail.minPointSpacing = 0.05f;
            trail.settings.lifeSpan = 100;
            return trail;
        }

        static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, Frame);
        }

        [Test]
        public void ThePointerEmitsOnlyWhileTheButtonIsHeldAndFollowsTheMouse()
        {
            MouseTrailPointer pointer = Make("Pointer").AddComponent<MouseTrailPointer>();
            Trail first = MakeTrail("First", null);
            Trail second = MakeTrail("Second", null);
            first.Emitting = true;
            second.Emitting = true;
            pointer.Trails.Add(first);
            pointer.Trails.Add(second);
            pointer.transform.position = new Vector3(5, 5, 5);
            TestInput.SetMousePosition(main.pixelWidth / 2.0f, main.pixelHeight / 2.0f);
            Frames(1);
            Assert.IsFalse(first.Emitting, "button up");
            Assert.IsFalse(second.Emitting);
            Assert.AreEqual(new Vector3(5, 5, 5), pointer.transform.position, "stays while up");
            TestInput.SetKey((int)KeyCode.Mouse0, true);
            Frames(1);
            Assert.IsTrue(first.Emitting, "held");
            Assert.IsTrue(second.Emitting);
            Vector3 at = pointer.transform.position;
            Assert.AreEqual(0.0f, at.x, 1e-4f);
            Assert.AreEqual(0.0f, at.y, 1e-4f);
            Assert.AreEqual(-10.0f + 1.01f, at.z, 1e-4f, "just past the near plane");
            TestInput.SetKey((int)KeyCode.Mouse0, false);
            Frames(1);
            Assert.IsFalse(first.Emitting, "released");
            Assert.IsFalse(second.Emitting);
        }

        // A hopper whose two child trails laid points while it moved up.
        LaneHopper HopperWithPoints(bool shift, out Trail[] trails)
        {
            GameObject go = Make("Hopper");
            LaneHopper hopper = go.AddComponent<LaneHopper>();
            hopper.Step = 1.5f;
            hopper.ShiftTrails = shift;
            trails = new[] { MakeTrail("Left", go.transform), MakeTrail("Right", go.transform) };
            trails[1].transform.localPosition = new Vector3(0.5f, 0, 0);
            foreach (Trail trail in trails)
                trail.Emitting = true;
            for (int i = 0; i < 4; ++i)
            {
                go.transform.position += new Vector3(0, 0.25f, 0);
                Frames(1);
            }
            foreach (Trail trail in trails)
                Assert.GreaterOrEqual(trail.activeRibbon.points.Count, 3, "points laid");
            return hopper;
        }

        static List<Vector3> Points(Trail trail)
        {
            List<Vector3> points = new List<Vector3>();
            RingList<WLTrailPoint> ring = trail.activeRibbon.points;
            for (int i = 0; i < ring.Count; ++i)
                points.Add(ring[i].position);
            return points;
        }

        // Each case: keys pressed in the frame, whether the trails shift; the x move expected.
        [TestCase(new[] { KeyCode.A }, true, 1.5f)]
        [TestCase(new[] { KeyCode.D }, true, -1.5f)]
        [TestCase(new[] { KeyCode.A, KeyCode.D }, true, -1.5f)]
        [TestCase(new[] { KeyCode.A }, false, 1.5f)]
        public void AHopMovesByStepAndCarriesEveryChildTrailsPoints(KeyCode[] keys, bool shift, float move)
        {
            Trail[] trails;
            LaneHopper hopper = HopperWithPoints(shift, out trails);
            Vector3 before = hopper.transform.position;
            List<Vector3>[] pointsBefore = { Points(trails[0]), Points(trails[1]) };
            foreach (KeyCode key in keys)
                TestInput.SetKey((int)key, true);
            Frames(1);
            Vector3 after = hopper.transform.position;
            Assert.AreEqual(before.x + move, after.x, 1e-5f, "moved by the step");
            Assert.AreEqual(before.y, after.y, 1e-5f);
            Vector3 shiftBy = shift ? new Vector3(move, 0, 0) : Vector3.zero;
            for (int t = 0; t < 2; ++t)
            {
                List<Vector3> now = Points(trails[t]);
                for (int i = 0; i < pointsBefore[t].Count; ++i)
                    Assert.AreEqual(pointsBefore[t][i] + shiftBy, now[i], "trail " + t + " point " + i);
            }
            // Held keys are no new press.
            Frames(1);
            Assert.AreEqual(after, hopper.transform.position, "one hop per press");
        }

        HeatGun Gun(float heat)
        {
            GameObject go = Make("Gun");
            go.SetActive(false);
            HeatGun gun = go.AddComponent<HeatGun>();
            gun.SmokeTrail = MakeTrail("Smoke", go.transform);
            gun.SmokeThreshold = 1.0f;
            gun.MaxHeat = 3.0f;
            gun.Heat = heat;
            go.SetActive(true);
            return gun;
        }

        [Test]
        public void TheSmokeEmitsAboveItsThresholdAndCoolsByTheFrameTime()
        {
            HeatGun gun = Gun(2.0f);
            bool[] emitting = new bool[6];
            float[] heat = new float[6];
            for (int i = 0; i < 6; ++i)
            {
                Frames(1);
                emitting[i] = gun.SmokeTrail.Emitting;
                heat[i] = gun.Heat;
            }
            CollectionAssert.AreEqual(new[] { true, true, true, true, false, false }, emitting,
                "2.0, 1.75, 1.5, 1.25 are above 1; 1.0 is not");
            CollectionAssert.AreEqual(new[] { 1.75f, 1.5f, 1.25f, 1.0f, 0.75f, 0.5f }, heat);
            Frames(3);
            Assert.AreEqual(0.0f, gun.Heat, "never below 0");
        }

        [Test]
        public void HeatAboveTheMaximumIsCutToIt()
        {
            HeatGun gun = Gun(10.0f);
            Frames(1);
            Assert.AreEqual(3.0f, gun.Heat);
            Assert.IsTrue(gun.SmokeTrail.Emitting);
        }

        [Test]
        public void AShotFlashesHeatsAndLaunchesAProjectileAndACasing()
        {
            HeatGun gun = Gun(0.0f);
            gun.HeatPerShot = 0.5f;
            gun.ProjectileSpeed = 20.0f;
            GameObject muzzle = Make("Muzzle");
            muzzle.transform.position = new Vector3(1, 2, 3);
            gun.Muzzle = muzzle.transform;
            GameObject eject = Make("Eject");
            eject.transform.position = new Vector3(-1, 0, 0);
            gun.EjectPoint = eject.transform;
            GameObject bullet = Make("Bullet");
            bullet.transform.position = new Vector3(0, -50, 0);
            Rigidbody body = bullet.AddComponent<Rigidbody>();
            body.useGravity = false;
            gun.ProjectilePrefab = body;
            GameObject casing = Make("Casing");
            gun.Casing = casing;
            gun.MuzzleFlash = Make("Flash");
            gun.MuzzleFlash.SetActive(false);

            gun.Fire();
            Assert.IsTrue(gun.MuzzleFlash.activeSelf, "flash shown");
            Assert.AreEqual(0.5f, gun.Heat);
            GameObject shot = GameObject.Find("Bullet(Clone)");
            GameObject shell = GameObject.Find("Casing(Clone)");
            Assert.IsNotNull(shot, "projectile spawned");
            Assert.IsNotNull(shell, "casing spawned");
            made.Add(shot);
            made.Add(shell);
            Assert.AreEqual(new Vector3(1, 2, 3), shot.transform.position);
            Assert.AreEqual(new Vector3(-1, 0, 0), shell.transform.position);
            Frames(1);
            // About a quarter second (the physics' fixed steps) at 20 along the muzzle's forward axis, scattered
            // by at most 0.25.
            Vector3 moved = shot.transform.position - new Vector3(1, 2, 3);
            Assert.AreEqual(5.0f, moved.z, 0.6f, "flew forward: " + moved);
            Assert.AreEqual(0.0f, moved.x, 0.1f);
            Assert.AreEqual(0.0f, moved.y, 0.1f);
            Assert.IsFalse(gun.MuzzleFlash.activeSelf, "hidden again after 0.05 s");
        }

        [Test]
        public void ScheduledDestroysRunThroughTheDelayedInvoke()
        {
            DestroyAfterDelay timed = Make("Timed").AddComponent<DestroyAfterDelay>();
            timed.Delay = 0.6f;
            GameObject flying = Make("Flying");
            Projectile projectile = flying.AddComponent<Projectile>();
            projectile.Lifetime = 0.3f;
            projectile.Speed = 2.0f;
            Frames(1);
            Assert.IsFalse(timed == null, "not yet");
            Assert.IsFalse(projectile == null);
            Assert.AreEqual(0.5f, flying.transform.position.z, 1e-5f, "forward by speed times frame time");
            Frames(2);
            Assert.IsTrue(projectile == null, "the projectile's lifetime passed");
            Assert.IsFalse(timed == null, "0.6 s not passed yet");
            Frames(2);
            Assert.IsTrue(timed == null, "destroyed after its delay");
        }

        [Test]
        public void TheChildDirectionSetterPointsEveryDriftingTrail()
        {
            GameObject go = Make("Director");
            go.transform.eulerAngles = new Vector3(0, 90, 0);
            ChildDirectionSetter setter = go.AddComponent<ChildDirectionSetter>();
            setter.Strength = 2.0f;
            GameObject child = Make("Drifting");
            child.transform.parent = go.transform;
            TimedDriftTrail drifting = child.AddComponent<TimedDriftTrail>();
            Frames(1);
            Assert.AreEqual(2.0f, drifting.driftBase.x, 1e-5f);
            Assert.AreEqual(0.0f, drifting.driftBase.z, 1e-5f);
        }

        TankDriver Tank(out Trail trail)
        {
            GameObject go = Make("Tank");
            go.SetActive(false);
            TankDriver tank = go.AddComponent<TankDriver>();
            tank.TrackMaterial = new Material(TestHost.CreateShader(SheetStage.TextureShader));
            tank.TankAnimator = go.AddComponent<Animator>();
            tank.Controls = Make("Controls").AddComponent<HoverSelectable>();
            trail = MakeTrail("Track trail", go.transform);
            tank.Trails.Add(trail);
            tank.Acceleration = 4.0f;
            tank.MaxSpeed = 5.0f;
            tank.SpeedDecay = 2.0f;
            tank.TurnAcceleration = 4.0f;
            tank.MaxTurn = 2.0f;
            tank.TurnDecay = 2.0f;
            tank.TrackScroll = 0.05f;
            go.SetActive(true);
            return tank;
        }

        // W for a frame of 0.25 s: speed 4 x 0.25 x 2 = 2, a move of 2 x 0.25, tracks by lerp(0, 0.05, 2 / 5),
        // then the decay of 2 x 0.25. D turns 2 degrees (its cap) and decays to 1.5.
        [Test]
        public void TheTankAcceleratesMovesScrollsItsTracksAndDecays()
        {
            Trail trail;
            TankDriver tank = Tank(out trail);
            Frames(1);
            Assert.IsFalse(trail.Emitting, "standing still");
            TestInput.SetKey((int)KeyCode.W, true);
            Frames(1);
            TestInput.SetKey((int)KeyCode.W, false);
            Assert.AreEqual(1.5f, tank.Speed, 1e-5f);
            Assert.AreEqual(0.5f, tank.transform.position.z, 1e-5f);
            Assert.IsTrue(trail.Emitting, "moving");
            Assert.AreEqual(0.02f, tank.TrackMaterial.mainTextureOffset.x, 1e-5f);
            Assert.IsTrue(tank.Controls.enabled);
            TestInput.SetKey((int)KeyCode.D, true);
            Frames(1);
            TestInput.SetKey((int)KeyCode.D, false);
            Assert.AreEqual(1.5f, tank.Turn, 1e-5f, "capped at 2, then decayed");
            Assert.AreEqual(2.0f, tank.transform.eulerAngles.y, 1e-3f);
            Assert.AreEqual(1.0f, tank.Speed, 1e-5f);
            tank.ControlsEnabled = false;
            TestInput.SetKey((int)KeyCode.W, true);
            Frames(1);
            Assert.IsFalse(tank.Controls.enabled, "controls off");
            Assert.AreEqual(0.5f, tank.Speed, 1e-5f, "W is not taken without controls");
            Frames(2);
            Assert.AreEqual(0.0f, tank.Speed);
            Assert.IsFalse(trail.Emitting, "stopped");
        }

        // The camera looks along +z at a 1 x 1 box at the origin whose root is selectable.
        [Test]
        public void TheMarkerSpinsOverAHoveredSelectableAndAClickSelectsIt()
        {
            GameObject target = Make("Selectable");
            target.AddComponent<BoxCollider>();
            HoverSelectable selectable = target.AddComponent<HoverSelectable>();
            GameObject marker = Make("Marker");
            marker.transform.position = new Vector3(3, 3, 3);
            marker.SetActive(false);
            HoverSelector selector = marker.AddComponent<HoverSelector>();
            selector.MarkerTrail = MakeTrail("Marker trail", null);
            selector.SpinDegreesPerSecond = 8.0f;
            marker.SetActive(true);
            TestInput.SetMousePosition(main.pixelWidth / 2.0f, main.pixelHeight / 2.0f);
            Frames(1);
            Assert.AreEqual(Vector3.zero, selector.TargetPoint);
            Assert.AreEqual(Vector3.zero, marker.transform.position, "moved onto the hovered one");
            Assert.AreEqual(new Vector3(1.5f, 1.5f, 1.5f), marker.transform.localScale);
            Assert.AreEqual(2.0f, marker.transform.eulerAngles.y, 1e-3f, "8 degrees a second for 0.25 s");
            Assert.IsTrue(selector.MarkerTrail.Emitting);
            TestInput.SetKey((int)KeyCode.Mouse0, true);
            Frames(1);
            Assert.IsTrue(selectable.IsSelected);
            Assert.AreSame(selectable, selector.Selected);
            TestInput.SetKey((int)KeyCode.Mouse0, false);
            Frames(1);
            Assert.AreEqual(4.0f, marker.transform.eulerAngles.y, 1e-3f, "a selected one is not spun over");
            TestInput.SetMousePosition(2, 2);
            Frames(1);
            Assert.IsFalse(selector.MarkerTrail.Emitting, "nothing under the mouse");
        }

        [Test]
        public void TheSpinAndScrollMoversStepOncePerFrame()
        {
            GameObject spinner = Make("Spinner");
            SpinMover spin = spinner.AddComponent<SpinMover>();
            spin.Speed = 0.5f;
            spin.TurnDegrees = 90.0f;
            GameObject scroller = Make("Scroller");
            ScrollingMover scroll = scroller.AddComponent<ScrollingMover>();
            scroll.ScrollMaterial = new Material(TestHost.CreateShader(SheetStage.TextureShader));
            scroll.Speed = 0.25f;
            scroll.ScrollStep = 0.125f;
            Frames(2);
            // Forward 0.5 along z, a quarter turn, then 0.5 along x.
            Vector3 at = spinner.transform.position;
            Assert.AreEqual(0.5f, at.x, 1e-4f);
            Assert.AreEqual(0.5f, at.z, 1e-4f);
            Assert.AreEqual(180.0f, spinner.transform.eulerAngles.y, 1e-3f);
            Assert.AreEqual(0.5f, scroller.transform.position.z, 1e-5f);
            Assert.AreEqual(0.25f, scroll.ScrollMaterial.mainTextureOffset.x, 1e-6f);
        }
    }
}
