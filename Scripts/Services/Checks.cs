using System;
using NerraEngine;

// Named apart from Vintar.Common, so that test code using that namespace keeps its own Assert.
namespace Vintar.Common.Checks
{
    public class GuardException : Exception
    {
        public GuardException()
        {
        }

        public GuardException(string message) : base(message)
        {
        }
    }

    public class AssertionFailedException : Exception
    {
        public AssertionFailedException()
        {
        }
    }

    // The texts both kinds of check write.
    public static class CheckTexts
    {
        public const string Prefix = "Check failed: ";
        // After a parameter name.
        public const string NullSuffix = " is null";
        // A failed check that has no message of its own.
        public const string Failed = "Check failed";
    }

    // Argument and state checks: the forms with a context object log an error and return, the others
    // raise GuardException (whose message has no prefix).
    public static class Guard
    {
        public static void NotNull(object value, string name, NerraEngine.Object context)
        {
            if (value == null)
                Debug.LogError(CheckTexts.Prefix + name + CheckTexts.NullSuffix, context);
        }

        public static void NotNull(object value, string name)
        {
            if (value == null)
                throw new GuardException(name + CheckTexts.NullSuffix);
        }

        public static void IsTrue(bool condition, string message, NerraEngine.Object context)
        {
            if (!condition)
                Debug.LogError(CheckTexts.Prefix + message, context);
        }

        public static void IsFalse(bool condition, string message, NerraEngine.Object context)
        {
            if (condition)
                Debug.LogError(CheckTexts.Prefix + message, context);
        }

        public static void IsTrue(bool condition)
        {
            if (!condition)
                throw new GuardException();
        }

        public static void IsFalse(bool condition)
        {
            if (condition)
                throw new GuardException();
        }

        public static void IsTrue(bool condition, string message)
        {
            if (!condition)
                throw new GuardException(message);
        }

        public static void IsFalse(bool condition, string message)
        {
            if (condition)
                throw new GuardException(message);
        }
    }

    // Invariant checks: every failure logs an error, asks the engine to break and raises
    // AssertionFailedException.
    public static class Assert
    {
        public static void NotNull(object value, string name, NerraEngine.Object context)
        {
            if (value == null)
                Fail(CheckTexts.Prefix + name + CheckTexts.NullSuffix, context);
        }

        public static void NotNull(object value, string name)
        {
            if (value == null)
                Fail(CheckTexts.Prefix + name + CheckTexts.NullSuffix, null);
        }

        public static void IsTrue(bool condition, string message, NerraEngine.Object context)
        {
            if (!condition)
                Fail(CheckTexts.Prefix + message, context);
        }

        public static void IsFalse(bool condition, string message, NerraEngine.Object context)
        {
            if (condition)
                Fail(CheckTexts.Prefix + message, context);
        }

        public static void IsTrue(bool condition)
        {
            if (!condition)
                Fail(CheckTexts.Failed, null);
        }

        public static void IsFalse(bool condition)
        {
            if (condition)
                Fail(CheckTexts.Failed, null);
        }

        public static void IsTrue(bool condition, string message)
        {
            if (!condition)
                Fail(CheckTexts.Prefix + message, null);
        }

        public static void IsFalse(bool condition, string message)
        {
            if (condition)
                Fail(CheckTexts.Prefix + message, null);
        }

        // Never returns.
        public static void Fail()
        {
            Debug.Break();
            throw new AssertionFailedException();
        }

        static void Fail(string logged, NerraEngine.Object context)
        {
            Debug.LogError(logged, context);
            Fail();
        }
    }
}
