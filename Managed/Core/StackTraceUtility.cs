using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace NerraEngine
{
    // Builds the stack-trace texts the engine logs: one frame a line,
    // "Namespace.Class:Method(ParameterTypes) (at file:line)".
    public static class StackTraceUtility
    {
        private static string s_ProjectFolder = "";

        // The folder (ending in '/') that file names are made relative to.
        internal static void SetProjectFolder(string folder)
        {
            s_ProjectFolder = folder == null ? "" : folder.Replace('\\', '/');
        }

        public static string ExtractStackTrace()
        {
            return PostprocessStacktrace(FormatStackTrace(new StackTrace(1, true)), true);
        }

        public static string ExtractStringFromException(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + "\n" + stackTrace;
        }

        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message,
            out string stackTrace)
        {
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");

            message = DescribeException(exception);
            StringBuilder trace = new StringBuilder();
            trace.Append(FormatStackTrace(new StackTrace(exception, true)));
            for (Exception inner = exception.InnerException; inner != null; inner = inner.InnerException)
            {
                trace.Append("Rethrow as ").Append(DescribeException(inner)).Append('\n');
                trace.Append(FormatStackTrace(new StackTrace(inner, true)));
            }
            stackTrace = trace.ToString();
        }

        // Drops the frames of this class when asked to strip the engine's own frames.
        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;
            if (!stripEngineInternalInformation)
                return oldString;
            string[] lines = oldString.Split('\n');
            StringBuilder kept = new StringBuilder(oldString.Length);
            foreach (string line in lines)
            {
                if (line.Length == 0 || line.StartsWith("NerraEngine.StackTraceUtility:", StringComparison.Ordinal))
                    continue;
                kept.Append(line).Append('\n');
            }
            return kept.ToString();
        }

        private static string DescribeException(Exception exception)
        {
            string name = exception.GetType().Name;
            string text = exception.Message;
            return string.IsNullOrEmpty(text) ? name : name + ": " + text;
        }

        private static string FormatStackTrace(StackTrace trace)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < trace.FrameCount; ++i)
            {
                StackFrame frame = trace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                if (!string.IsNullOrEmpty(type.Namespace))
                    text.Append(type.Namespace).Append('.');
                text.Append(type.Name).Append(':').Append(method.Name).Append('(');
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; ++p)
                {
                    if (p > 0)
                        text.Append(", ");
                    text.Append(parameters[p].ParameterType.Name);
                }
                text.Append(')');
                string file = frame.GetFileName();
                if (!string.IsNullOrEmpty(file))
                {
                    file = file.Replace('\\', '/');
                    if (s_ProjectFolder.Length > 0 && file.StartsWith(s_ProjectFolder, StringComparison.Ordinal))
                        file = file.Substring(s_ProjectFolder.Length);
                    text.Append(" (at ").Append(file).Append(':').Append(frame.GetFileLineNumber()).Append(')');
                }
                text.Append('\n');
            }
            return text.ToString();
        }
    }
}
