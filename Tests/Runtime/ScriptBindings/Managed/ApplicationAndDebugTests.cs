using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Threading;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class ConsoleLogWriterTests
    {
        [Test]
        public void EachConsoleWriteReachesTheEngineConsoleAsOneWrite()
        {
            TextWriter saved = Console.Out;
            TestLog.BeginReportCapture();
            try
            {
                ConsoleOutputSetup.Init();
                foreach (char c in "Hadouken")
                    Console.Write(c);
                Console.Write("!");
                Console.Write((string)null);
            }
            finally
            {
                Console.SetOut(saved);
            }
            string[] lines = TestLog.EndReportCapture();
            Assert.AreEqual(new[] { "console|H", "console|a", "console|d", "console|o", "console|u", "console|k",
                "console|e", "console|n", "console|!" }, lines);
        }
    }

    [TestFixture]
    public class ExternalCallTests
    {
        const string Prefix = "External Call: ";

        static string Logged(Action call)
        {
            TestHost.BeginLogCapture();
            call();
            string[] messages = TestHost.EndLogCapture();
            Assert.AreEqual(1, messages.Length, string.Join("|", messages));
            StringAssert.StartsWith(Prefix, messages[0]);
            return messages[0].Substring(Prefix.Length);
        }

        [Test]
        public void ArgumentsBecomeLiteralsOfThePagesScript()
        {
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            try
            {
                var cases = new[]
                {
                    new { Value = (object)null, Literal = "null" },
                    new { Value = (object)"a\\b\"c\nd\re", Literal = "\"a\\\\b\\\"c\\nd\\re\"" },
                    new { Value = (object)"x\0y\u2028z\u2029", Literal = "\"xyz\"" },
                    new { Value = (object)(-7), Literal = "-7" },
                    new { Value = (object)(short)-300, Literal = "-300" },
                    new { Value = (object)4000000000u, Literal = "4000000000" },
                    new { Value = (object)(ushort)65535, Literal = "65535" },
                    new { Value = (object)(byte)255, Literal = "255" },
                    new { Value = (object)1.5f, Literal = "1.5" },
                    new { Value = (object)-2.25, Literal = "-2.25" },
                    new { Value = (object)'"', Literal = "\"\\\"\"" },
                    new { Value = (object)'x', Literal = "\"x\"" },
                    new { Value = (object)'\\', Literal = "\"\\\\\"" },
                    new { Value = (object)'\n', Literal = "\"\\n\"" },
                    new { Value = (object)new object[] { 1, "b", new List<object> { 2.5f, null } }, Literal = "[1,\"b\",[2.5,null]]" },
                    new { Value = (object)new int[0], Literal = "[]" },
                    new { Value = (object)new Vector2(1, 2), Literal = "\"(1, 2)\"" },
                };
                foreach (var c in cases)
                    Assert.AreEqual("f(" + c.Literal + ");", Logged(() => Application.ExternalCall("f", c.Value)),
                        c.Literal);
                Assert.AreEqual("f();", Logged(() => Application.ExternalCall("f")));
                Assert.AreEqual("g(1,\"two\");", Logged(() => Application.ExternalCall("g", 1, "two")));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }

        [Test]
        public void AScriptTextEndsWithOneSemicolon()
        {
            string[] scripts = { "", "a;", "a" };
            string[] sent = { "", "a;", "a;" };
            for (int i = 0; i < scripts.Length; ++i)
                Assert.AreEqual(sent[i], Logged(() => Application.ExternalScript(scripts[i])), scripts[i]);
            Assert.Throws<NullReferenceException>(() => Application.ExternalScript(null));
        }
    }

    [TestFixture]
    public class SmallClassTests
    {
        sealed class Reference : NativeReference
        {
            public Reference(long address)
            {
                typeof(NativeReference).GetField("nativePtr", BindingFlags.Instance | BindingFlags.NonPublic)
                    .SetValue(this, new IntPtr(address));
            }
        }

        [Test]
        public void EveryNerraExceptionCarriesTheResultCode()
        {
            const int code = unchecked((int)0x80004003);
            Exception[] made = { new NerraException(), new NerraException("x"),
                new NerraException("x", new InvalidOperationException()) };
            foreach (Exception e in made)
                Assert.AreEqual(code, e.HResult, e.Message);
            BinaryFormatter formatter = new BinaryFormatter();
            using (MemoryStream stream = new MemoryStream())
            {
                formatter.Serialize(stream, new NerraException("kept"));
                stream.Position = 0;
                NerraException back = (NerraException)formatter.Deserialize(stream);
                Assert.AreEqual("kept", back.Message);
                Assert.AreEqual(code, back.HResult);
            }
        }

        [Test]
        public void NativeReferencesCompareByAddressAndZeroIsNull()
        {
            Reference a = new Reference(0x1234), b = new Reference(0x1234), c = new Reference(0x5678);
            Reference zero = new Reference(0), none = null;
            Assert.IsTrue(a == b);
            Assert.IsTrue(a.Equals(b));
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode());
            Assert.IsTrue(a != c);
            Assert.IsFalse(a.Equals(c));
            Assert.IsFalse(a.Equals("not a reference"));
            Assert.IsTrue(zero == null);
            Assert.IsTrue(null == zero);
            Assert.IsTrue(zero == none);
            Assert.IsFalse(a == null);
            Assert.IsFalse(zero);
            Assert.IsTrue(a);
            Assert.IsFalse(none);
        }

        [RuleText(RuleTextKind.Note)]
        [RuleText("rule")]
        [Test]
        public void RuleTextIsTheTextOrTheKindsName()
        {
            object[] rules = MethodBase.GetCurrentMethod().GetCustomAttributes(typeof(RuleTextAttribute), false);
            List<string> texts = new List<string>();
            foreach (object rule in rules)
                texts.Add(rule.ToString());
            texts.Sort(StringComparer.Ordinal);
            Assert.AreEqual(new[] { "Note", "rule" }, texts.ToArray());
        }
    }

    // The unhandled-exception path ends the process, so it runs in a child run of this host, which
    // reports its log entries through the log callback into a file.
    [TestFixture]
    public class UnhandledExceptionDeathTests
    {
        const string CaseVariable = "NERRA_UNHANDLED_CASE";
        const string LogVariable = "NERRA_UNHANDLED_LOG";
        const char Separator = '\u001e';

        static string[] RunChild(string caseName, out int exitCode)
        {
            string folder = Path.Combine(Path.GetTempPath(), "nerra-unhandled-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            try
            {
                string log = Path.Combine(folder, "log");
                ProcessStartInfo start = new ProcessStartInfo(TestHost.HostExecutable());
                start.Arguments = "\"" + typeof(UnhandledExceptionDeathTests).Assembly.Location + "\" " +
                    "-run=Nerra.Tests.ScriptBindings.UnhandledExceptionChild -noresult -work=\"" + folder + "\"";
                start.UseShellExecute = false;
                start.RedirectStandardOutput = true;
                start.RedirectStandardError = true;
                start.EnvironmentVariables[CaseVariable] = caseName;
                start.EnvironmentVariables[LogVariable] = log;
                start.EnvironmentVariables["TMPDIR"] = folder;
                start.EnvironmentVariables["NERRA_SCRIPT_HOST_CHILD"] = "1";
                using (Process child = Process.Start(start))
                {
                    child.OutputDataReceived += (sender, line) => { };
                    child.ErrorDataReceived += (sender, line) => { };
                    child.BeginOutputReadLine();
                    child.BeginErrorReadLine();
                    child.WaitForExit();
                    exitCode = child.ExitCode;
                }
                if (!File.Exists(log))
                    return new string[0];
                return File.ReadAllText(log).Split(new[] { Separator }, StringSplitOptions.RemoveEmptyEntries);
            }
            finally
            {
                Directory.Delete(folder, true);
            }
        }

        // Under nunit-console's exception policy the thrower's end does not end the child: its main thread
        // goes on (it writes "returned") and nunit-console fails the run for the unhandled exception.
        [Test]
        public void TwoNestedInnerExceptionsGiveThreeErrorsOuterFirstAndTheRunFails()
        {
            int exitCode;
            List<string> entries = new List<string>(RunChild("nested", out exitCode));
            entries.Remove("returned");
            Assert.AreNotEqual(0, exitCode);
            string all = string.Join("\n", entries.ToArray());
            Assert.AreEqual("started", entries.Count > 0 ? entries[0] : null, all);
            string[] expected =
            {
                "Error|Unhandled Exception: NerraEngine.NerraException: outer",
                "Error|Inner Exception: System.InvalidOperationException: middle",
                "Error|Inner Exception: System.ArgumentException: inner",
            };
            Assert.AreEqual(1 + expected.Length, entries.Count, all);
            for (int i = 0; i < expected.Length; ++i)
                StringAssert.StartsWith(expected[i], entries[1 + i]);
        }

        [Test]
        public void AnEventWithoutAnExceptionStillReachesTheNativeHandler()
        {
            int exitCode;
            string[] entries = RunChild("plain", out exitCode);
            Assert.AreNotEqual(0, exitCode);
            Assert.AreEqual(new[] { "started" }, entries);
        }
    }

    // Run only by the death tests' child: does nothing in a plain run.
    [TestFixture]
    public class UnhandledExceptionChild
    {
        static string s_Log;

        static void Write(string entry)
        {
            File.AppendAllText(s_Log, entry + '\u001e');
        }

        static void Record(string message, string stackTrace, LogType type)
        {
            if (type == LogType.Error)
                Write(type + "|" + message);
        }

        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable("NERRA_UNHANDLED_CASE");
            s_Log = Environment.GetEnvironmentVariable("NERRA_UNHANDLED_LOG");
            if (caseName == null || s_Log == null)
                return;
            Application.SetLogCallbackThreaded(Record);
            Write("started");
            if (caseName == "nested")
            {
                Thread thrower = new Thread(() =>
                {
                    throw new NerraException("outer",
                        new InvalidOperationException("middle", new ArgumentException("inner")));
                });
                thrower.Start();
                thrower.Join();
            }
            else
            {
                MethodInfo handle = Type.GetType("NerraEngine.UnhandledExceptionHandler, NerraEngine")
                    .GetMethod("HandleUnhandledException", BindingFlags.Static | BindingFlags.NonPublic);
                handle.Invoke(null, new object[] { null, new UnhandledExceptionEventArgs("not an exception", true) });
            }
            Write("returned");
        }
    }
}
