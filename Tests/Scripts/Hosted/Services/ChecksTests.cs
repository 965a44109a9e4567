using System;
using System.Collections.Generic;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;
using Vintar.Common.Checks;
using Checked = Vintar.Common.Checks.Assert;
using Guard = Vintar.Common.Checks.Guard;
using Assert = NUnit.Framework.Assert;

namespace Nerra.Tests.GameScripts.Services
{
    public class ChecksTests
    {
        const string Prefix = CheckTexts.Prefix, Null = CheckTexts.NullSuffix;

        List<LogType> types;
        GameObject context;

        [SetUp]
        public void Listen()
        {
            types = new List<LogType>();
            context = new GameObject("Context");
            Application.SetLogCallback((message, stack, type) => types.Add(type));
        }

        [TearDown]
        public void StopListening()
        {
            Application.SetLogCallback(null);
            NerraEngine.Object.DestroyImmediate(context);
        }

        // What one check logged and raised: the log lines, and the exception's type and message (or nulls).
        static string[] Run(Action check, out Exception raised)
        {
            raised = null;
            TestHost.BeginLogCapture();
            try
            {
                check();
            }
            catch (Exception e)
            {
                raised = e;
            }
            return TestHost.EndLogCapture();
        }

        [Test]
        public void GuardsWithAContextOnlyLogAnError()
        {
            object value = null;
            object[][] cases = {
                new object[] { (Action)(() => Guard.NotNull(value, "target", context)), Prefix + "target" + Null },
                new object[] { (Action)(() => Guard.IsTrue(false, "must hold", context)), Prefix + "must hold" },
                new object[] { (Action)(() => Guard.IsFalse(true, "must not hold", context)), Prefix + "must not hold" },
            };
            foreach (object[] c in cases)
            {
                types.Clear();
                Exception raised;
                string[] log = Run((Action)c[0], out raised);
                Assert.IsNull(raised, (string)c[1]);
                CollectionAssert.AreEqual(new[] { (string)c[1] }, log);
                CollectionAssert.AreEqual(new[] { LogType.Error }, types);
            }
        }

        [Test]
        public void GuardsWithoutAContextRaiseWithoutThePrefix()
        {
            object value = null;
            object[][] cases = {
                new object[] { (Action)(() => Guard.NotNull(value, "target")), "target" + Null },
                new object[] { (Action)(() => Guard.IsTrue(false, "must hold")), "must hold" },
                new object[] { (Action)(() => Guard.IsFalse(true, "must not hold")), "must not hold" },
                new object[] { (Action)(() => Guard.IsTrue(false)), new GuardException().Message },
                new object[] { (Action)(() => Guard.IsFalse(true)), new GuardException().Message },
            };
            foreach (object[] c in cases)
            {
                Exception raised;
                string[] log = Run((Action)c[0], out raised);
                Assert.IsNotNull(raised, (string)c[1]);
                Assert.AreEqual(typeof(GuardException), raised.GetType());
                Assert.AreEqual((string)c[1], raised.Message);
                Assert.IsEmpty(log);
            }
        }

        [Test]
        public void PassingChecksDoNothing()
        {
            int breaks = TestGizmos.BreakCount();
            Action[] checks = {
                () => Guard.NotNull(this, "this", context), () => Guard.NotNull(this, "this"),
                () => Guard.IsTrue(true, "m", context), () => Guard.IsFalse(false, "m", context),
                () => Guard.IsTrue(true), () => Guard.IsFalse(false), () => Guard.IsTrue(true, "m"),
                () => Guard.IsFalse(false, "m"),
                () => Checked.NotNull(this, "this", context), () => Checked.NotNull(this, "this"),
                () => Checked.IsTrue(true, "m", context), () => Checked.IsFalse(false, "m", context),
                () => Checked.IsTrue(true), () => Checked.IsFalse(false), () => Checked.IsTrue(true, "m"),
                () => Checked.IsFalse(false, "m"),
            };
            foreach (Action check in checks)
            {
                Exception raised;
                Assert.IsEmpty(Run(check, out raised));
                Assert.IsNull(raised);
            }
            Assert.AreEqual(breaks, TestGizmos.BreakCount());
            Assert.IsEmpty(types);
        }

        [Test]
        public void FailedAssertionsLogBreakAndRaise()
        {
            object value = null;
            object[][] cases = {
                new object[] { (Action)(() => Checked.NotNull(value, "target", context)), Prefix + "target" + Null },
                new object[] { (Action)(() => Checked.NotNull(value, "target")), Prefix + "target" + Null },
                new object[] { (Action)(() => Checked.IsTrue(false, "must hold", context)), Prefix + "must hold" },
                new object[] { (Action)(() => Checked.IsFalse(true, "must not hold", context)), Prefix + "must not hold" },
                new object[] { (Action)(() => Checked.IsTrue(false)), CheckTexts.Failed },
                new object[] { (Action)(() => Checked.IsFalse(true)), CheckTexts.Failed },
                new object[] { (Action)(() => Checked.IsTrue(false, "must hold")), Prefix + "must hold" },
                new object[] { (Action)(() => Checked.IsFalse(true, "must not hold")), Prefix + "must not hold" },
            };
            foreach (object[] c in cases)
            {
                types.Clear();
                int breaks = TestGizmos.BreakCount();
                Exception raised;
                string[] log = Run((Action)c[0], out raised);
                Assert.IsNotNull(raised, (string)c[1]);
                Assert.AreEqual(typeof(AssertionFailedException), raised.GetType());
                Assert.AreEqual(new AssertionFailedException().Message, raised.Message, "no message of its own");
                CollectionAssert.AreEqual(new[] { (string)c[1] }, log);
                CollectionAssert.AreEqual(new[] { LogType.Error }, types);
                Assert.AreEqual(breaks + 1, TestGizmos.BreakCount(), (string)c[1]);
            }
            Assert.AreEqual(1, typeof(AssertionFailedException).GetConstructors().Length, "only the constructor without message");
        }
    }
}
