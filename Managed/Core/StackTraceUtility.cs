using System;
using System.Diagnostics;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Text;

namespace NerraEngine
{
    // Builds the stack-trace texts the engine logs, one frame a line:
    //     "Namespace.Class:Method(ParameterTypes) (at file:line)"
    // and turns the runtime's own trace lines ("  at Namespace.Class.Method (Type name) [0x0001b] in /path/F.cs:7")
    // into "Namespace.Class.Method (Type name) (at F.cs:7)". The engine reads a frame's file from "(at " up to ':'.
    public static class StackTraceUtility
    {
        private static string projectFolder = "";

        private const string LineBreak = "\n";
        private const string NameSeparator = ": ";
        private const string RethrowPrefix = "Rethrow as ";
        private const string NamespaceSeparator = ".";
        private const string MethodSeparator = ":";
        private const string ParameterListOpening = "(";
        private const string ParameterSeparator = ", ";
        private const string Closing = ")";
        private const string LocationOpening = " (at ";
        // Frames of this class carry no location, so a log points at the script that logged.
        private const string SilentClassName = "Debug";
        private const string SilentNamespace = "NerraEngine";

        // The engine's managed API, the base library and the script-language runtimes; tested in this order.
        private static readonly string[] RuntimePrefixes =
        {
            "NerraEngine.", "NerraEditor.", "System.", "NerraScript.Lang.", "Boo.Lang.", "Mono.",
        };

        // The runtime's "--- End of stack trace from previous location ..." lines.
        private const string DropPrefix = "--- End of sta";
        // From the engine's own invocation on, nothing is the script's.
        private const string StopPrefix = "at (wrapper native-to-managed)";
        // Where a runtime frame's location starts.
        private const string CutMarker = " (at";
        private static readonly string[] DropTexts =
        {
            "(wrapper managed-to-native)", "(wrapper delegate-invoke)", "(wrapper delegate-end-invoke)",
        };
        private const string BracketOpening = "[";
        private const string BracketClosing = "]";
        private const string LeadingPrefix = "at ";
        private const string OffsetMarker = "[0x";
        // The location of a frame without symbols: the older text, and the module-id form "<32 hex digits>:0".
        private const string RemovedText = "  in <filename unknown>:0";
        private const string ModuleLocationOpening = "  in <";
        private const string ModuleLocationClosing = ">:0";
        private const int ModuleIdLength = 32;
        private const string LocationMarker = "  in ";

        // The folder (the engine's base folder and "/") cut from the start of file names.
        internal static void SetProjectFolder(string folder)
        {
            projectFolder = folder;
        }

        // The stack of the caller, not post-processed.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static string ExtractStackTrace()
        {
            return FormatStackTrace(new StackTrace(1, true));
        }

        public static string ExtractStringFromException(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + LineBreak + stackTrace;
        }

