using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace NerraEngine
{
    // The runtime console's output as engine console text: every write of the text writer ends in one of
    // the two writes below.
    public sealed class NerraLogWriter : TextWriter
    {
        public NerraLogWriter()
        {
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        // Makes a new writer the console's output.
        public static void Init()
        {
            Console.SetOut(new NerraLogWriter());
        }

        public override void Write(char value)
        {
            WriteStringToNerraLog(value.ToString());
        }

        public override void Write(string value)
        {
            WriteStringToNerraLog(value);
        }

        // Null prints nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToNerraLog(string s);
    }

    // The console's output set-up, run by the engine once the engine assembly is loaded.
    public sealed class ConsoleOutputSetup
    {
        public ConsoleOutputSetup()
        {
        }

        public static void Init()
        {
            NerraLogWriter.Init();
        }
    }
}
