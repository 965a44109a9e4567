using System;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    public class StackTraceTests
    {
        static readonly Type Utility = typeof(StackTraceUtility);

        static object CallInternal(string name, params object[] arguments)
        {
            try
            {
                return Utility.GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static string Postprocess(string raw, bool strip)
        {
            return (string)CallInternal("PostprocessStacktrace", raw, strip);
        }

        static string ProjectFolder()
        {
            return (string)Utility.GetField("projectFolder", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
        }

        // Lines as the runtime writes them, with symbols and without.
        const string Folder = "/work/game/";
        const string WithSymbols =
            "  at Game.Enemy.Hit (System.Int32 damage) [0x0001b] in /work/game/Assets/Enemy.cs:7 \n" +
            "  at Game.Enemy.Update () [0x00002] in /work/game/Assets/Enemy.cs:12 ";
        const string WithoutSymbols =
            "  at System.Number.ParseInt32 (System.String s) [0x00019] in <12b418a7818c4ca0893feeaaf67f1e7f>:0 \n" +
            "  at Game.Enemy.Parse () [0x00000] in <8fbcb6e4f3f24b0f89a5e6581661b876>:0 ";
        const string Wrappers =
            "  at (wrapper managed-to-native) System.Object.__icall_wrapper_mono_delegate_end_invoke(object,intptr)\n" +
            "  at (wrapper delegate-end-invoke) System.Func`1[System.Int32].end_invoke_TResult__this___IAsyncResult(System.IAsyncResult)\n" +
            "--- End of stack trace from previous location where exception was thrown ---\n" +
            "  at Game.Enemy.Later () [0x0011a] in C:\\work\\game\\Assets\\Enemy.cs:30 ";

        [Test]
        public void RawLinesTakeTheEngineForm()
        {
            string saved = ProjectFolder();
            try
            {
                CallInternal("SetProjectFolder", Folder);
                var cases = new[]
                {
                    new { raw = WithSymbols, strip = true,
                        expected = "Game.Enemy.Hit (System.Int32 damage) (at Assets/Enemy.cs:7)\nGame.Enemy.Update () (at Assets/Enemy.cs:12)\n" },
                    new { raw = WithoutSymbols, strip = true,
                        expected = "System.Number.ParseInt32 (System.String s)\nGame.Enemy.Parse ()\n" },
                    new { raw = Wrappers, strip = false, expected = "Game.Enemy.Later () (at C:/work/game/Assets/Enemy.cs:30)\n" },
                    new { raw = "[0x10]\nGame.Enemy.Hit ()\n", strip = true, expected = "Game.Enemy.Hit ()\n" },
                    new { raw = "[0x10]\nGame.Enemy.Hit ()\n", strip = false, expected = "\nGame.Enemy.Hit ()\n" },
                    new { raw = "at (wrapper native-to-managed) Game.Enemy.Update(System.Exception&)\nGame.A ()", strip = true,
                        expected = "" },
                    new { raw = "Game.A ()\nat (wrapper native-to-managed) Game.Enemy.Update(System.Exception&)\nGame.B ()", strip = true,
                        expected = "Game.A ()\n" },
                    new { raw = (string)null, strip = true, expected = "" },
                };
                foreach (var c in cases)
                    Assert.AreEqual(c.expected, Postprocess(c.raw, c.strip), c.raw + " / " + c.strip);
            }
            finally
            {
                CallInternal("SetProjectFolder", saved);
            }
        }

        [Test]
        public void StrippingDropsRuntimeFramePairsAndCutsALoneOneUnlessItIsLast()
        {
            string saved = ProjectFolder();
            try
            {
                CallInternal("SetProjectFolder", Folder);
                string formatted =
                    "NerraEngine.Debug:Internal_Log(Int32, String) (at /x/Debug.cs:3)\n" +
                    "NerraEngine.Debug:Log(Object) (at /x/Debug.cs:9)\n" +
                    "Game.Enemy:Update() (at Assets/Enemy.cs:12)\n" +
                    "System.Threading.Thread:Run() (at /x/Thread.cs:1)";
                Assert.AreEqual(
                    "NerraEngine.Debug:Log(Object)\nGame.Enemy:Update() (at Assets/Enemy.cs:12)\nSystem.Threading.Thread:Run() (at /x/Thread.cs:1)\n",
                    Postprocess(formatted, true));
                Assert.AreEqual(
                    "NerraEngine.Debug:Internal_Log(Int32, String) (at /x/Debug.cs:3)\nNerraEngine.Debug:Log(Object) (at /x/Debug.cs:9)\n" +
                    "Game.Enemy:Update() (at Assets/Enemy.cs:12)\nSystem.Threading.Thread:Run() (at /x/Thread.cs:1)\n",
                    Postprocess(formatted, false));

                Assert.IsTrue((bool)CallInternal("IsRuntimeFrameLine", "NerraScript.Lang.Builtins:Run()"));
                Assert.IsFalse((bool)CallInternal("IsRuntimeFrameLine", "Game.Enemy:Update()"));
                Assert.Throws<InvalidCastException>(() => CallInternal("IsRuntimeFrameLine", 5));
            }
            finally
            {
                CallInternal("SetProjectFolder", saved);
            }
        }

        [Test]
        public void WithoutAProjectFolderAKeptLineRaises()
        {
            string saved = ProjectFolder();
            try
            {
                CallInternal("SetProjectFolder", "");
                Assert.Throws<ArgumentException>(() => Postprocess(WithSymbols, true));
                Assert.AreEqual("", Postprocess("\n   \n--- End of stack trace from previous location ---\n", true),
                    "nothing kept: nothing raises");
            }
            finally
            {
                CallInternal("SetProjectFolder", saved);
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void ThrowInnermost()
        {
            throw new InvalidOperationException("innermost");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void ThrowMiddle()
        {
            try
            {
                ThrowInnermost();
            }
            catch (Exception e)
            {
                throw new FormatException("   ", e);
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static Exception CaughtChain()
        {
            try
            {
                try
                {
                    ThrowMiddle();
                }
                catch (Exception e)
                {
                    throw new ArgumentException("outer", e);
                }
            }
            catch (Exception e)
            {
                return e;
            }
            return null;
        }

        [Test]
        public void TwoInnerExceptionsListTheInnermostStackFirstAndItsMessage()
        {
            Exception chain = CaughtChain();
            object[] arguments = { chain, null, null };
            CallInternal("ExtractStringFromExceptionInternal", arguments);
            string message = (string)arguments[1];
            string trace = (string)arguments[2];
            Assert.AreEqual("InvalidOperationException: innermost", message);

            int innermost = trace.IndexOf(chain.InnerException.InnerException.StackTrace, StringComparison.Ordinal);
            int middleRethrow = trace.IndexOf("Rethrow as FormatException\n", StringComparison.Ordinal);
            int middle = trace.IndexOf(chain.InnerException.StackTrace, StringComparison.Ordinal);
            int outerRethrow = trace.IndexOf("Rethrow as ArgumentException: outer\n", StringComparison.Ordinal);
            int outer = trace.IndexOf(chain.StackTrace, StringComparison.Ordinal);
            Assert.AreEqual(0, innermost);
            Assert.Less(innermost, middleRethrow, trace);
            Assert.Less(middleRethrow, middle, trace);
            Assert.Less(middle, outerRethrow, trace);
            Assert.Less(outerRethrow, outer, trace);
            StringAssert.Contains("ThrowInnermost", chain.InnerException.InnerException.StackTrace);

            Assert.AreEqual(message + "\n" + trace.Substring(0, outer + chain.StackTrace.Length),
                StackTraceUtility.ExtractStringFromException(chain).Substring(0, message.Length + 1 + outer + chain.StackTrace.Length));

            Assert.Throws<ArgumentException>(() => CallInternal("ExtractStringFromExceptionInternal", null, null, null));
            Assert.Throws<ArgumentException>(() => CallInternal("ExtractStringFromExceptionInternal", "text", null, null));
        }

        [Test]
        public void FormattedFramesNameTheCallerAndCutTheProjectFolder()
        {
            string saved = ProjectFolder();
            try
            {
                string here = new StackTrace(0, true).GetFrame(0).GetFileName();
                Assert.IsNotNull(here, "the tests carry symbols");
                string folder = here.Substring(0, here.LastIndexOf('/') + 1);
                CallInternal("SetProjectFolder", folder);
                string trace = StackTraceUtility.ExtractStackTrace();
                StringAssert.StartsWith(
                    "Nerra.Tests.ScriptBindings.StackTraceTests:FormattedFramesNameTheCallerAndCutTheProjectFolder() (at StackTraceTests.cs:",
                    trace);
                CallInternal("SetProjectFolder", "");
                StringAssert.StartsWith(
                    "Nerra.Tests.ScriptBindings.StackTraceTests:FormattedFramesNameTheCallerAndCutTheProjectFolder() (at " + here + ":",
                    StackTraceUtility.ExtractStackTrace(), "an empty folder keeps names whole");
                Assert.AreEqual("", CallInternal("FormatStackTrace", new StackTrace(1000, true)));
            }
            finally
            {
                CallInternal("SetProjectFolder", saved);
            }
        }
    }
}
