using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using System.Threading;

namespace Nerra.Tools.GameServer
{
    // The game-server stand-in for player runs:
    //   mono nerra-gameserver-standin.dll [--port N] [--log FILE] [--answers TABLE] [--clock-file CLOCK]
    //                                     [--answer METHOD PATH STATUS BODYFILE]...
    // Listens on 127.0.0.1 (port 0: any free one), prints "port N", and writes one line per request
    // ("METHOD target", the headers, then the body) to the log file, or to standard output without one.
    // TABLE is an answer table as StandInAnswerTable reads it (answers-example.txt shows one). Runs until it
    // is ended, or until a line "quit" on standard input. With CLOCK (the player's --clock-file) answer delays
    // are measured on the seconds the player writes there, not on the stand-in's own clock.
    // The seconds a player writes to its clock file; the last reading while the file is missing or being
    // replaced, 0 before the first.
    sealed class ClockFile
    {
        readonly string path;
        readonly object gate = new object();
        double last;

        public ClockFile(string path)
        {
            this.path = path;
        }

        public double Read()
        {
            lock (gate)
            {
                try
                {
                    double seconds;
                    if (double.TryParse(File.ReadAllText(path).Trim(), NumberStyles.Float, CultureInfo.InvariantCulture, out seconds) &&
                        seconds > last)
                        last = seconds;
                }
                catch (IOException)
                {
                }
                catch (UnauthorizedAccessException)
                {
                }
                return last;
            }
        }
    }

    static class Program
    {
        static int Usage(string reason)
        {
            Console.Error.WriteLine("nerra-gameserver-standin: " + reason);
            Console.Error.WriteLine("usage: nerra-gameserver-standin [--port N] [--log FILE] [--answers TABLE] [--clock-file CLOCK] [--answer METHOD PATH STATUS BODYFILE]...");
            return 2;
        }

        // Appends to a file, and writes to what cannot seek (a pipe, a terminal, /dev/stdout) as it is; null with
        // the reason when it cannot be opened for writing.
        static TextWriter OpenLog(string path, out string error)
        {
            error = null;
            try
            {
                FileStream stream = new FileStream(path, FileMode.OpenOrCreate, FileAccess.Write, FileShare.ReadWrite);
                if (stream.CanSeek)
                    stream.Seek(0, SeekOrigin.End);
                return new StreamWriter(stream, new UTF8Encoding(false));
            }
            catch (Exception e)
            {
                if (!(e is IOException || e is UnauthorizedAccessException || e is NotSupportedException ||
                      e is ArgumentException || e is System.Security.SecurityException))
                    throw;
                error = "cannot open the log " + path + ": " + e.Message;
                return null;
            }
        }

        static int Main(string[] args)
        {
            int port = 0;
            string logPath = null;
            string clockPath = null;
            List<StandInAnswerTable.Entry> table = null;
            GameServerStandIn server = null;
            try
            {
                for (int i = 0; i < args.Length; ++i)
                {
                    if (args[i] == "--port" && i + 1 < args.Length)
                    {
                        if (!int.TryParse(args[++i], NumberStyles.None, CultureInfo.InvariantCulture, out port) || port > 65535)
                            return Usage("a port is a number from 0 to 65535");
                    }
                    else if (args[i] == "--log" && i + 1 < args.Length)
                        logPath = args[++i];
                    else if (args[i] == "--clock-file" && i + 1 < args.Length)
                        clockPath = args[++i];
                    else if (args[i] == "--answers" && i + 1 < args.Length)
                    {
                        string error;
                        table = StandInAnswerTable.Parse(File.ReadAllText(args[++i], Encoding.UTF8), out error);
                        if (table == null)
                            return Usage(error);
                    }
                    else if (args[i] != "--answer" || i + 4 >= args.Length)
                        return Usage("unknown or incomplete option " + args[i]);
                    else
                        i += 4;
                }
                TextWriter log = Console.Out;
                if (logPath != null)
                {
                    string error;
                    log = OpenLog(logPath, out error);
                    if (log == null)
                        return Usage(error);
                }
                server = new GameServerStandIn(port);
                for (int i = 0; i < args.Length; ++i)
                {
                    if (args[i] == "--port" || args[i] == "--log" || args[i] == "--answers" || args[i] == "--clock-file")
                        ++i;
                    else if (args[i] == "--answer")
                    {
                        int status;
                        if (!int.TryParse(args[i + 3], NumberStyles.None, CultureInfo.InvariantCulture, out status) ||
                            status < 100 || status > 599)
                            return Usage("a status is a number from 100 to 599");
                        string body = File.ReadAllText(args[i + 4], Encoding.UTF8);
                        server.SetAnswer(args[i + 1], args[i + 2], new StandInAnswer { Status = status, Body = body });
                        i += 4;
                    }
                }
                if (table != null)
                    StandInAnswerTable.Apply(table, server);
                if (clockPath != null)
                    server.Clock = new ClockFile(clockPath).Read;
                object logLock = new object();
                server.Logged = request =>
                {
                    lock (logLock)
                    {
                        log.WriteLine(request.Method + " " + request.Target);
                        foreach (var header in request.Headers)
                            log.WriteLine("  " + header.Key + ": " + header.Value);
                        if (request.Body.Length > 0)
                            log.WriteLine("  " + request.BodyText);
                        log.Flush();
                    }
                };
                Console.WriteLine("port " + server.Port.ToString(CultureInfo.InvariantCulture));
                Console.Out.Flush();
                string line;
                while ((line = Console.In.ReadLine()) != null)
                {
                    if (line.Trim() == "quit")
                        return 0;
                }
                // No input to read: serve until ended.
                Thread.Sleep(Timeout.Infinite);
                return 0;
            }
            catch (IOException e)
            {
                Console.Error.WriteLine("nerra-gameserver-standin: " + e.Message);
                return 1;
            }
            catch (UnauthorizedAccessException e)
            {
                Console.Error.WriteLine("nerra-gameserver-standin: " + e.Message);
                return 1;
            }
            catch (System.Net.Sockets.SocketException e)
            {
                Console.Error.WriteLine("nerra-gameserver-standin: " + e.Message);
                return 1;
            }
            finally
            {
                if (server != null)
                    server.Dispose();
            }
        }
    }
}
