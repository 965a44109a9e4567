using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    internal sealed class UnhandledExceptionHandler
    {
        private static bool s_Registered;

        // Called by the engine after the engine assembly is loaded.
        private static void RegisterUECatcher()
        {
            if (s_Registered)
                return;
            s_Registered = true;
            AppDomain.CurrentDomain.UnhandledException += HandleUnhandledException;
        }

        private static void HandleUnhandledException(object sender, UnhandledExceptionEventArgs args)
        {
            Exception e = args.ExceptionObject as Exception;
            if (e == null)
                return;
            string message, stackTrace;
            StackTraceUtility.ExtractStringFromExceptionInternal(e, out message, out stackTrace);
            Console.Error.WriteLine("Unhandled Exception: " + message + "\n" + stackTrace);
            NativeUnhandledExceptionHandler();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void NativeUnhandledExceptionHandler();
    }
}
