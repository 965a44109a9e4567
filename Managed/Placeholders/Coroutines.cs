using System;
using System.Reflection;

namespace NerraEngine
{
    public class YieldInstruction { }
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;

        private Coroutine() { }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }

    public sealed class ResourceRequest : AsyncOperation { }

    internal sealed class SetupCoroutine
    {
        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] args = variable == null ? null : new object[] { variable };
            return behaviour.GetType().InvokeMember(name,
                BindingFlags.InvokeMethod | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic,
                null, behaviour, args, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] args = variable == null ? null : new object[] { variable };
            return klass.InvokeMember(name,
                BindingFlags.InvokeMethod | BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic,
                null, null, args, null, null, null);
        }
    }
}