        // message: the innermost exception's type name and message. stackTrace: the exceptions' own traces,
        // innermost first, a rethrow line before each outer one's, then the frames of the code handling it.
        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static void ExtractStringFromExceptionInternal(object exceptionObject, out string message,
            out string stackTrace)
        {
            if (exceptionObject == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an object that is not an exception");

            string outerTrace = exception.StackTrace;
            StringBuilder builder = new StringBuilder(outerTrace == null ? 512 : outerTrace.Length * 2);
            message = "";
            string trace = "";
            for (Exception current = exception; current != null; current = current.InnerException)
            {
                if (string.IsNullOrEmpty(trace))
                    trace = current.StackTrace;
                else
                    trace = current.StackTrace + LineBreak + trace;
                string text = current.GetType().Name;
                string own = current.Message;
                if (own != null && own.Trim().Length != 0)
                    text = text + NameSeparator + own;
                message = text;
                if (current.InnerException != null)
                    trace = RethrowPrefix + text + LineBreak + trace;
            }
            builder.Append(trace + LineBreak);
            builder.Append(FormatStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        // Cleans a raw trace line by line; strip also drops the runtime's own frames. Raises ArgumentException
        // while no project folder is set, as soon as a line is kept.
        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;
            string[] lines = oldString.Split('\n');
            StringBuilder kept = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; ++i)
                lines[i] = lines[i].Trim();
            for (int i = 0; i < lines.Length; ++i)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n')
                    continue;
                if (line.StartsWith(DropPrefix, StringComparison.Ordinal))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(StopPrefix, StringComparison.Ordinal))
                    break;
                if (stripEngineInternalInformation && i < lines.Length - 1 && IsRuntimeFrameLine(line))
                {
                    if (IsRuntimeFrameLine(lines[i + 1]))
                        continue;
                    int cut = line.IndexOf(CutMarker, StringComparison.Ordinal);
                    if (cut >= 0)
                        line = line.Substring(0, cut);
                }
                if (ContainsDropText(line))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(BracketOpening, StringComparison.Ordinal) &&
                    line.EndsWith(BracketClosing, StringComparison.Ordinal))
                    continue;
                if (line.StartsWith(LeadingPrefix, StringComparison.Ordinal))
                    line = line.Remove(0, LeadingPrefix.Length);
                int offset = line.IndexOf(OffsetMarker, StringComparison.Ordinal);
                if (offset >= 0)
                {
                    int close = line.IndexOf(BracketClosing, offset, StringComparison.Ordinal);
                    if (close > offset)
                        line = line.Remove(offset, close - offset + 1);
                }
                line = RemoveModuleLocations(line.Replace(RemovedText, ""));
                line = line.Replace(projectFolder, "");
                line = line.Replace('\\', '/');
                int location = line.LastIndexOf(LocationMarker, StringComparison.Ordinal);
                if (location >= 0)
                {
                    line = line.Remove(location, LocationMarker.Length);
                    line = line.Insert(location, LocationOpening);
                    line = line + Closing;
                }
                kept.Append(line).Append(LineBreak);
            }
            return kept.ToString();
        }

        internal static bool IsRuntimeFrameLine(object line)
        {
            string text = (string)line;
            foreach (string prefix in RuntimePrefixes)
            {
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            }
            return false;
        }

        // Every "  in <module id>:0": a location that names no file.
        private static string RemoveModuleLocations(string line)
        {
            int at = line.IndexOf(ModuleLocationOpening, StringComparison.Ordinal);
            while (at >= 0)
            {
                int id = at + ModuleLocationOpening.Length;
                int end = id + ModuleIdLength;
                bool matches = end + ModuleLocationClosing.Length <= line.Length &&
                    string.CompareOrdinal(line, end, ModuleLocationClosing, 0, ModuleLocationClosing.Length) == 0;
                for (int i = id; i < end && matches; ++i)
                    matches = (line[i] >= '0' && line[i] <= '9') || (line[i] >= 'a' && line[i] <= 'f') ||
                        (line[i] >= 'A' && line[i] <= 'F');
                if (matches)
                    line = line.Remove(at, end + ModuleLocationClosing.Length - at);
                else
                    ++at;
                at = line.IndexOf(ModuleLocationOpening, at, StringComparison.Ordinal);
            }
            return line;
        }

        private static bool ContainsDropText(string line)
        {
            foreach (string text in DropTexts)
            {
                if (line.IndexOf(text, StringComparison.Ordinal) >= 0)
                    return true;
            }
            return false;
        }

        internal static string FormatStackTrace(StackTrace trace)
        {
            StringBuilder text = new StringBuilder(255);
            for (int i = 0; i < trace.FrameCount; ++i)
            {
                StackFrame frame = trace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                string ns = type.Namespace;
                if (!string.IsNullOrEmpty(ns))
                    text.Append(ns).Append(NamespaceSeparator);
                text.Append(type.Name).Append(MethodSeparator).Append(method.Name).Append(ParameterListOpening);
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; ++p)
                {
                    if (p > 0)
                        text.Append(ParameterSeparator);
                    text.Append(parameters[p].ParameterType.Name);
                }
                text.Append(Closing);
                string file = frame.GetFileName();
                if (file != null && !(type.Name == SilentClassName && type.Namespace == SilentNamespace))
                {
                    text.Append(LocationOpening);
                    text.Append(file.StartsWith(projectFolder, StringComparison.Ordinal)
                        ? file.Substring(projectFolder.Length) : file);
                    text.Append(MethodSeparator).Append(frame.GetFileLineNumber()).Append(Closing);
                }
                text.Append(LineBreak);
            }
            return text.ToString();
        }
    }
}
