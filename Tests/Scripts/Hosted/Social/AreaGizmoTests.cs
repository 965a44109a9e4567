using System;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Social
{
    // The area outline on objects with a box collider, in play (the host's mode) and in edit mode.
    [TestFixture]
    public class AreaGizmoTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void Drop()
        {
            TestHost.SetWorldPlaying(true);
            foreach (GameObject go in made)
            {
                if (go != null)
                    NerraEngine.Object.DestroyImmediate(go);
            }
            made.Clear();
        }

        // An object with a box collider and the gizmo, its fields set before it wakes.
        AreaGizmo Area(bool keepInPlay)
        {
            GameObject go = new GameObject("Area");
            made.Add(go);
            go.SetActive(false);
            BoxCollider box = go.AddComponent<BoxCollider>();
            box.center = new Vector3(1, 2, 3);
            box.size = new Vector3(4, 5, 6);
            AreaGizmo gizmo = go.AddComponent<AreaGizmo>();
            gizmo.keepInPlay = keepInPlay;
            go.SetActive(true);
            return gizmo;
        }

        [Test]
        public void ARunningGameKeepsTheGizmoOnlyWhenAskedTo()
        {
            AreaGizmo gone = Area(false);
            GameObject goneObject = gone.gameObject;
            AreaGizmo kept = Area(true);
            Assert.AreEqual(new Color(0, 1, 0, 1), kept.color);
            Assert.AreSame(kept.GetComponent<BoxCollider>(), kept.area, "the area is the object's box collider");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(gone == null, "removed at the frame's end");
            Assert.IsNotNull(goneObject.GetComponent<BoxCollider>(), "its object and area stay");
            Assert.IsTrue(kept != null);

            TestHost.SetWorldPlaying(false);
            AreaGizmo editing = Area(false);
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.IsTrue(editing != null, "outside play it stays");
            Assert.AreSame(editing.GetComponent<BoxCollider>(), editing.area);
        }

        [Test]
        public void TheOutlineIsTheFootprintAtTheCentresHeight()
        {
            Vector3[] corners = AreaGizmo.Outline(new Vector3(1, 2, 3), new Vector3(4, 5, 6));
            CollectionAssert.AreEqual(new[] {
                new Vector3(-1, 2, 0), new Vector3(3, 2, 0), new Vector3(3, 2, 6), new Vector3(-1, 2, 6) }, corners);
            CollectionAssert.AreEqual(corners, AreaGizmo.Outline(new Vector3(1, 2, 3), new Vector3(4, -50, 6)),
                "the size's height is not used");
        }

        static List<Vector3[]> Lines(float[] numbers)
        {
            List<Vector3[]> lines = new List<Vector3[]>();
            for (int i = 0; i + 6 <= numbers.Length; i += 6)
                lines.Add(new[] { new Vector3(numbers[i], numbers[i + 1], numbers[i + 2]),
                    new Vector3(numbers[i + 3], numbers[i + 4], numbers[i + 5]) });
            return lines;
        }

        [Test]
        public void TheEditorsDrawingIsTheClosedOutlineOfTheArea()
        {
            TestHost.SetWorldPlaying(false);
            AreaGizmo gizmo = Area(false);
            Vector3[] corners = AreaGizmo.Outline(new Vector3(1, 2, 3), new Vector3(4, 5, 6));
            TestGizmos.BeginRecording();
            gizmo.gameObject.SendMessage("OnDrawGizmos");
            List<Vector3[]> lines = Lines(TestGizmos.EndRecording());
            Assert.AreEqual(4, lines.Count);
            for (int i = 0; i < 4; ++i)
            {
                Assert.AreEqual(corners[i], lines[i][0], "line " + i);
                Assert.AreEqual(corners[(i + 1) % 4], lines[i][1], "line " + i);
            }

            // Without its area it looks it up again and draws nothing that time.
            gizmo.area = null;
            TestGizmos.BeginRecording();
            gizmo.gameObject.SendMessage("OnDrawGizmos");
            Assert.IsEmpty(TestGizmos.EndRecording());
            Assert.IsNotNull(gizmo.area);
            NerraEngine.Object.DestroyImmediate(gizmo.GetComponent<BoxCollider>());
            gizmo.area = null;
            TestGizmos.BeginRecording();
            gizmo.gameObject.SendMessage("OnDrawGizmos");
            gizmo.gameObject.SendMessage("OnDrawGizmos");
            Assert.IsEmpty(TestGizmos.EndRecording(), "no area, no outline");
        }
    }
}
