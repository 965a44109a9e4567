using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;

namespace Nerra.Tools.GameServer
{
    // How the stand-in answers one request.
    public sealed class StandInAnswer
    {
        public int Status = 200;
        // Null sends the standard phrase of the status.
        public string Reason;
        // Sent as JSON; null sends no body.
        public string Body = string.Empty;
        // Before the answer is written.
        public float DelaySeconds;
        // The connection is closed without an answer.
        public bool NoAnswer;
        // The protocol-version header's value; null sends none.
        public string Version;
        // The body cut in half, so that it is no JSON.
        public bool Malformed;
        // Held until the stand-in has seen so many frames (AdvanceFrame) after the request arrived.
        public int DelayFrames;
        // Held until the test opens it.
        public StandInGate Gate;
        // Sent instead of Body, with this content type.
        public byte[] RawBody;
        public string ContentType;

        public static StandInAnswer Ok(string body)
        {
            return new StandInAnswer { Body = body };
        }

        public static StandInAnswer Failure(int status, string body)
        {
            return new StandInAnswer { Status = status, Body = body };
        }

        // The standard reason phrase of a status; "Unknown" for one without.
        public static string ReasonPhrase(int status)
        {
            switch (status)
            {
            case 100: return "Continue";
            case 101: return "Switching Protocols";
            case 200: return "OK";
            case 201: return "Created";
            case 202: return "Accepted";
            case 204: return "No Content";
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 303: return "See Other";
            case 304: return "Not Modified";
            case 307: return "Temporary Redirect";
            case 308: return "Permanent Redirect";
            case 400: return "Bad Request";
            case 401: return "Unauthorized";
            case 403: return "Forbidden";
            case 404: return "Not Found";
            case 405: return "Method Not Allowed";
            case 408: return "Request Timeout";
            case 409: return "Conflict";
            case 410: return "Gone";
            case 413: return "Content Too Large";
            case 415: return "Unsupported Media Type";
            case 422: return "Unprocessable Content";
            case 426: return "Upgrade Required";
            case 429: return "Too Many Requests";
            case 500: return "Internal Server Error";
            case 501: return "Not Implemented";
            case 502: return "Bad Gateway";
            case 503: return "Service Unavailable";
            case 504: return "Gateway Timeout";
            case 505: return "HTTP Version Not Supported";
            default: return "Unknown";
            }
        }
    }

    // Holds the answers that wait on it until it is opened; open for good after that.
    public sealed class StandInGate
    {
        readonly ManualResetEvent opened = new ManualResetEvent(false);

        public bool IsOpen
        {
            get { return opened.WaitOne(0); }
        }

        public void Open()
        {
            opened.Set();
        }

        internal bool Wait(Func<bool> stopping)
        {
            while (!opened.WaitOne(50))
            {
                if (stopping())
                    return false;
            }
            return true;
        }
    }

    // One request as it arrived.
    public sealed class StandInRequest
    {
        public string Method;
        // With its query.
        public string Target;
        public string Path;
        public List<KeyValuePair<string, string>> Headers = new List<KeyValuePair<string, string>>();
        public byte[] Body = new byte[0];

        public string Line
        {
            get { return Method + " " + Path; }
        }

        public string BodyText
        {
            get { return Encoding.UTF8.GetString(Body); }
        }

        public string Header(string name)
        {
            foreach (KeyValuePair<string, string> header in Headers)
            {
                if (string.Equals(header.Key, name, StringComparison.OrdinalIgnoreCase))
                    return header.Value;
            }
            return null;
        }
    }

    // The game server as the game's calls see it, on 127.0.0.1: per "METHOD /path" (the path without its
    // query) a queue of answers used once each in order, then a standing answer, a default answer for the
    // rest, and the log of every request in arrival order. One request per connection, each connection
    // served on a thread of its own, so that an answer held by its gate or its frames holds no other. A
    // connection that sends no whole request within ReadTimeoutMilliseconds is closed; disposing closes every
    // open one.
    public class GameServerStandIn : IDisposable
    {
        public const string VersionHeaderName = "X-Protocol-Version";
        const int MaxHeadBytes = 64 * 1024;
        const int MaxBodyBytes = 16 * 1024 * 1024;
        public const int ReadTimeoutMilliseconds = 10000;

        readonly TcpListener listener;
        readonly Thread thread;
        readonly Dictionary<string, StandInAnswer> answers = new Dictionary<string, StandInAnswer>();
        readonly Dictionary<string, Queue<StandInAnswer>> queued = new Dictionary<string, Queue<StandInAnswer>>();
        readonly List<StandInRequest> log = new List<StandInRequest>();
        readonly List<Thread> connections = new List<Thread>();
        readonly List<TcpClient> clients = new List<TcpClient>();
        readonly ManualResetEvent stopped = new ManualResetEvent(false);
        readonly object frameLock = new object();
        int frame;
        volatile bool stopping;

