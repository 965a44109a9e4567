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
        public string Reason = "OK";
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

        public static StandInAnswer Ok(string body)
        {
            return new StandInAnswer { Body = body };
        }

        public static StandInAnswer Failure(int status, string body)
        {
            return new StandInAnswer { Status = status, Reason = "Failed", Body = body };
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

    // The game server as the game's calls see it, on 127.0.0.1: an answer per "METHOD /path" (the path
    // without its query), a default answer for the rest, and the log of every request in arrival order.
    // One request per connection.
    public class GameServerStandIn : IDisposable
    {
        public const string VersionHeaderName = "X-Protocol-Version";
        const int MaxHeadBytes = 64 * 1024;
        const int MaxBodyBytes = 16 * 1024 * 1024;

        readonly TcpListener listener;
        readonly Thread thread;
        readonly Dictionary<string, StandInAnswer> answers = new Dictionary<string, StandInAnswer>();
        readonly List<StandInRequest> log = new List<StandInRequest>();
        volatile bool stopping;

        public StandInAnswer DefaultAnswer = StandInAnswer.Ok(string.Empty);
        // Each request as it is logged, on the server's thread.
        public Action<StandInRequest> Logged;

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

        public void ClearAnswers()
        {
            lock (answers)
                answers.Clear();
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

        // The answer to a logged request: the table's, else the default. Subclasses may decide otherwise.
        protected virtual StandInAnswer AnswerFor(StandInRequest request)
        {
            StandInAnswer answer;
            lock (answers)
            {
                if (answers.TryGetValue(request.Line, out answer))
                    return answer;
            }
            return DefaultAnswer;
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
                using (client)
                {
                    try
                    {
                        NetworkStream stream = client.GetStream();
                        StandInRequest request = Read(stream);
                        if (request == null)
                            continue;
                        lock (log)
                            log.Add(request);
                        Action<StandInRequest> logged = Logged;
                        if (logged != null)
                            logged(request);
                        StandInAnswer answer = AnswerFor(request) ?? DefaultAnswer;
                        if (answer.DelaySeconds > 0)
                            Thread.Sleep(TimeSpan.FromSeconds(answer.DelaySeconds));
                        if (answer.NoAnswer)
                            continue;
                        byte[] reply = Reply(answer);
                        stream.Write(reply, 0, reply.Length);
                    }
                    catch (IOException)
                    {
                    }
                    catch (SocketException)
                    {
                    }
                }
            }
        }

        public static byte[] Reply(StandInAnswer answer)
        {
            byte[] body = answer.Body == null ? new byte[0] : Encoding.UTF8.GetBytes(answer.Body);
            if (answer.Malformed)
                body = body.Take(body.Length / 2).ToArray();
            StringBuilder head = new StringBuilder();
            head.Append("HTTP/1.1 ").Append(answer.Status.ToString(CultureInfo.InvariantCulture)).Append(' ')
                .Append(answer.Reason).Append("\r\n");
            if (answer.Body != null)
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

        public virtual void Dispose()
        {
            stopping = true;
            listener.Stop();
            thread.Join(TimeSpan.FromSeconds(30));
        }
    }
}
