using System;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class LogWriterAndDebugBindingTests
    {
        const BindingFlags PrivateStatic = BindingFlags.NonPublic | BindingFlags.Static;
        static readonly MethodInfo s_InternalLog = typeof(Debug).GetMethod("Internal_Log", PrivateStatic);
        static readonly MethodInfo s_DrawLine = typeof(Debug).GetMethod("INTERNAL_CALL_DrawLine", PrivateStatic);

        [Test]
        public void TheLogWriterPrintsTextLiterallyAndIgnoresNull()
        {
            string[] lines = TestLog.Captured(() =>
            {
                NerraLogWriter.WriteStringToNerraLog("50%d");
                NerraLogWriter.WriteStringToNerraLog(null);
            });
            Assert.AreEqual(new[] { "console|50%d" }, lines);
        }

        [Test]
        public void EachLevelLogsWithItsModeAndTheContextIdUnresolved()
        {
            GameObject context = new GameObject("log context");
            int id = context.GetInstanceID();
            NerraEngine.Object.DestroyImmediate(context);
            var cases = new[]
            {
                new { Level = 0, Mode = "0x4400", Context = (NerraEngine.Object)null, Id = 0 },
                new { Level = 1, Mode = "0x4200", Context = (NerraEngine.Object)null, Id = 0 },
                new { Level = 2, Mode = "0x4100", Context = (NerraEngine.Object)context, Id = id },
                new { Level = 7, Mode = "0x4100", Context = (NerraEngine.Object)context, Id = id },
            };
            foreach (var c in cases)
            {
                string[] lines = TestLog.Captured(() => s_InternalLog.Invoke(null, new object[] { c.Level, "round one", c.Context }));
                string expected = "report|" + c.Mode + "|" + c.Id + "|";
                Assert.IsTrue(lines.Length > 0 && lines[0].StartsWith(expected), "level " + c.Level + ": " +
                    string.Join("\n", lines));
                StringAssert.EndsWith("iPhonePlayer-armv7Generated/NerraEngineDebug|49|round one", lines[0]);
            }
        }

        [Test]
        public void DrawLineAndBreakDoNothing()
        {
            string[] lines = TestLog.Captured(() =>
            {
                Vector3 start = new Vector3(0, 0, 0), end = new Vector3(1, 2, 3);
                Color colour = new Color(1, 0, 0, 1);
                s_DrawLine.Invoke(null, new object[] { start, end, colour, 2.0f, true });
                Debug.DrawLine(start, end, colour);
                Debug.Break();
            });
            Assert.AreEqual(new string[0], lines);
        }

        [Test]
        public void TheDevelopmentBuildFlagFollowsTheBuildSettings()
        {
            bool loaded = TestSettings.LoadedDebugBuild();
            Assert.AreEqual(loaded, Debug.isDebugBuild);
            try
            {
                foreach (bool flag in new[] { !loaded, loaded })
                {
                    Assert.IsTrue(TestSettings.SetDebugBuild(flag));
                    Assert.AreEqual(flag, Debug.isDebugBuild);
                }
            }
            finally
            {
                TestSettings.SetDebugBuild(loaded);
            }
        }
    }

    // The first display call makes the main display's surface in a context of its own and points the
    // device's back buffer at it, as the player does at start-up; the host's device lives on an off-screen
    // context, so these tests run in a host process of their own.
    [TestFixture, Category("OwnHost")]
    public class DisplayBindingTests
    {
        const BindingFlags PrivateStatic = BindingFlags.NonPublic | BindingFlags.Static;

        static object[] Call(string name, params object[] arguments)
        {
            typeof(Display).GetMethod(name, PrivateStatic).Invoke(null, arguments);
            return arguments;
        }

        static RenderBuffer Buffer(int instanceId)
        {
            RenderBuffer buffer = new RenderBuffer();
            typeof(RenderBuffer).GetField("renderTextureInstanceId", BindingFlags.NonPublic | BindingFlags.Instance)
                .SetValueDirect(__makeref(buffer), instanceId);
            return buffer;
        }

        static int InstanceId(object buffer)
        {
            return (int)typeof(RenderBuffer).GetField("renderTextureInstanceId",
                BindingFlags.NonPublic | BindingFlags.Instance).GetValue(buffer);
        }

        static IntPtr Surface(object buffer)
        {
            return (IntPtr)typeof(RenderBuffer).GetField("bufferPtr", BindingFlags.NonPublic | BindingFlags.Instance)
                .GetValue(buffer);
        }

        [Test]
        public void TheMainDisplayGivesItsSurfaceSizeAndSurfaces()
        {
            IntPtr main = new IntPtr(TestHost.MainScreen());
            object[] system = Call("GetSystemExtImpl", main, 0, 0);
            object[] rendering = Call("GetRenderingExtImpl", main, 0, 0);
            // 320 x 480 points at scale 2.
            Assert.AreEqual(new object[] { main, 640, 960 }, system);
            Assert.AreEqual(system, rendering);

            // The host has no graphics device, so no engine surfaces: only the buffer fields are written.
            object[] buffers = Call("GetRenderingBuffersImpl", main, Buffer(11), Buffer(12));
            Assert.AreEqual(11, InstanceId(buffers[1]));
            Assert.AreEqual(12, InstanceId(buffers[2]));
            Assert.AreEqual(TestHost.MainDisplaySurfaces(), new[] { Surface(buffers[1]).ToInt64(),
                Surface(buffers[2]).ToInt64() });

            Call("ActivateDisplayImpl", main, 1, 1, 60);
            Assert.AreEqual(system, Call("GetSystemExtImpl", main, 0, 0));
        }

        [Test]
        public void AMadeUpDisplayGivesZerosAndChangesNothing()
        {
            IntPtr main = new IntPtr(TestHost.MainScreen());
            object[] before = Call("GetSystemExtImpl", main, 0, 0);
            foreach (IntPtr madeUp in new[] { IntPtr.Zero, new IntPtr(0x5A5A5A50), new IntPtr(main.ToInt64() + 8) })
            {
                Assert.AreEqual(new object[] { madeUp, 0, 0 }, Call("GetSystemExtImpl", madeUp, 7, 7));
                Assert.AreEqual(new object[] { madeUp, 0, 0 }, Call("GetRenderingExtImpl", madeUp, 7, 7));
                object[] buffers = Call("GetRenderingBuffersImpl", madeUp, Buffer(3), Buffer(4));
                Assert.AreEqual(IntPtr.Zero, Surface(buffers[1]));
                Assert.AreEqual(IntPtr.Zero, Surface(buffers[2]));
                Assert.AreEqual(3, InstanceId(buffers[1]));
                Call("SetRenderingResolutionImpl", madeUp, 16, 16);
            }
            Assert.AreEqual(before, Call("GetSystemExtImpl", main, 0, 0));
        }
    }
}