        public StandInAnswer DefaultAnswer = StandInAnswer.Ok(string.Empty);
        // Each request as it is logged, on the server's thread.
        public Action<StandInRequest> Logged;
        // The seconds answer delays are measured on (the game's own clock); null: the stand-in's. A clock that
        // stands still holds a delayed answer until it moves on.
        public Func<double> Clock;

        public GameServerStandIn(int port = 0)
        {
            listener = new TcpListener(IPAddress.Loopback, port);
            listener.Start();
            thread = new Thread(Serve);
            thread.IsBackground = true;
            thread.Start();
        }

        public int Port
        {
            get { return ((IPEndPoint)listener.LocalEndpoint).Port; }
        }

        // The base address the game's calls are built on.
        public string Address
        {
            get { return "http://127.0.0.1:" + Port.ToString(CultureInfo.InvariantCulture) + "/"; }
        }

        public void SetAnswer(string method, string path, StandInAnswer answer)
        {
            lock (answers)
                answers[method + " " + path] = answer;
        }

        // Used once, after the answers queued before it for the same request.
        public void QueueAnswer(string method, string path, StandInAnswer answer)
        {
            lock (answers)
            {
                Queue<StandInAnswer> queue;
                if (!queued.TryGetValue(method + " " + path, out queue))
                    queued[method + " " + path] = queue = new Queue<StandInAnswer>();
                queue.Enqueue(answer);
            }
        }

        public void ClearAnswers()
        {
            lock (answers)
            {
                answers.Clear();
                queued.Clear();
            }
        }

        // The frames the game has run, for answers that wait a number of them.
        public int Frame
        {
            get { lock (frameLock) return frame; }
        }

        public void AdvanceFrame()
        {
            lock (frameLock)
            {
                ++frame;
                Monitor.PulseAll(frameLock);
            }
        }

        public StandInRequest[] Requests
        {
            get { lock (log) return log.ToArray(); }
        }

        // "METHOD /path" per request, in arrival order.
        public string[] Lines
        {
            get { return Requests.Select(r => r.Line).ToArray(); }
        }

        // The answer to a logged request: the next queued one, else the standing one, else the default.
        // Subclasses may decide otherwise.
        protected virtual StandInAnswer AnswerFor(StandInRequest request)
        {
            StandInAnswer answer;
            lock (answers)
            {
                Queue<StandInAnswer> queue;
                if (queued.TryGetValue(request.Line, out queue) && queue.Count > 0)
                    return queue.Dequeue();
                if (answers.TryGetValue(request.Line, out answer))
                    return answer;
            }
            return DefaultAnswer;
        }

        // The queued answers not used yet, for every request.
        public int QueuedCount
        {
            get
            {
                lock (answers)
                    return queued.Values.Sum(queue => queue.Count);
            }
        }

        void Serve()
        {
            while (!stopping)
            {
                TcpClient client;
                try
                {
                    client = listener.AcceptTcpClient();
                }
                catch (Exception)
                {
                    return;
                }
                Thread connection = new Thread(() => Answer(client));
                connection.IsBackground = true;
                lock (connections)
                {
                    if (stopping)
                    {
                        client.Close();
                        return;
                    }
                    connections.RemoveAll(done => !done.IsAlive);
                    connections.Add(connection);
                    clients.Add(client);
                }
                connection.Start();
            }
        }

        void Answer(TcpClient client)
        {
            using (client)
            {
                try
                {
                    // A client that Dispose closed before its thread ran has no socket any more; a closed
                    // socket throws ObjectDisposedException below.
                    Socket socket = client.Client;
                    if (socket == null)
                        return;
                    socket.ReceiveTimeout = ReadTimeoutMilliseconds;
                    NetworkStream stream = client.GetStream();
                    StandInRequest request = Read(stream);
                    if (request == null)
                        return;
                    int arrived;
                    Func<double> clock = Clock;
                    double arrivedAt = clock != null ? clock() : 0.0;
                    lock (log)
                    {
                        log.Add(request);
                        arrived = Frame;
                    }
                    Action<StandInRequest> logged = Logged;
                    if (logged != null)
                        logged(request);
                    StandInAnswer answer = AnswerFor(request) ?? DefaultAnswer;
                    if (!Hold(answer, arrived, clock, arrivedAt))
                        return;
                    if (answer.NoAnswer)
                        return;
                    byte[] reply = Reply(answer);
                    stream.Write(reply, 0, reply.Length);
                }
                catch (IOException)
                {
                }
                catch (SocketException)
                {
                }
                catch (ObjectDisposedException)
                {
                }
                catch (InvalidOperationException)
                {
                    // Closed by Dispose before the stream was taken.
                }
                finally
                {
                    lock (connections)
                        clients.Remove(client);
                }
            }
        }

