using System;
using System.Runtime.CompilerServices;

namespace NerraEngine
{
    // Managed exceptions that no script caught: logged as errors with their inner chain, then handed to
    // the engine, which ends the process on the main thread.
    internal sealed class UnhandledExceptionHandler
    {
        private const string UnhandledTitle = "Unhandled Exception: ";
        private const string InnerTitle = "Inner Exception: ";

        private static bool s_Registered;

        // Called by the engine after the engine assembly is loaded; one subscription however often.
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
            if (e != null)
                PrintException(UnhandledTitle, e);
            NativeUnhandledExceptionHandler();
        }

        // One error per exception of the chain, the outermost first.
        private static void PrintException(string title, Exception e)
        {
            for (; e != null; e = e.InnerException, title = InnerTitle)
                Debug.LogError(title + e.ToString());
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void NativeUnhandledExceptionHandler();
    }
}
