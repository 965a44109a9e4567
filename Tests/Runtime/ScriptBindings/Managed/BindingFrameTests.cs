using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Runtime.Serialization;
using System.Security;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    static class Wrappers
    {
        static readonly FieldInfo s_InstanceID =
            typeof(NerraEngine.Object).GetField("instanceId", BindingFlags.NonPublic | BindingFlags.Instance);
        static readonly FieldInfo s_CachedPtr =
            typeof(NerraEngine.Object).GetField("cachedPtr", BindingFlags.NonPublic | BindingFlags.Instance);

        // A managed engine object that no engine code made: its two fields as given.
        public static T Unbound<T>(int instanceID, IntPtr cachedPtr) where T : NerraEngine.Object
        {
            T wrapper = (T)FormatterServices.GetUninitializedObject(typeof(T));
            s_InstanceID.SetValue(wrapper, instanceID);
            s_CachedPtr.SetValue(wrapper, cachedPtr);
            return wrapper;
        }

        public static IntPtr CachedPtr(NerraEngine.Object wrapper)
        {
            return (IntPtr)s_CachedPtr.GetValue(wrapper);
        }
    }

    [TestFixture]
    public class ObjectConversionTests
    {
        static string TextOf(TextAsset asset)
        {
            return asset.text;
        }

        static void AssertMissing(TextAsset asset)
        {
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => TextOf(asset));
            Assert.AreEqual("", raised.Message);
        }

        [Test]
        public void ADestroyedObjectKeepsItsIdAndItsCallsRaise()
        {
            TextAsset asset = TestHost.CreateTextAsset("before");
            Assert.AreEqual("before", asset.text);
            int id = asset.GetInstanceID();
            Assert.AreNotEqual(0, id);

            NerraEngine.Object.DestroyImmediate(asset);
            Assert.AreEqual(id, asset.GetInstanceID());
            Assert.AreEqual(IntPtr.Zero, Wrappers.CachedPtr(asset));
            Assert.IsTrue(asset == null);
            AssertMissing(asset);
        }

        [Test]
        public void AWrapperKnownOnlyByIdLoadsItsObjectFromTheFile()
        {
            int id = TestHost.WriteTextAssetFile("generated.assets", "read from the file");
            Assert.AreNotEqual(0, id);
            TextAsset asset = Wrappers.Unbound<TextAsset>(id, IntPtr.Zero);
            Assert.AreEqual("read from the file", asset.text);
            Assert.AreEqual(18, asset.bytes.Length);
        }

        [Test]
        public void AnObjectOfADamagedFileIsMissing()
        {
            string folder = Path.Combine(Path.GetTempPath(), "nerra-binding-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            try
            {
                string path = Path.Combine(folder, "damaged.assets");
                int id = TestHost.WriteTextAssetFile(path, "never read");
                byte[] whole = File.ReadAllBytes(path);
                byte[] cut = new byte[whole.Length / 2];
                Array.Copy(whole, cut, cut.Length);
                File.WriteAllBytes(path, cut);
                AssertMissing(Wrappers.Unbound<TextAsset>(id, IntPtr.Zero));
            }
            finally
            {
                Directory.Delete(folder, true);
            }
        }

        [Test]
        public void AnIdOfAnotherClassIsMissing()
        {
            NerraEngine.Object[] gameObjects = TestHost.LoadedObjectsOfClass("GameObject");
            Assert.IsNotEmpty(gameObjects);
            AssertMissing(Wrappers.Unbound<TextAsset>(gameObjects[0].GetInstanceID(), IntPtr.Zero));
        }

        [Test]
        public void ACachedPointerIsUsedAsItIsButNotWithIdZero()
        {
            TextAsset live = TestHost.CreateTextAsset("cached");
            IntPtr pointer = Wrappers.CachedPtr(live);
            Assert.AreNotEqual(IntPtr.Zero, pointer);

            AssertMissing(Wrappers.Unbound<TextAsset>(0, pointer));
            // With any id the pointer is answered without resolving or testing the id.
            NerraEngine.Object[] gameObjects = TestHost.LoadedObjectsOfClass("GameObject");
            Assert.AreEqual("cached", Wrappers.Unbound<TextAsset>(gameObjects[0].GetInstanceID(), pointer).text);
            NerraEngine.Object.DestroyImmediate(live);
        }

        [Test]
        public void AnUnboundOrUnknownReceiverIsMissing()
        {
            AssertMissing(Wrappers.Unbound<TextAsset>(0, IntPtr.Zero));
            AssertMissing(Wrappers.Unbound<TextAsset>(123456789, IntPtr.Zero));
        }

        [Test]
        public void TheSameEngineObjectGivesTheSameManagedObject()
        {
            NerraEngine.Object[] first = TestHost.LoadedObjectsOfClass("GameObject");
            NerraEngine.Object[] second = TestHost.LoadedObjectsOfClass("GameObject");
            Assert.AreEqual(typeof(GameObject[]), first.GetType());
            Assert.AreEqual(first.Length, second.Length);
            for (int i = 0; i < first.Length; ++i)
                Assert.AreSame(first[i], second[i]);
        }

        [Test]
        public void BytesAreAnArrayOfTheExactLength()
        {
            TextAsset asset = TestHost.CreateTextAsset("abc");
            byte[] bytes = asset.bytes;
            Assert.AreEqual(new byte[] { 97, 98, 99 }, bytes);
            Assert.AreEqual(0, TestHost.CreateTextAsset("").bytes.Length);
            NerraEngine.Object.DestroyImmediate(asset);
        }
    }

    [TestFixture]
    public class ValueConversionTests
    {
        [StructLayout(LayoutKind.Explicit)]
        struct RawBoolean
        {
            [FieldOffset(0)] public byte raw;
            [FieldOffset(0)] public bool value;
        }

        [Test]
        public void AnyNonZeroBooleanIsTrueAndResultsAreZeroOrOne()
        {
            foreach (byte raw in new byte[] { 0, 1, 2, 255 })
            {
                RawBoolean argument = new RawBoolean();
                argument.raw = raw;
                RawBoolean result = new RawBoolean();
                result.value = Probe.Negate(argument.value);
                Assert.AreEqual(raw == 0 ? 1 : 0, result.raw, "argument " + raw);
            }
        }

        [Test]
        public void StringsConvertBothWays()
        {
            Assert.AreEqual("", Probe.EchoString(null));
            foreach (string text in new string[] { "", "plain", "%s %d %n", "caf\u00e9 \u65e5\u672c",
                                                   new string('a', 256), new string('b', 300) + "\u00e9" })
                Assert.AreEqual(text, Probe.EchoString(text));
            Assert.AreEqual("", Probe.InvalidUTF8());
        }

        [Test]
        public void RecordsCrossFieldForFieldBothWays()
        {
            Vector3 value = new Vector3();
            value.x = 1.5f;
            value.y = -2.0f;
            value.z = 4.25f;
            Vector3 scaled = Probe.ScaleVector3(ref value, 2.0f);
            Assert.AreEqual(3.0f, scaled.x);
            Assert.AreEqual(-4.0f, scaled.y);
            Assert.AreEqual(8.5f, scaled.z);
            Assert.AreEqual(1.5f, value.x);

            Touch touch = new Touch();
            touch = Records.With(touch, "m_FingerId", 3);
            touch = Records.With(touch, "m_Position", new Vector2(10, 20));
            touch = Records.With(touch, "m_RawPosition", new Vector2(30, 40));
            touch = Records.With(touch, "m_PositionDelta", new Vector2(50, 60));
            touch = Records.With(touch, "m_TimeDelta", 0.5f);
            touch = Records.With(touch, "m_TapCount", 2);
            touch = Records.With(touch, "m_Phase", (int)TouchPhase.Moved);
            Touch shifted = Probe.ShiftTouch(ref touch, 1);
            Assert.AreEqual(4, shifted.touchId);
            Assert.AreEqual(11.0f, shifted.position.x);
            Assert.AreEqual(19.0f, shifted.position.y);
            Assert.AreEqual(new Vector2(31, 39), Records.Field(shifted, "m_RawPosition"));
            Assert.AreEqual(new Vector2(51, 59), Records.Field(shifted, "m_PositionDelta"));
            Assert.AreEqual(1.5f, Records.Field(shifted, "m_TimeDelta"));
            Assert.AreEqual(3, shifted.tapCount);
            Assert.AreEqual(TouchPhase.Stationary, shifted.phase);
        }

        [Test]
        public void ARequiredArrayMustNotBeNull()
        {
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => Probe.SumRequired(null));
            Assert.AreEqual("(null)", raised.Message);
            Assert.AreEqual(0, Probe.SumRequired(new int[0]));
            Assert.AreEqual(6, Probe.SumRequired(new int[] { 1, 2, 3 }));
        }
    }

    [TestFixture]
    public class RaisingTests
    {
        static readonly Type[] s_Types = { typeof(NullReferenceException), typeof(NullReferenceException),
            typeof(ArgumentException), typeof(IndexOutOfRangeException), typeof(SecurityException),
            typeof(NerraException) };

        [Test]
        public void EachRaiseReachesManagedCodeWithItsTypeAndMessage()
        {
            const string text = "bad %s %d %n value";
            for (int kind = 0; kind < s_Types.Length; ++kind)
            {
                Exception caught = null;
                try
                {
                    Probe.RaiseHoldingObjects(kind, text);
                }
                catch (Exception exception)
                {
                    caught = exception;
                }
                Assert.IsNotNull(caught, "kind " + kind);
                Assert.AreEqual(s_Types[kind], caught.GetType(), "kind " + kind);
                Assert.AreEqual(kind == 0 ? "" : text, caught.Message, "kind " + kind);
            }
        }

        [Test]
        public void ALongMessageIsCutToTheBuffer()
        {
            NerraException raised = Assert.Throws<NerraException>(() =>
                Probe.RaiseHoldingObjects(5, new string('m', 6000)));
            Assert.AreEqual(5119, raised.Message.Length);
        }

        [Test]
        public void EngineCallsRaiseTheirOwnExceptions()
        {
            Assert.AreEqual(0, Input.touchCount);
            NerraException raised = Assert.Throws<NerraException>(() => Input.GetTouch(0));
            Assert.AreEqual("Index out of bounds.", raised.Message);
        }
    }

    [TestFixture]
    public class HandleObjectTests
    {
        [Test]
        public void AReleasedHandleRaisesAndASecondReleaseDoesNoHarm()
        {
            ProbeHandle handle = new ProbeHandle(5);
            Assert.AreEqual(5, handle.value);
            handle.Release();
            Assert.AreEqual(IntPtr.Zero, handle.Address);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { int v = handle.value; });
            Assert.AreEqual("GetRef", raised.Message);
            handle.Release();
        }

        [Test]
        public void ANullHandleRaises()
        {
            ProbeHandle handle = (ProbeHandle)FormatterServices.GetUninitializedObject(typeof(ProbeHandle));
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { int v = handle.value; });
            Assert.AreEqual("GetRef", raised.Message);
            GC.SuppressFinalize(handle);
        }

        [Test]
        public void ASubclassUsesTheInheritedField()
        {
            DerivedProbeHandle handle = new DerivedProbeHandle(9);
            Assert.AreEqual(9, handle.value);
            handle.Release();
            Assert.AreEqual(7, handle.extra);
        }

        [Test]
        public void NativeCodeMakesHandlesWithoutTheConstructor()
        {
            ProbeHandle handle = ProbeHandle.Make(11);
            Assert.AreEqual(typeof(ProbeHandle), handle.GetType());
            Assert.AreEqual(11, handle.value);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void MakeGarbage(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                ProbeHandle handle = new ProbeHandle(i);
                if (i % 2 == 0)
                    handle.Release();
            }
        }

        [Test]
        public void FinalisersReleaseOnTheirThread()
        {
            MakeGarbage(2000);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            Assert.AreEqual(3, new ProbeHandle(3).value);
        }
    }

    [TestFixture]
    public class RegistrationTests
    {
        static HashSet<string> InternalCallMethods(Assembly assembly)
        {
            HashSet<string> names = new HashSet<string>();
            BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                               BindingFlags.Static | BindingFlags.DeclaredOnly;
            foreach (Type type in assembly.GetTypes())
            {
                List<MethodBase> methods = new List<MethodBase>(type.GetMethods(all));
                methods.AddRange(type.GetConstructors(all));
                foreach (MethodBase method in methods)
                {
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(type.FullName.Replace('+', '/') + "::" + method.Name);
                }
            }
            return names;
        }

        [Test]
        public void EveryTableNameIsAnInternalCallOfTheEngineOnceWithItsOwnFunction()
        {
            string[] names = TestHost.InternalCallNames();
            long[] functions = TestHost.InternalCallFunctions();
            Assert.AreEqual(names.Length, functions.Length);
            Assert.IsNotEmpty(names);

            HashSet<string> declared = InternalCallMethods(typeof(NerraEngine.Object).Assembly);
            HashSet<string> seenNames = new HashSet<string>();
            HashSet<long> seenFunctions = new HashSet<long>();
            for (int i = 0; i < names.Length; ++i)
            {
                Assert.IsTrue(declared.Contains(names[i]), names[i] + " is not an internal call of NerraEngine.dll");
                Assert.IsTrue(seenNames.Add(names[i]), names[i] + " is registered twice");
                Assert.AreNotEqual(0L, functions[i], names[i]);
                Assert.IsTrue(seenFunctions.Add(functions[i]), names[i] + " shares its function with another name");
            }
        }

        // The order of classes in which the calls register; GameObject and WWW each have calls in two places.
        static readonly string[] RegistrationClassOrder =
        {
            "Font", "TextGenerator", "GUILayer", "GUI", "GUILayoutUtility", "GUIUtility", "GUIClip", "GUISettings",
            "GUIStyleState", "RectOffset", "GUIStyle", "AnimationEvent", "AnimationClip", "AnimationCurve", "Animation",
            "AnimationState", "GameObject", "AudioClip", "AudioListener", "AudioSource", "Physics2D", "Collider2D",
            "BoxCollider2D", "Physics", "Rigidbody", "Collider", "BoxCollider", "AnimationInfo", "Animator",
            "AssetBundleCreateRequest", "LayerMask", "SystemInfo", "Coroutine", "ScriptableObject", "Resources",
            "GameCenterPlatform", "GcLeaderboard", "RenderSettings", "QualitySettings", "MeshFilter", "Mesh",
            "SkinnedMeshRenderer", "Renderer", "LineRenderer", "MaterialPropertyBlock", "Graphics", "Screen", "GL",
            "Texture", "Texture2D", "Texture3D", "RenderTexture", "Gradient", "Handheld", "TouchScreenKeyboard",
            "iPhone", "Event", "Gizmos", "iPhoneKeyboard", "RemoteNotification", "NotificationServices",
            "UnhandledExceptionHandler", "Vector3", "Quaternion", "Matrix4x4", "Mathf", "ParticleSystem", "TextAsset",
            "Shader", "Material", "Sprite", "SpriteRenderer", "WWW", "NerraLogWriter", "AsyncOperation", "Application",
            "Behaviour", "Camera", "ComputeBuffer", "Debug", "Display", "MonoBehaviour", "Input", "Object", "Component",
            "Light", "GameObject", "Transform", "Time", "Random", "PlayerPrefs", "WWW",
        };

        static string ClassOfCall(string name)
        {
            string owner = name.Substring(0, name.IndexOf("::", StringComparison.Ordinal));
            return owner.Substring(owner.LastIndexOf('.') + 1);
        }

        // Every call's class at or after the class of the call before it; the shell's game-centre table
        // registers in its place too.
        [Test]
        public void TheCallsRegisterInTheClassOrder()
        {
            string[] names = TestHost.InternalCallNames();
            int at = 0;
            string previous = null;
            HashSet<string> classes = new HashSet<string>();
            foreach (string name in names)
            {
                string klass = ClassOfCall(name);
                classes.Add(klass);
                int found = at;
                while (found < RegistrationClassOrder.Length && RegistrationClassOrder[found] != klass)
                    ++found;
                Assert.Less(found, RegistrationClassOrder.Length,
                    name + " registers out of the class order (after " + previous + ")");
                at = found;
                previous = name;
            }
            foreach (string klass in new[] { "GUIStyle", "GameCenterPlatform", "GcLeaderboard", "Texture", "Vector3",
                                             "Shader", "Material", "AsyncOperation", "Input", "PlayerPrefs" })
                Assert.IsTrue(classes.Contains(klass), klass + " has no calls");
            Assert.AreEqual("NerraEngine.WWW", names[names.Length - 1].Substring(0, names[names.Length - 1].IndexOf("::")));
        }
    }

    [TestFixture]
    public class DrivenFrameTests
    {
        [Test]
        public void FramesRunOnTheScriptedClock()
        {
            int before = TestHost.DrivenFrameLoop(0, 0.0f);
            int after = TestHost.DrivenFrameLoop(3, 0.02f);
            Assert.AreEqual(before + 3, after);
        }
    }
}