        // False when the stand-in stops first.
        bool Hold(StandInAnswer answer, int arrived, Func<double> clock, double arrivedAt)
        {
            if (answer.DelaySeconds > 0 && clock != null)
            {
                // Read in short waits: the game's clock may stand still between its frames.
                while (!(clock() >= arrivedAt + answer.DelaySeconds))
                {
                    if (stopped.WaitOne(1))
                        return false;
                }
            }
            else if (answer.DelaySeconds > 0 && stopped.WaitOne(TimeSpan.FromSeconds(answer.DelaySeconds)))
                return false;
            if (answer.DelayFrames > 0)
            {
                lock (frameLock)
                {
                    while (frame < arrived + answer.DelayFrames)
                    {
                        if (stopping)
                            return false;
                        Monitor.Wait(frameLock, 50);
                    }
                }
            }
            return answer.Gate == null || answer.Gate.Wait(() => stopping);
        }

        public static byte[] Reply(StandInAnswer answer)
        {
            byte[] body = answer.RawBody ?? (answer.Body == null ? new byte[0] : Encoding.UTF8.GetBytes(answer.Body));
            if (answer.Malformed)
                body = body.Take(body.Length / 2).ToArray();
            StringBuilder head = new StringBuilder();
            head.Append("HTTP/1.1 ").Append(answer.Status.ToString(CultureInfo.InvariantCulture)).Append(' ')
                .Append(answer.Reason ?? StandInAnswer.ReasonPhrase(answer.Status)).Append("\r\n");
            if (answer.RawBody != null)
                head.Append("Content-Type: ").Append(answer.ContentType ?? "application/octet-stream").Append("\r\n");
            else if (answer.Body != null)
                head.Append("Content-Type: application/json; charset=utf-8\r\n");
            if (answer.Version != null)
                head.Append(VersionHeaderName).Append(": ").Append(answer.Version).Append("\r\n");
            head.Append("Content-Length: ").Append(body.Length.ToString(CultureInfo.InvariantCulture)).Append("\r\n");
            head.Append("Connection: close\r\n\r\n");
            return Encoding.ASCII.GetBytes(head.ToString()).Concat(body).ToArray();
        }

        // Null for a connection that closed or sent no request line.
        static StandInRequest Read(Stream stream)
        {
            MemoryStream bytes = new MemoryStream();
            int ends = 0;
            while (ends < 4)
            {
                int b = stream.ReadByte();
                if (b < 0 || bytes.Length > MaxHeadBytes)
                    return null;
                bytes.WriteByte((byte)b);
                ends = (b == '\r' && ends % 2 == 0) || (b == '\n' && ends % 2 == 1) ? ends + 1 : 0;
            }
            string[] lines = Encoding.ASCII.GetString(bytes.ToArray()).Split(new[] { "\r\n" }, StringSplitOptions.None);
            string[] start = lines[0].Split(' ');
            if (start.Length < 2)
                return null;
            StandInRequest request = new StandInRequest { Method = start[0], Target = start[1] };
            int query = request.Target.IndexOf('?');
            request.Path = query < 0 ? request.Target : request.Target.Substring(0, query);
            foreach (string line in lines.Skip(1))
            {
                int colon = line.IndexOf(':');
                if (colon > 0)
                    request.Headers.Add(new KeyValuePair<string, string>(line.Substring(0, colon), line.Substring(colon + 1).Trim()));
            }
            int length;
            string lengthText = request.Header("Content-Length");
            if (lengthText != null && int.TryParse(lengthText, NumberStyles.None, CultureInfo.InvariantCulture, out length) &&
                length > 0 && length <= MaxBodyBytes)
            {
                byte[] body = new byte[length];
                int read = 0;
                while (read < length)
                {
                    int n = stream.Read(body, read, length - read);
                    if (n <= 0)
                        break;
                    read += n;
                }
                request.Body = body.Take(read).ToArray();
            }
            return request;
        }

        // A shutdown first wakes a thread blocked reading the socket.
        static void Close(TcpClient client)
        {
            try
            {
                client.Client.Shutdown(SocketShutdown.Both);
            }
            catch (SocketException)
            {
            }
            catch (ObjectDisposedException)
            {
            }
            client.Close();
        }

        // Answers still held are dropped, and connections still reading are closed.
        public virtual void Dispose()
        {
            Thread[] open;
            lock (connections)
            {
                stopping = true;
                open = connections.ToArray();
                foreach (TcpClient client in clients)
                    Close(client);
                clients.Clear();
            }
            stopped.Set();
            listener.Stop();
            thread.Join(TimeSpan.FromSeconds(30));
            foreach (Thread connection in open)
                connection.Join(TimeSpan.FromSeconds(30));
        }
    }
}
