using System;
using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    // Scripts the object-binding tests put on game objects.
    public class UpdateCounter : MonoBehaviour
    {
        public int updates;

        void Update()
        {
            ++updates;
        }
    }

    public class Receiver : MonoBehaviour
    {
        public static List<string> Calls = new List<string>();
        public object received;

        void Take(int value)
        {
            received = value;
            Calls.Add(name + " " + value);
        }

        void Hear()
        {
            Calls.Add(name);
        }
    }

    // Destroys its own game object when it hears the message.
    public class SelfDestroyer : MonoBehaviour
    {
        void Hear()
        {
            Receiver.Calls.Add(name + " destroys itself");
            DestroyImmediate(gameObject);
        }
    }

    public class OwnDestroyer : MonoBehaviour
    {
        void OnDestroy()
        {
            DestroyImmediate(gameObject);
        }
    }

    // Holds a reference into its own hierarchy.
    public class Linker : MonoBehaviour
    {
        public GameObject target;
    }

    public class ScriptOnly : MonoBehaviour
    {
    }

    static class Logged
    {
        public static string[] During(Action action)
        {
            TestHost.BeginLogCapture();
            try
            {
                action();
            }
            catch
            {
                TestHost.EndLogCapture();
                throw;
            }
            return TestHost.EndLogCapture();
        }
    }

    [TestFixture]
    public class ObjectBaseTests
    {
        [Test]
        public void ADestroyedWrapperIsNullToEverythingButAReferenceTest()
        {
            GameObject first = new GameObject("first");
            GameObject second = new GameObject("second");
            int hash = first.GetHashCode();
            Assert.AreEqual(first.GetInstanceID(), hash);
            Assert.IsTrue(first);
            Assert.IsFalse(first == second);
            Assert.IsFalse(first.Equals("not an engine object"), "a live object compared with null");

            NerraEngine.Object.DestroyImmediate(first);
            NerraEngine.Object.DestroyImmediate(second);
            Assert.IsTrue(first == null);
            Assert.IsFalse(first != null);
            Assert.IsFalse(first);
            Assert.IsTrue(first.Equals(null));
            Assert.IsTrue(first.Equals("not an engine object"));
            Assert.IsFalse(ReferenceEquals(first, null));
            Assert.AreEqual(hash, first.GetHashCode());
            Assert.IsTrue(first == second, "two destroyed wrappers");
            Assert.AreEqual("null", first.ToString());
        }

        [Test]
        public void NamesAndTheTextForm()
        {
            Assert.AreEqual("New Game Object", new GameObject().name);
            Assert.AreEqual("", new GameObject("").name);
            GameObject root = new GameObject("Root");
            Assert.AreEqual("Root (NerraEngine.GameObject)", root.ToString());
            Assert.AreEqual("Root (NerraEngine.Transform)", root.transform.ToString());
            Component script = root.AddComponent(typeof(ScriptOnly));
            Assert.AreEqual("Root (Nerra.Tests.ScriptBindings.ScriptOnly)", script.ToString());
            root.name = "Renamed";
            Assert.AreEqual("Renamed", root.name);
            root.name = null;
            Assert.AreEqual("", root.name);
            NerraEngine.Object.DestroyImmediate(root);
            Assert.AreEqual("null", script.ToString());
            Assert.Throws<NullReferenceException>(() => { string unused = root.name; });
        }

        [Test]
        public void InstantiateCopiesAHierarchyAndRedirectsItsReferences()
        {
            GameObject root = new GameObject("Root");
            GameObject child = new GameObject("Child");
            TestHost.SetParent(child, root);
            Linker link = root.AddComponent<Linker>();
            link.target = child;

            Vector3 position = new Vector3(1, 2, 3);
            Quaternion rotation = new Quaternion(0, 0.70710677f, 0, 0.70710677f);
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(root, position, rotation);
            Assert.AreEqual("Root(Clone)", copy.name);
            Assert.AreEqual(position, TestHost.PositionOf(copy));
            Quaternion placed = TestHost.RotationOf(copy);
            Assert.AreEqual(rotation.y, placed.y, 1e-6f);
            Assert.AreEqual(rotation.w, placed.w, 1e-6f);
            GameObject copiedChild = TestHost.ChildOf(copy, 0);
            Assert.IsTrue(copiedChild != null);
            Assert.AreEqual("Child", copiedChild.name);
            Assert.IsFalse(copiedChild == child);
            Linker copiedLink = copy.GetComponent<Linker>();
            Assert.IsTrue(copiedLink.target == copiedChild, "the reference points into the copy");
            Assert.IsTrue(link.target == child, "the original keeps its own");

            GameObject plain = (GameObject)NerraEngine.Object.Instantiate(child);
            Assert.AreEqual("Child(Clone)", plain.name);

            Assert.Throws<ArgumentException>(() => NerraEngine.Object.Instantiate(null));
            Assert.Throws<ArgumentException>(() => NerraEngine.Object.Instantiate(null, position, rotation));
            NerraEngine.Object.DestroyImmediate(plain);
            NullReferenceException gone = Assert.Throws<NullReferenceException>(() => NerraEngine.Object.Instantiate(plain));
            Assert.AreEqual("", gone.Message, "a destroyed wrapper passes the managed check");
            foreach (GameObject made in new[] { root, copy })
                NerraEngine.Object.DestroyImmediate(made);
        }

        [Test]
        public void FindObjectsOfTypeListsActiveObjectsInAscendingIds()
        {
            List<GameObject> made = new List<GameObject>();
            for (int i = 0; i < 3; ++i)
            {
                made.Add(new GameObject("Find" + i));
                made[i].AddComponent<UpdateCounter>();
            }
            made[1].SetActive(false);
            NerraEngine.Object[] found = NerraEngine.Object.FindObjectsOfType(typeof(UpdateCounter));
            int[] ids = found.Select(o => o.GetInstanceID()).ToArray();
            CollectionAssert.AreEqual(ids.OrderBy(id => id).ToArray(), ids);
            CollectionAssert.DoesNotContain(found, made[1].GetComponent<UpdateCounter>());
            CollectionAssert.Contains(found, made[0].GetComponent<UpdateCounter>());
            CollectionAssert.Contains(found, made[2].GetComponent<UpdateCounter>());
            Assert.IsInstanceOf<UpdateCounter[]>(found);
            Assert.IsNotNull(NerraEngine.Object.FindObjectOfType<UpdateCounter>());
            foreach (GameObject gameObject in made)
                NerraEngine.Object.DestroyImmediate(gameObject);
            Assert.IsNull(NerraEngine.Object.FindObjectOfType(typeof(UpdateCounter)));
        }
    }

    [TestFixture]
    public class DestructionTests
    {
        [Test]
        public void DestroyWithoutDelayStopsTheBehavioursAtOnceAndRemovesTheObjectInTheFrame()
        {
            GameObject target = new GameObject("Doomed");
            UpdateCounter counter = target.AddComponent<UpdateCounter>();
            GameObject child = new GameObject("DoomedChild");
            TestHost.SetParent(child, target);
            UpdateCounter childCounter = child.AddComponent<UpdateCounter>();
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(1, counter.updates);

            NerraEngine.Object.Destroy(target);
            Assert.IsTrue(target != null, "queued, not yet destroyed");
            Assert.IsFalse(counter.enabled);
            Assert.IsFalse(childCounter.enabled, "a direct child's behaviours too");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.AreEqual(1, counter.updates, "no further Update");
            Assert.IsTrue(target == null);
            Assert.IsTrue(child == null);
        }

        [Test]
        public void ADelayedDestroyDisablesNothingEarly()
        {
            GameObject target = new GameObject("Later");
            UpdateCounter counter = target.AddComponent<UpdateCounter>();
            NerraEngine.Object.Destroy(target, 0.5f);
            Assert.IsTrue(counter.enabled);
            TestHost.DrivenFrameLoop(5, 0.05f);
            Assert.IsTrue(target != null);
            Assert.AreEqual(5, counter.updates);
            TestHost.DrivenFrameLoop(10, 0.05f);
            Assert.IsTrue(target == null);
        }

        [Test]
        public void DestroyImmediateFromTheObjectsOwnOnDestroyIsReported()
        {
            GameObject target = new GameObject("Twice");
            target.AddComponent<OwnDestroyer>();
            string[] log = Logged.During(() => NerraEngine.Object.DestroyImmediate(target, true));
            Assert.IsTrue(target == null);
            CollectionAssert.Contains(log,
                "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.");
        }

        [Test]
        public void DestroyOfNullOrOfAGoneObjectDoesNothing()
        {
            GameObject gone = new GameObject("Gone");
            NerraEngine.Object.DestroyImmediate(gone);
            Assert.IsEmpty(Logged.During(() => {
                NerraEngine.Object.Destroy(null);
                NerraEngine.Object.Destroy(gone);
                NerraEngine.Object.DestroyImmediate(null);
                NerraEngine.Object.DontDestroyOnLoad(null);
                NerraEngine.Object.DontDestroyOnLoad(gone);
            }));
        }
    }

    [TestFixture]
    public class GameObjectBindingTests
    {
        [Test]
        public void TagsByName()
        {
            GameObject untagged = new GameObject("Untagged one");
            Assert.AreEqual("Untagged", untagged.tag);
            Assert.IsNull(GameObject.FindGameObjectWithTag("Untagged"));
            Assert.IsEmpty(GameObject.FindGameObjectsWithTag("Untagged"));
            NerraException unknown = Assert.Throws<NerraException>(() => GameObject.FindGameObjectWithTag("Nope"));
            Assert.AreEqual("Tag: Nope is not defined!", unknown.Message);
            Assert.Throws<NerraException>(() => untagged.tag = "Nope");
            Assert.Throws<NerraException>(() => untagged.CompareTag("Nope"));

            GameObject player = new GameObject("Tagged one");
            player.tag = "Player";
            Assert.AreEqual("Player", player.tag);
            Assert.AreEqual("Player", player.transform.tag);
            Assert.IsTrue(player.CompareTag("Player"));
            Assert.IsFalse(untagged.CompareTag("Player"));
            Assert.IsTrue(GameObject.FindGameObjectWithTag("Player") == player);
            Assert.IsTrue(GameObject.FindWithTag("Player") == player);
            GameObject[] all = GameObject.FindGameObjectsWithTag("Player");
            Assert.AreEqual(1, all.Length);
            player.transform.tag = "Untagged";
            Assert.IsNull(GameObject.FindGameObjectWithTag("Player"));
            NerraEngine.Object.DestroyImmediate(untagged);
            NerraEngine.Object.DestroyImmediate(player);
        }

        // The tag manager keeps unnamed user tags by id; the empty name still names no tag.
        [Test]
        public void TheEmptyTagNameAndNullAreNotDefinedTags()
        {
            GameObject player = new GameObject("Empty tag");
            player.tag = "Player";
            foreach (string name in new string[] { "", null })
            {
                string shown = name == null ? "null" : "\"\"";
                NerraException set = Assert.Throws<NerraException>(() => player.tag = name, shown);
                Assert.AreEqual("Tag:  is not defined!", set.Message, shown);
                Assert.Throws<NerraException>(() => player.transform.tag = name, shown);
                Assert.AreEqual("Player", player.tag, shown);
                Assert.Throws<NerraException>(() => player.CompareTag(name), shown);
                Assert.Throws<NerraException>(() => GameObject.FindGameObjectWithTag(name), shown);
                Assert.Throws<NerraException>(() => GameObject.FindGameObjectsWithTag(name), shown);
            }
            Assert.IsTrue(player.CompareTag("Player"));
            NerraEngine.Object.DestroyImmediate(player);
        }

        [Test]
        public void AddComponentByNameAndByType()
        {
            GameObject holder = new GameObject("Holder");
            Assert.IsNull(holder.GetComponent(typeof(ScriptOnly)));
            ScriptOnly byType = holder.AddComponent<ScriptOnly>();
            Assert.IsNotNull(byType, "a script class without a script asset gets one");
            Assert.IsTrue(holder.GetComponent(typeof(ScriptOnly)) == byType);
            Assert.IsTrue(byType.gameObject == holder);

            GameObject other = new GameObject("Other");
            Component byName = other.AddComponent("ScriptOnly");
            Assert.IsInstanceOf<ScriptOnly>(byName);
            Assert.IsTrue(other.GetComponent("ScriptOnly") == byName);

            string[] log = Logged.During(() => Assert.IsNull(other.AddComponent("NoSuchClass")));
            CollectionAssert.Contains(log, "Can't add component because class 'NoSuchClass' doesn't exist!");
            log = Logged.During(() => Assert.IsNull(other.AddComponent("NerraEngine.GameObject")));
            CollectionAssert.Contains(log, "Can't add component because 'GameObject' is not derived from Component.");
            Assert.IsEmpty(Logged.During(() => Assert.IsNull(other.AddComponent(typeof(string)))),
                "an unknown type adds nothing, silently");
            Assert.IsEmpty(Logged.During(() => Assert.IsNull(other.AddComponent((Type)null))));

            ArgumentException noType = Assert.Throws<ArgumentException>(() => holder.GetComponent((Type)null));
            Assert.AreEqual("Type cannot be null.", noType.Message);
            NerraEngine.Object.DestroyImmediate(holder);
            NerraEngine.Object.DestroyImmediate(other);
        }

        [Test]
        public void TheTypedGettersAndTheStaticFlag()
        {
            GameObject plain = new GameObject("Plain");
            Assert.IsNotNull(plain.transform);
            Assert.IsTrue(plain.transform.gameObject == plain);
            Assert.IsNull(plain.camera);
            Assert.IsNull(plain.rigidbody);
            Assert.IsNull(plain.guiText);
            Assert.IsNull(plain.particleEmitter);
            Assert.IsNull(plain.transform.renderer);
            Assert.IsFalse(plain.isStatic);
            plain.isStatic = true;
            Assert.IsFalse(plain.isStatic);
            NerraEngine.Object.DestroyImmediate(plain);
            Assert.Throws<NullReferenceException>(() => { Transform unused = plain.transform; });
        }

        [Test]
        public void LayersOutsideTheRangeAreRefused()
        {
            GameObject layered = new GameObject("Layered");
            layered.layer = 31;
            Assert.AreEqual(31, layered.layer);
            foreach (int outside in new[] { 32, -1, int.MinValue })
            {
                string[] log = Logged.During(() => layered.layer = outside);
                CollectionAssert.Contains(log,
                    "A game object can only be in one layer. The layer needs to be in the range [0...31]");
                Assert.AreEqual(31, layered.layer);
            }
            NerraEngine.Object.DestroyImmediate(layered);
        }

        [Test]
        public void ActivityOwnAndInTheHierarchy()
        {
            GameObject root = new GameObject("ActiveRoot");
            GameObject child = new GameObject("ActiveChild");
            TestHost.SetParent(child, root);
            child.SetActive(false);
            root.SetActiveRecursively(true);
            Assert.IsTrue(child.activeSelf, "the descendant's own flag is set too");
            root.SetActive(false);
            Assert.IsTrue(child.activeSelf);
            Assert.IsFalse(child.activeInHierarchy);
            root.SetActiveRecursively(false);
            root.SetActive(true);
            Assert.IsFalse(child.activeSelf);
            Assert.IsTrue(root.activeInHierarchy);
            NerraEngine.Object.DestroyImmediate(root);
        }

        [Test]
        public void ComponentsInParentsListTheReceiverFirst()
        {
            GameObject parent = new GameObject("Parent");
            GameObject child = new GameObject("Child");
            TestHost.SetParent(child, parent);
            Receiver onParent = parent.AddComponent<Receiver>();
            Receiver onChild = child.AddComponent<Receiver>();
            CollectionAssert.AreEqual(new[] { onChild, onParent }, child.GetComponentsInParent<Receiver>());
            CollectionAssert.AreEqual(new[] { onParent, onChild }, parent.GetComponentsInChildren<Receiver>());
            Component[] untyped = child.GetComponentsInParent(typeof(Receiver));
            Assert.AreEqual(typeof(Component[]), untyped.GetType());
            child.SetActive(false);
            CollectionAssert.AreEqual(new[] { onParent }, parent.GetComponentsInChildren<Receiver>());
            CollectionAssert.AreEqual(new[] { onParent, onChild }, parent.GetComponentsInChildren<Receiver>(true));
            CollectionAssert.AreEqual(new[] { onChild }, onChild.GetComponents<Receiver>());
            NerraEngine.Object.DestroyImmediate(parent);
        }

        [Test]
        public void MessagesReachScriptsAndStopOnADestroyedObject()
        {
            GameObject root = new GameObject("Root");
            Receiver onRoot = root.AddComponent<Receiver>();
            root.SendMessage("Take", 5);
            Assert.AreEqual(5, onRoot.received);

            GameObject doomed = new GameObject("Doomed");
            TestHost.SetParent(doomed, root);
            doomed.AddComponent<SelfDestroyer>();
            doomed.AddComponent<Receiver>();
            GameObject asleep = new GameObject("Asleep");
            TestHost.SetParent(asleep, root);
            asleep.AddComponent<Receiver>();
            asleep.SetActive(false);
            GameObject last = new GameObject("Last");
            TestHost.SetParent(last, root);
            last.AddComponent<Receiver>();

            Receiver.Calls.Clear();
            root.BroadcastMessage("Hear");
            CollectionAssert.AreEqual(new[] { "Root", "Doomed destroys itself", "Last" }, Receiver.Calls);
            Assert.IsTrue(doomed == null);

            Receiver.Calls.Clear();
            last.SendMessageUpwards("Take", 7);
            CollectionAssert.AreEqual(new[] { "Last 7", "Root 7" }, Receiver.Calls);
            NerraEngine.Object.DestroyImmediate(root);
        }

        [Test]
        public void FindByPath()
        {
            GameObject root = new GameObject("PathRoot");
            GameObject child = new GameObject("PathChild");
            TestHost.SetParent(child, root);
            Assert.IsTrue(GameObject.Find("/PathRoot/PathChild") == child);
            Assert.IsTrue(GameObject.Find("PathRoot/PathChild") == child);
            Assert.IsTrue(GameObject.Find("/PathRoot") == root);
            Assert.IsNull(GameObject.Find("/PathChild"), "only objects without a parent start an absolute path");
            Assert.IsNull(GameObject.Find(""));
            child.SetActive(false);
            Assert.IsNull(GameObject.Find("/PathRoot/PathChild"));
            NerraEngine.Object.DestroyImmediate(root);
        }

        [Test]
        public void TheRetiredAnimationCallsLog()
        {
            GameObject holder = new GameObject("Animated");
            CollectionAssert.Contains(Logged.During(() => holder.StopAnimation()),
                "gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();");
            CollectionAssert.Contains(Logged.During(() => holder.PlayAnimation(null)),
                "gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();");
            NerraEngine.Object.DestroyImmediate(holder);
        }
    }
}
