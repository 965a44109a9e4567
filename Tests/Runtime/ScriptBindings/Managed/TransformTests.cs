using System;
using System.Collections;
using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // While armed, detaches its parent's children when it is disabled. A deactivation tells the
    // components at once, inside the parent's activation step (wake-ups come after the walk).
    public class DetachOnDisable : MonoBehaviour
    {
        public static bool Armed;

        void OnDisable()
        {
            if (Armed && transform.parent != null)
                transform.parent.DetachChildren();
        }
    }

    // A component the walks look for.
    public class Holder : MonoBehaviour
    {
    }

    static class Near
    {
        const float kTolerance = 1e-4f;

        public static void Same(Vector3 expected, Vector3 actual, string what = "")
        {
            Assert.AreEqual(expected.x, actual.x, kTolerance, what + " x");
            Assert.AreEqual(expected.y, actual.y, kTolerance, what + " y");
            Assert.AreEqual(expected.z, actual.z, kTolerance, what + " z");
        }

        // q and -q are the same rotation.
        public static void Same(Quaternion expected, Quaternion actual, string what = "")
        {
            Assert.AreEqual(1.0f, Math.Abs(Quaternion.Dot(expected, actual)), kTolerance,
                what + " expected " + expected + " but was " + actual);
        }

        public static void Same(Matrix4x4 expected, Matrix4x4 actual, string what = "")
        {
            for (int i = 0; i < 16; ++i)
                Assert.AreEqual(expected[i], actual[i], kTolerance, what + " element " + i);
        }
    }

    // Game objects made by a test, destroyed after it.
    public abstract class MadeObjectsFixture
    {
        readonly List<GameObject> made = new List<GameObject>();

        protected Transform Make(string name, Transform parent = null)
        {
            GameObject gameObject = new GameObject(name);
            made.Add(gameObject);
            if (parent != null)
                gameObject.transform.parent = parent;
            return gameObject.transform;
        }

        protected Transform Posed(string name, Transform parent, Vector3 localPosition, Vector3 localEuler,
            Vector3 localScale)
        {
            Transform t = Make(name, parent);
            t.localPosition = localPosition;
            t.localEulerAngles = localEuler;
            t.localScale = localScale;
            return t;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject gameObject in made)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            made.Clear();
        }
    }

    [TestFixture]
    public class TransformPoseTests : MadeObjectsFixture
    {
        Transform a, b, c;

        // Rotated at every level, non-uniform scale in the middle; c is not turned against b, so its world
        // scale has no skew.
        [SetUp]
        public void MakeHierarchy()
        {
            a = Posed("A", null, new Vector3(1, 2, 3), new Vector3(30, 45, 0), new Vector3(2, 2, 2));
            b = Posed("B", a, new Vector3(0, 1, 0), new Vector3(0, 0, 90), new Vector3(1, 3, 1));
            c = Posed("C", b, new Vector3(1, 0, 0), Vector3.zero, new Vector3(0.5f, 0.5f, 0.5f));
        }

        static Matrix4x4 Local(Transform t)
        {
            return Matrix4x4.TRS(t.localPosition, t.localRotation, t.localScale);
        }

        [Test]
        public void WorldValuesAgreeWithTheMatricesAndTheConversions()
        {
            Matrix4x4 world = Local(a) * Local(b) * Local(c);
            Near.Same(world, c.localToWorldMatrix, "localToWorld");
            Near.Same(Matrix4x4.identity, c.worldToLocalMatrix * c.localToWorldMatrix, "worldToLocal");
            Near.Same(world.MultiplyPointAffine(Vector3.zero), c.position, "position");
            Near.Same(a.rotation * b.localRotation, b.rotation, "b rotation");
            Near.Same(a.localRotation * b.localRotation * c.localRotation, c.rotation, "c rotation");
            Near.Same(new Vector3(1, 3, 1), c.lossyScale, "lossy scale");
            Bits.Same(TestHost.PositionOf(c.gameObject), c.position, "the engine's own reading");

            Vector3 p = new Vector3(0.5f, -2, 4);
            Near.Same(world.MultiplyPointAffine(p), c.TransformPoint(p), "point");
            Near.Same(p, c.InverseTransformPoint(c.TransformPoint(p)), "point back");
            Near.Same(c.worldToLocalMatrix.MultiplyPointAffine(p), c.InverseTransformPoint(p), "inverse point");
            Bits.Same(c.TransformPoint(p), c.TransformPoint(p.x, p.y, p.z), "(x, y, z) form");

            // Directions turn with the rotation only: no scale.
            Near.Same(c.rotation * p, c.TransformDirection(p), "direction");
            Near.Same(Quaternion.Inverse(c.rotation) * p, c.InverseTransformDirection(p), "inverse direction");
            Bits.Same(c.InverseTransformDirection(p), c.InverseTransformDirection(p.x, p.y, p.z), "(x, y, z) form");
            Near.Same(c.rotation * Vector3.right, c.right);
            Near.Same(c.rotation * Vector3.up, c.up);
            Near.Same(c.rotation * Vector3.forward, c.forward);
        }

        [Test]
        public void WorldSettersGoThroughTheParents()
        {
            Vector3 target = new Vector3(-4, 5, 6);
            c.position = target;
            Near.Same(target, c.position);
            Near.Same(target, (Local(a) * Local(b) * Local(c)).MultiplyPointAffine(Vector3.zero));

            Quaternion turn = Quaternion.Euler(10, 20, 30);
            b.rotation = turn;
            Near.Same(turn, b.rotation);
            Near.Same(Quaternion.Inverse(a.rotation) * turn, b.localRotation);

            c.eulerAngles = new Vector3(0, 90, 0);
            Near.Same(Quaternion.Euler(0, 90, 0), c.rotation);
            Near.Same(new Vector3(0, 90, 0), c.eulerAngles);
        }

        [Test]
        public void LocalRotationIsNormalisedOnTheWayIn()
        {
            c.localRotation = new Quaternion(0, 0, 0, 2);
            Bits.Same(Quaternion.identity, c.localRotation);
            c.localRotation = new Quaternion(0, 3, 0, 4);
            Bits.Same(new Quaternion(0, 0.6f, 0, 0.8f), c.localRotation);
            c.localRotation = new Quaternion(0, 1e-7f, 0, 0);
            Bits.Same(Quaternion.identity, c.localRotation);
        }

        [Test]
        public void TheChangedFlagIsSetByChangesAndClearedByScripts()
        {
            c.hasChanged = false;
            Assert.IsFalse(c.hasChanged);
            c.localPosition = new Vector3(2, 0, 0);
            Assert.IsTrue(c.hasChanged);
            c.hasChanged = false;
            a.Rotate(0, 10, 0);
            Assert.IsTrue(c.hasChanged, "a change of an ancestor");
        }
    }

    [TestFixture]
    public class TransformMotionTests : MadeObjectsFixture
    {
        [Test]
        public void TranslateMovesAlongTheChosenAxes()
        {
            Transform t = Make("Mover");
            t.rotation = Quaternion.Euler(0, 90, 0);
            Transform other = Make("Axes");
            other.rotation = Quaternion.Euler(0, 0, 90);
            Transform gone = Make("Gone");
            NerraEngine.Object.DestroyImmediate(gone.gameObject);

            object[][] cases =
            {
                new object[] { "local by default", (Action)(() => t.Translate(new Vector3(1, 0, 0))), new Vector3(0, 0, -1) },
                new object[] { "(x, y, z) local", (Action)(() => t.Translate(1, 0, 0)), new Vector3(0, 0, -1) },
                new object[] { "local", (Action)(() => t.Translate(new Vector3(0, 0, 2), RelativeSpace.Local)), new Vector3(2, 0, 0) },
                new object[] { "world", (Action)(() => t.Translate(new Vector3(1, 0, 0), RelativeSpace.World)), new Vector3(1, 0, 0) },
                new object[] { "(x, y, z) world", (Action)(() => t.Translate(1, 0, 0, RelativeSpace.World)), new Vector3(1, 0, 0) },
                new object[] { "null transform", (Action)(() => t.Translate(new Vector3(1, 0, 0), (Transform)null)), new Vector3(1, 0, 0) },
                new object[] { "destroyed transform", (Action)(() => t.Translate(new Vector3(1, 0, 0), gone)), new Vector3(1, 0, 0) },
                new object[] { "another's axes", (Action)(() => t.Translate(new Vector3(1, 0, 0), other)), new Vector3(0, 1, 0) },
                new object[] { "(x, y, z) another's", (Action)(() => t.Translate(1, 0, 0, other)), new Vector3(0, 1, 0) },
            };
            foreach (object[] c in cases)
            {
                t.position = new Vector3(5, 5, 5);
                ((Action)c[1])();
                Near.Same(new Vector3(5, 5, 5) + (Vector3)c[2], t.position, (string)c[0]);
            }
        }

        [Test]
        public void RotateInWorldSpaceTurnsAboutTheWorldAxes()
        {
            Transform world = Make("World");
            Transform local = Make("Local");
            Vector3 e = new Vector3(10, 20, 30);
            world.Rotate(e, RelativeSpace.World);
            local.Rotate(e, RelativeSpace.Local);
            Near.Same(local.rotation, world.rotation, "from the identity");

            Quaternion start = Quaternion.Euler(0, 90, 0);
            world.rotation = start;
            world.Rotate(90, 0, 0, RelativeSpace.World);
            Near.Same(Quaternion.Euler(90, 0, 0) * start, world.rotation, "world: the turn comes first");
            local.rotation = start;
            local.Rotate(90, 0, 0);
            Near.Same(start * Quaternion.Euler(90, 0, 0), local.rotation, "local: the turn comes last");

            // A child turns in world space whatever its parent's rotation.
            Transform parent = Make("Parent");
            parent.rotation = Quaternion.Euler(0, 0, 45);
            Transform child = Make("Child", parent);
            child.localRotation = Quaternion.identity;
            child.Rotate(Vector3.up, 90, RelativeSpace.World);
            Near.Same(Quaternion.AngleAxis(90, Vector3.up) * Quaternion.Euler(0, 0, 45), child.rotation, "axis, world");
            child.localRotation = Quaternion.identity;
            child.Rotate(Vector3.up, 90);
            Near.Same(Quaternion.Euler(0, 0, 45) * Quaternion.AngleAxis(90, Vector3.up), child.rotation, "axis, local");
        }

        [Test]
        public void RotateAroundMovesAboutThePointAndTurns()
        {
            Transform t = Make("Orbit");
            t.position = new Vector3(2, 0, 0);
            t.RotateAround(new Vector3(1, 0, 0), Vector3.up, 90);
            Near.Same(new Vector3(1, 0, -1), t.position);
            Near.Same(Quaternion.AngleAxis(90, Vector3.up), t.rotation);

            // The two-argument forms take radians; a zero axis leaves the rotation.
            t.rotation = Quaternion.identity;
            t.RotateAround(Vector3.up, (float)Math.PI / 2);
            Near.Same(Quaternion.AngleAxis(90, Vector3.up), t.rotation, "radians");
            t.RotateAroundLocal(new Vector3(0, 0, 1), (float)Math.PI);
            Near.Same(Quaternion.AngleAxis(180, Vector3.forward) * Quaternion.AngleAxis(90, Vector3.up), t.rotation,
                "an axis of the parent's space");
            Quaternion before = t.rotation;
            t.RotateAround(new Vector3(0, 0.001f, 0), 1.0f);
            t.RotateAroundLocal(Vector3.zero, 1.0f);
            Bits.Same(before, t.rotation, "no axis");
            t.RotateAround(Vector3.zero, Vector3.zero, 90);
            Bits.Same(before, t.rotation, "no axis, about a point");
        }

        [Test]
        public void SettingAnAxisTurnsItOntoTheValueWhateverTheRotationWas()
        {
            Transform t = Make("Axes");
            Vector3 v = new Vector3(1, 2, -2);
            foreach (Quaternion start in new[] { Quaternion.identity, Quaternion.Euler(40, -70, 15) })
            {
                t.rotation = start;
                t.right = v;
                Near.Same(v.normalized, t.right, "right from " + start);
                Near.Same(Quaternion.FromToRotation(Vector3.right, v), t.rotation, "right from " + start);
                t.up = v;
                Near.Same(v.normalized, t.up, "up from " + start);
                t.forward = v;
                Near.Same(v.normalized, t.forward, "forward from " + start);
                Assert.AreEqual(0.0f, t.right.y, 1e-5f, "forward keeps the x axis level");
            }
        }

        [Test]
        public void LookAtTurnsTheZAxisTowardsTheTarget()
        {
            Transform t = Make("Looker");
            t.position = new Vector3(1, 1, 1);
            t.rotation = Quaternion.Euler(10, 20, 30);
            Quaternion start = t.rotation;
            t.LookAt(new Vector3(1, 1, 1));
            Bits.Same(start, t.rotation, "the own position");
            t.LookAt((Transform)null);
            Bits.Same(start, t.rotation, "null");
            Transform gone = Make("Gone");
            gone.position = new Vector3(9, 9, 9);
            NerraEngine.Object.DestroyImmediate(gone.gameObject);
            t.LookAt(gone);
            Bits.Same(start, t.rotation, "destroyed");

            t.LookAt(new Vector3(4, 1, 5));
            Near.Same(new Vector3(0.6f, 0, 0.8f), t.forward);
            Near.Same(Vector3.up, t.up, "up stays up");

            // Along the up vector there is no frame: the plain turn of the z axis onto the direction.
            t.LookAt(new Vector3(1, 4, 1));
            Near.Same(Vector3.up, t.forward, "along up");
            Near.Same(Quaternion.FromToRotation(Vector3.forward, Vector3.up), t.rotation, "along up");
            t.LookAt(new Vector3(3, 1, 1), Vector3.right);
            Near.Same(Vector3.right, t.forward, "along a given up");

            Transform target = Make("Target");
            target.position = new Vector3(1, 1, -5);
            t.LookAt(target);
            Near.Same(Vector3.back, t.forward, "a transform");
            t.LookAt(target, Vector3.right);
            Near.Same(Vector3.back, t.forward, "a transform with up");
            Near.Same(Vector3.right, t.up, "a transform with up");
        }
    }

    [TestFixture]
    public class TransformHierarchyTests : MadeObjectsFixture
    {
        static string Order(Transform parent)
        {
            List<string> names = new List<string>();
            foreach (Transform child in parent)
                names.Add(child.name);
            return string.Join(" ", names.ToArray());
        }

        [Test]
        public void ParentingKeepsTheWorldPoseAndRefusesLoops()
        {
            Transform root = Posed("Root", null, new Vector3(1, 2, 3), new Vector3(0, 45, 0), new Vector3(2, 2, 2));
            Transform child = Make("Child");
            child.position = new Vector3(4, 0, 0);
            child.parent = root;
            Assert.IsTrue(child.parent == root);
            Assert.IsTrue(TestHost.ParentOf(child.gameObject) == root.gameObject);
            Near.Same(new Vector3(4, 0, 0), child.position);
            Near.Same(new Vector3(0.5f, 0.5f, 0.5f), child.localScale);
            Near.Same(Quaternion.identity, child.rotation);

            Transform grandchild = Make("Grandchild", child);
            Assert.IsTrue(grandchild.root == root);
            Assert.IsTrue(root.root == root);
            Assert.IsTrue(grandchild.IsChildOf(root));
            Assert.IsTrue(grandchild.IsChildOf(grandchild));
            Assert.IsFalse(root.IsChildOf(grandchild));
            Assert.Throws<NullReferenceException>(() => root.IsChildOf(null));

            // The own descendant as parent changes nothing.
            root.parent = grandchild;
            Assert.IsTrue(root.parent == null);
            Assert.IsTrue(grandchild.parent == child);
            Near.Same(new Vector3(1, 2, 3), root.position);

            // A destroyed parent counts as none: the transform becomes a root where it stands.
            Transform gone = Make("Gone");
            NerraEngine.Object.DestroyImmediate(gone.gameObject);
            child.parent = gone;
            Assert.IsTrue(child.parent == null);
            Near.Same(new Vector3(4, 0, 0), child.position);
            Assert.AreEqual(0, root.childCount);
            Assert.Throws<NullReferenceException>(() => gone.parent = root, "the receiver is required");
        }

        [Test]
        public void SiblingOrderMovesWithinTheParentsList()
        {
            Transform parent = Make("Parent");
            Transform a = Make("a", parent), b = Make("b", parent), c = Make("c", parent);
            Assert.AreEqual("a b c", Order(parent));

            object[][] cases =
            {
                new object[] { (Action)(() => c.SetSiblingIndex(-5)), "c a b" },
                new object[] { (Action)(() => c.SetSiblingIndex(1000)), "a b c" },
                new object[] { (Action)(() => a.SetSiblingIndex(1)), "b a c" },
                new object[] { (Action)(() => a.SetSiblingIndex(2)), "b c a" },
                new object[] { (Action)(() => a.SetAsFirstSibling()), "a b c" },
                new object[] { (Action)(() => a.SetAsLastSibling()), "b c a" },
                new object[] { (Action)(() => c.SetSiblingIndex(0)), "c b a" },
            };
            foreach (object[] step in cases)
            {
                a.hasChanged = b.hasChanged = c.hasChanged = false;
                ((Action)step[0])();
                Assert.AreEqual((string)step[1], Order(parent));
                Assert.IsTrue(a.hasChanged || b.hasChanged || c.hasChanged, "the move notifies: " + step[1]);
            }
            Assert.AreEqual(1, b.GetSiblingIndex());
            Assert.AreEqual(0, parent.GetSiblingIndex(), "no parent");

            // Without a parent, or alone under one, nothing moves.
            parent.SetSiblingIndex(3);
            parent.SetAsLastSibling();
            Transform only = Make("only", Make("Single"));
            only.SetSiblingIndex(-1);
            only.SetAsFirstSibling();
            Assert.AreEqual(0, only.GetSiblingIndex());
        }

        [Test]
        public void ChildrenByIndexByPathAndByEnumeration()
        {
            Transform parent = Make("Parent");
            Transform a = Make("a", parent), b = Make("b", parent);
            Transform deep = Make("deep", b);
            Assert.AreEqual(2, parent.childCount);
            Assert.AreEqual(2, parent.GetChildCount());
            Assert.IsTrue(parent.GetChild(1) == b);
            foreach (int index in new[] { 2, -1, int.MinValue })
            {
                NerraException raised = Assert.Throws<NerraException>(() => parent.GetChild(index), index.ToString());
                Assert.AreEqual("Transform child out of bounds", raised.Message);
            }

            Assert.IsTrue(parent.Find("b/deep") == deep);
            Assert.IsTrue(parent.FindChild("a") == a);
            Assert.IsTrue(deep.Find("..") == b);
            Assert.IsTrue(deep.Find("../../a") == a);
            Assert.IsNull(parent.Find("missing"));
            Assert.IsNull(parent.Find("b/missing"));

            // A childless transform yields nothing; Current before the first step asks for child -1.
            IEnumerator none = deep.GetEnumerator();
            Assert.AreEqual("Transform child out of bounds",
                Assert.Throws<NerraException>(() => { object unused = none.Current; }).Message);
            Assert.IsFalse(none.MoveNext());

            // The count is read at every step: children removed meanwhile end the walk sooner.
            IEnumerator walk = parent.GetEnumerator();
            Assert.IsTrue(walk.MoveNext());
            Assert.IsTrue((Transform)walk.Current == a);
            a.parent = null;
            Assert.IsFalse(walk.MoveNext());
            walk.Reset();
            Assert.IsTrue(walk.MoveNext());
            Assert.IsTrue((Transform)walk.Current == b);
        }

        [Test]
        public void DetachChildrenLeavesEachChildWhereItStands()
        {
            Transform parent = Posed("Parent", null, new Vector3(1, 2, 3), new Vector3(20, 40, 60), new Vector3(2, 2, 2));
            List<Transform> children = new List<Transform>();
            List<Vector3> positions = new List<Vector3>();
            List<Quaternion> rotations = new List<Quaternion>();
            List<Vector3> scales = new List<Vector3>();
            for (int i = 0; i < 3; ++i)
            {
                Transform child = Make("child" + i, parent);
                child.localPosition = new Vector3(i, 1, 0);
                child.localRotation = Quaternion.Euler(0, 30 * i, 0);
                children.Add(child);
                positions.Add(child.position);
                rotations.Add(child.rotation);
                scales.Add(child.lossyScale);
            }
            parent.DetachChildren();
            Assert.AreEqual(0, parent.childCount);
            for (int i = 0; i < 3; ++i)
            {
                Assert.IsTrue(children[i].parent == null, "child " + i);
                Near.Same(positions[i], children[i].position, "child " + i);
                Near.Same(rotations[i], children[i].rotation, "child " + i);
                Near.Same(scales[i], children[i].localScale, "child " + i);
            }
            parent.DetachChildren();
        }

        [Test]
        public void DetachChildrenDuringTheParentsDeactivationStopsAtTheFirstRefusal()
        {
            Transform parent = Make("Parent");
            GameObject detacher = TestHost.AddScriptObject("Detacher", typeof(DetachOnDisable));
            Transform first = detacher.transform;
            try
            {
                first.parent = parent;
                Make("second", parent);
                Make("third", parent);
                DetachOnDisable.Armed = true;
                string[] logged = Logged.During(() => parent.gameObject.SetActive(false));
                CollectionAssert.AreEqual(
                    new[] { "Cannot change GameObject hierarchy while activating or deactivating the parent." }, logged);
                Assert.AreEqual(3, parent.childCount);
                Assert.IsTrue(first.parent == parent);
            }
            finally
            {
                DetachOnDisable.Armed = false;
                NerraEngine.Object.DestroyImmediate(detacher);
            }
        }
    }

    [TestFixture]
    public class HierarchyComponentWalkTests : MadeObjectsFixture
    {
        [Test]
        public void ChildrenAnswerDepthFirstAndOnlyWhenActive()
        {
            Transform root = Make("Root");
            Transform sleeping = Make("Sleeping", root);
            Holder asleep = sleeping.gameObject.AddComponent<Holder>();
            sleeping.gameObject.SetActive(false);
            Transform branch = Make("Branch", root);
            Transform leaf = Make("Leaf", branch);
            Holder onLeaf = leaf.gameObject.AddComponent<Holder>();
            Transform later = Make("Later", root);
            later.gameObject.AddComponent<Holder>();

            Assert.IsTrue(root.gameObject.GetComponentInChildren(typeof(Holder)) == onLeaf, "past the inactive child");
            Assert.IsTrue(root.gameObject.GetComponentInChildren<Holder>() == onLeaf);
            Assert.IsTrue(root.GetComponentInChildren<Holder>() == onLeaf, "the component forms");
            Assert.IsTrue(branch.GetComponentInChildren(typeof(Holder)) == onLeaf);
            Holder own = root.gameObject.AddComponent<Holder>();
            Assert.IsTrue(root.GetComponentInChildren<Holder>() == own, "an object before its children");

            // Inactive in the hierarchy: nothing answers, although a child holds one.
            root.gameObject.SetActive(false);
            Assert.IsNull(root.gameObject.GetComponentInChildren(typeof(Holder)));
            Assert.IsNull(root.GetComponentInChildren<Holder>());
            Assert.IsNull(sleeping.GetComponentInChildren(typeof(Holder)));
            Assert.IsTrue(asleep != null);
            root.gameObject.SetActive(true);
            Assert.IsNull(leaf.GetComponentInChildren<Rigidbody>(), "no such component");
        }

        [Test]
        public void ParentsAnswerUpwardsPastInactiveOnes()
        {
            Transform top = Make("Top");
            Holder onTop = top.gameObject.AddComponent<Holder>();
            Transform middle = Make("Middle", top);
            Holder onMiddle = middle.gameObject.AddComponent<Holder>();
            Transform bottom = Make("Bottom", middle);

            Assert.IsTrue(bottom.GetComponentInParent<Holder>() == onMiddle, "the nearest first");
            middle.gameObject.SetActive(false);
            Assert.IsTrue(bottom.gameObject.GetComponentInParent(typeof(Holder)) == onTop, "past the inactive parent");
            Assert.IsTrue(bottom.gameObject.GetComponentInParent<Holder>() == onTop);
            Assert.IsTrue(bottom.GetComponentInParent(typeof(Holder)) == onTop);
            Holder own = bottom.gameObject.AddComponent<Holder>();
            Assert.IsTrue(bottom.GetComponentInParent<Holder>() == onTop, "the own one while inactive");
            middle.gameObject.SetActive(true);
            Assert.IsTrue(bottom.GetComponentInParent<Holder>() == own, "the own one first");
            Assert.IsNull(top.GetComponentInParent<Rigidbody>());
        }
    }
}
