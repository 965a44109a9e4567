using System;
using System.Runtime.CompilerServices;
using NerraEngine;

namespace Nerra.Tests
{
    public interface IShape
    {
    }

    public class Square : IShape
    {
    }

    public class ScriptProbe
    {
        public int value;

        // A script's console output.
        public static void WriteToConsole(string text)
        {
            Console.Write(text);
            Console.WriteLine("!");
        }

        public static string Mixed(bool a, int b, float c, string d, object e, int[] f, bool g, int h, float i,
            string j)
        {
            return string.Format("{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}", a, b, c.ToString("R"), d,
                e == null ? "null" : e.GetType().Name, f == null ? -1 : f.Length + f[0], g, h, i.ToString("R"), j);
        }

        // Not inlined, so that the managed loop of the benchmark makes real calls.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static int Zero()
        {
            return 42;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        public static int Add3(int a, int b, int c)
        {
            return a + b * 10 + c * 100;
        }

        public int Instance()
        {
            return value + 1;
        }

        // Parameterless instance methods, called through their compiled entries.
        public bool IsPositive() { return value > 0; }
        public string Describe() { return "value " + value; }
        public void Increment() { value++; }
        public bool ThrowsFlag() { throw new InvalidOperationException("flag"); }
        public string Widths(sbyte a, short b, ushort c, bool d, string e, int[] f)
        {
            return string.Format("{0}|{1}|{2}|{3}|{4}|{5}|{6}", value, a, b, c, d, e ?? "null", f == null ? -1 : f.Length);
        }

        public static int OneParameter(int x)
        {
            return x * 2;
        }

        public static bool TakesShape(IShape shape)
        {
            return shape != null;
        }

        public static bool TakesSquare(Square square)
        {
            return square != null;
        }

        public static bool ReturnsBool(bool answer)
        {
            return answer;
        }

        // The managed baselines of the invocation benchmark.
        public static int LoopZero(int count)
        {
            int sum = 0;
            for (int n = 0; n < count; ++n)
                sum += Zero();
            return sum;
        }

        public static int LoopAdd3(int count)
        {
            int sum = 0;
            for (int n = 0; n < count; ++n)
                sum += Add3(n, 2, 3);
            return sum;
        }

        public static bool IsNull(NerraEngine.Object o)
        {
            return o == null;
        }

        public static bool AreEqual(NerraEngine.Object a, NerraEngine.Object b)
        {
            return a == b;
        }

        public static void DestroyNow(NerraEngine.Object o)
        {
            NerraEngine.Object.DestroyImmediate(o);
        }

        public static string Text(TextAsset asset)
        {
            return asset.text;
        }

        public static byte[] Bytes(TextAsset asset)
        {
            return asset.bytes;
        }

        public static int NewScriptable()
        {
            ScriptableSettings made = new ScriptableSettings();
            return made.GetInstanceID();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void RaiseFromNative(int kind);

        // The exception an internal call raised, as "type|message", or "returned".
        public static string CallRaise(int kind)
        {
            try
            {
                RaiseFromNative(kind);
                return "returned";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "|" + e.Message;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int CallBackIntoManaged();

        public static int EnterNativeAndCallBack()
        {
            return CallBackIntoManaged() + 1000;
        }
    }

    public class ScriptableSettings : ScriptableObject
    {
    }

    public class Overloads
    {
        public static int Both(int a)
        {
            return a;
        }

        public int Both()
        {
            return 2;
        }

        public static int OnlyStatic()
        {
            return 3;
        }
    }

    public class BaseProbe
    {
        public static int OnlyInBase()
        {
            return 1;
        }
    }

    public class DerivedProbe : BaseProbe
    {
    }

    public class WithConstructor
    {
        public static int constructed;
        public int value;

        public WithConstructor()
        {
            value = 7;
            ++constructed;
        }
    }

    public class Holder
    {
        public WithConstructor child;
    }

    public struct HolderValue
    {
        public int before;
        public WithConstructor child;
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor()
        {
            throw new ArgumentException("no construction");
        }
    }
}

namespace Nerra.Tests
{
    // A method whose signature names a type of an assembly that is not there.
    public class AbsentSignature
    {
        public static void Takes(Nerra.Tests.Dependency.AbsentType value)
        {
        }
    }
}
