using System;
using System.Globalization;
using System.IO;
using System.Net.Security;
using System.Net.Sockets;
using System.Security.Authentication;
using System.Security.Cryptography.X509Certificates;
using System.Threading;
using NerraEngine;

namespace Vintar.HTTP
{
    // The game's HTTP/1.1 client: one object per request, a new TCP connection (TLS for the secure scheme) per
    // round trip, redirects, per-host back-off, abort checks between stages, the outcome left in State.
    public class HttpRequest : IRequest
    {
        public const string DefaultProtocol = "HTTP/1.1";
        public const string Eol = "\r\n";
        public const string SecureScheme = "https";
        public const string PlainScheme = "http";
        public const string AcceptEncodingName = "Accept-Encoding";
        public const string ClientHeaderName = "User-Agent";
        public const string DateName = "Date";
        public const string HostName = "Host";
        public const string LocationName = "Location";
        public const string RetryAfterName = "Retry-After";
        public const string AuthorizationName = "Authorization";
        // The server layer's token header; dropped with the authorisation header on a cross-origin redirect.
        public const string AuthTokenName = "X-Auth-Token";
        public const string ContentLengthLine = "Content-Length: ";
        public const string ErrorFormat = "{0}: {1}";
        public const string LogPrefix = "HttpRequest: ";
        public const string BackoffText1 = " is backed off for another ";
        public const string BackoffText2 = " seconds";
        public const string QueueFailedText = "The thread pool refused the request";
        public const string CancelledText = "Request cancelled at stage ";
        public const string TimedOutText = "Request timed out at stage ";
        public const string FinishedText = "Request already finished at stage ";
        public const string StageClosingText = ".";
        public const string TimedOutExchangeText = "Request timed out during the exchange: ";
        public const string ErrorFormatJoin = ": ";
        public const string UncheckableCertificateText = "The server's certificate could not be checked against the roots: ";
        public const string InsecureRedirectText = "Refused a redirect from the secure scheme to ";
        public const string UnknownSchemeText = "Refused a redirect to the scheme ";
        public const string RetryAfterCappedText = "A retry-after beyond the limit was cut to the limit for ";

        // A server's retry-after blocks its host at most this long.
        public static readonly TimeSpan MaxRetryAfter = TimeSpan.FromHours(1);

        private static System.Random simulationRandom;

        private readonly HttpHeaders headers = new HttpHeaders();
        private volatile RequestState state = RequestState.Pending;
        private DateTime startTime;

        // The exchange's deadline: the connection of the round trip under way, closed when Timeout runs out,
        // and whether the exchange ended first. Guarded by exchangeLock.
        private readonly object exchangeLock = new object();
        private TcpClient openClient;
        private bool exchangeEnded;

        public HttpRequest()
        {
            Protocol = DefaultProtocol;
            MaxRedirects = 8;
            AcceptGzip = true;
            BackoffMinSeconds = 1.0f;
        }

        public HttpRequest(string method, Uri uri) : this()
        {
            Method = method.ToUpperInvariant();
            Uri = uri;
        }

        public HttpRequest(string method, Uri uri, byte[] body) : this(method, uri)
        {
            Body = body;
        }

        public HttpRequest(string method, string url) : this(method, new Uri(url))
        {
        }

        public HttpRequest(string method, string url, byte[] body) : this(method, new Uri(url), body)
        {
        }

        public static string DefaultClientHeader { get; set; }

        public string Method { get; set; }
        public string Protocol { get; set; }
        public byte[] Body { get; set; }
        public Uri Uri { get; set; }
        public IResponse Response { get; set; }
        public int MaxRedirects { get; set; }
        public bool AcceptGzip { get; set; }
        public Exception Exception { get; set; }
        public bool SkipDigestCheck { get; set; }
        public bool AcceptInvalidCertificates { get; set; }
        public float Timeout { get; set; }
        public float BackoffMinSeconds { get; set; }
        public float BackoffMaxSeconds { get; set; }
        public float SimulatedLatencySeconds { get; set; }
        public SimulatedOutcome[] SimulatedOutcomes { get; set; }

        // Set by the owner from the main thread; the worker notices at its next abort check.
        public RequestState State
        {
            get { return state; }
            set { state = value; }
        }

        public HttpHeaders Headers
        {
            get { return headers; }
        }

        public bool IsDone
        {
            get
            {
                RequestState now = state;
                return now == RequestState.Done || now == RequestState.Aborted || now == RequestState.TimedOut ||
                       now == RequestState.Failed;
            }
        }

        public bool IsSuccess
        {
            get
            {
                IResponse response = Response;
                return state == RequestState.Done && response != null && response.GetStatusClass() == StatusClass.Success;
            }
        }

        public string ErrorText
        {
            get
            {
                Exception exception = Exception;
                if (exception != null)
                    return string.Format(ErrorFormat, exception.GetType().Name, exception.Message);
                IResponse response = Response;
                if (response != null)
                    return string.Format(ErrorFormat, response.StatusCode, HttpResponse.Excerpt(response.Reason));
                return state.ToString();
            }
        }

        public bool IsSecure
        {
            get { return IsSecureUri(Uri); }
        }

        private static bool IsSecureUri(Uri uri)
        {
            return uri.Scheme.ToLowerInvariant() == SecureScheme;
        }

        // The exchange on the calling thread. Timeout bounds all of it: when it runs out, the connection under
        // way is closed, so that no socket wait (a server that drips its answer) outlasts it, and the request
        // ends TimedOut.
        public void GetResponse()
        {
            startTime = DateTime.Now;
            state = RequestState.Pending;
            lock (exchangeLock)
                exchangeEnded = false;
            Timer deadline = null;
            if (Timeout > 0)
                deadline = new Timer(_ => OnDeadline(), null, DeadlineMilliseconds(Timeout), System.Threading.Timeout.Infinite);
            try
            {
                Exchange();
            }
            finally
            {
                lock (exchangeLock)
                    exchangeEnded = true;
                if (deadline != null)
                    deadline.Dispose();
            }
        }

        private static long DeadlineMilliseconds(float timeout)
        {
            return Math.Max(1L, (long)Math.Ceiling(timeout * 1000.0));
        }

        // The timer's thread: a request still under way times out and loses its connection.
        private void OnDeadline()
        {
            lock (exchangeLock)
            {
                if (exchangeEnded || IsDone)
                    return;
                state = RequestState.TimedOut;
                CloseOpenConnection();
            }
        }

        // The socket only: a blocked read or handshake on it then ends on the worker, which disposes the
        // streams above it itself.
        private void CloseOpenConnection()
        {
            if (openClient == null)
                return;
            try
            {
                if (openClient.Client != null && openClient.Client.Connected)
                    openClient.Client.Shutdown(SocketShutdown.Both);
            }
            catch (Exception)
            {
            }
            try
            {
                openClient.Close();
            }
            catch (Exception)
            {
            }
        }

        // A failure after the time ran out is the time-out's doing (the closed connection, or a socket wait
        // that ended with it).
        private bool TimeRanOut()
        {
            if (state == RequestState.TimedOut)
                return true;
            if (Timeout > 0 && (DateTime.Now - startTime).TotalSeconds >= Timeout && !IsDone)
            {
                state = RequestState.TimedOut;
                return true;
            }
            return false;
        }

        private void Exchange()
        {
            try
            {
                if (AcceptGzip)
                    headers.Set(AcceptEncodingName, HttpResponse.GzipToken);
                if (!string.IsNullOrEmpty(DefaultClientHeader) && !headers.Contains(ClientHeaderName))
                    headers.Set(ClientHeaderName, DefaultClientHeader);
                headers.Set(DateName, DateTime.UtcNow);

                HttpResponse last = null;
                for (int k = 0; k < MaxRedirects; ++k)
                {
                    double remaining = HostBackoff.RemainingSeconds(Uri.Host);
                    if (remaining > 0)
                        throw new HttpException(Uri.Host + BackoffText1 + remaining.ToString(CultureInfo.InvariantCulture) + BackoffText2);
                    headers.Set(HostName, Uri.Host);

                    HttpResponse response = RoundTrip();
                    last = response;
                    int code = response.StatusCode;
                    if (code != 301 && code != 302 && code != 307)
                        break;
                    if (k + 1 < MaxRedirects)
                        Redirect(ResolveLocation(Uri, response.Headers.Get(LocationName)));
                }

                // The deadline cannot strike between the last check and the end.
                lock (exchangeLock)
                {
                    AbortCheck(4);
                    Response = last;
                    state = RequestState.Done;
                    exchangeEnded = true;
                }
            }
            catch (RequestAbortedException e)
            {
                LogError(e.ToString());
            }
            catch (Exception e)
            {
                if (TimeRanOut())
                {
                    LogError(TimedOutExchangeText + e.GetType().Name + ErrorFormatJoin + e.Message);
                    return;
                }
                Exception = e;
                Response = null;
                state = RequestState.Failed;
            }
        }

        // A location with a scheme stands as it is; any other (a path, a query, a reference without scheme) is
        // resolved against the address it came from. A missing or empty one is no location (the parser's error).
        public static Uri ResolveLocation(Uri current, string location)
        {
            if (string.IsNullOrEmpty(location) || HasScheme(location))
                return new Uri(location ?? string.Empty);
            return new Uri(current, location);
        }

        private static bool HasScheme(string reference)
        {
            int colon = reference.IndexOf(':');
            if (colon <= 0)
                return false;
            for (int i = 0; i < colon; ++i)
            {
                char c = reference[i];
                bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                if (i == 0 ? !letter : !(letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
                    return false;
            }
            return true;
        }

        // One connection: write the request, read the response, update the back-off. The stream and the
        // client are disposed on every path.
        private HttpResponse RoundTrip()
        {
            TcpClient client = null;
            Stream stream = null;
            try
            {
                stream = Connect(out client);
                AbortCheck(2);
                WriteRequest(stream);
                stream.Flush();
                AbortCheck(3);
                HttpResponse response = new HttpResponse();
                state = RequestState.Reading;
                response.ReadFrom(stream, SkipDigestCheck);
                UpdateBackoff(response);
                return response;
            }
            finally
            {
                lock (exchangeLock)
                    openClient = null;
                if (stream != null)
                    stream.Dispose();
                if (client != null)
                    client.Close();
            }
        }

        // A redirect may not leave the secure scheme nor go to a scheme that is not HTTP; one to another origin
        // loses the credentials.
        private void Redirect(Uri target)
        {
            string scheme = target.Scheme.ToLowerInvariant();
            if (scheme != SecureScheme && scheme != PlainScheme)
                throw new HttpException(UnknownSchemeText + target.Scheme);
            if (IsSecure && scheme != SecureScheme)
                throw new HttpException(InsecureRedirectText + target.Scheme);
            if (scheme != Uri.Scheme.ToLowerInvariant() || target.Host != Uri.Host || target.Port != Uri.Port)
            {
                headers.Remove(AuthTokenName);
                headers.Remove(AuthorizationName);
            }
            Uri = target;
        }

        public static int SocketTimeoutMilliseconds(float timeout)
        {
            if (timeout <= 0)
                return 0;
            int milliseconds = (int)(timeout * 1000);
            return milliseconds == 0 ? 1 : milliseconds;
        }

        private Stream Connect(out TcpClient client)
        {
            int milliseconds = SocketTimeoutMilliseconds(Timeout);
            client = new TcpClient();
            client.ReceiveTimeout = milliseconds;
            client.SendTimeout = milliseconds;
            lock (exchangeLock)
            {
                openClient = client;
                // Timed out before the connection existed: it is never made.
                if (state == RequestState.TimedOut)
                    client.Close();
            }
            try
            {
                client.Connect(Uri.Host, Uri.Port);
                AbortCheck(1);
                Stream stream = client.GetStream();
                if (!IsSecure)
                    return stream;
                TrustedRoots.EnsureLoaded();
                SslStream secure = new SslStream(stream, false, ValidateServerCertificate);
                try
                {
                    secure.AuthenticateAsClient(Uri.Host);
                }
                catch
                {
                    secure.Dispose();
                    throw;
                }
                return secure;
            }
            catch (AuthenticationException e)
            {
                throw new SecureConnectionException(e.Message, e);
            }
            catch (IOException e)
            {
                // A failure inside the validation callback reaches here wrapped by the TLS stream.
                if (IsSecure && e.InnerException != null && !(e.InnerException is SocketException))
                    throw new SecureConnectionException(e.Message, e);
                throw;
            }
        }

        private bool ValidateServerCertificate(object sender, X509Certificate certificate, X509Chain chain,
                                               SslPolicyErrors errors)
        {
            if (errors == SslPolicyErrors.None)
                return true;
            if ((errors & SslPolicyErrors.RemoteCertificateNameMismatch) != 0)
                return AcceptInvalidCertificates;
            if (certificate == null)
                return AcceptInvalidCertificates;
            // The platform leaves the name unchecked on a chain it does not trust: check it with the roots. A
            // certificate the class library cannot take apart (a key type it does not know) is not trusted; the
            // handshake then fails as any refused chain does.
            try
            {
                X509Certificate2 presented = new X509Certificate2(certificate);
                if (TrustedRoots.IsTrusted(presented) && ServerIdentity.Matches(presented, Uri.Host))
                    return true;
            }
            catch (Exception e)
            {
                LogError(UncheckableCertificateText + e.GetType().Name + ErrorFormatJoin + e.Message);
            }
            return AcceptInvalidCertificates;
        }

        public void WriteRequest(Stream stream)
        {
            StreamWriter writer = new StreamWriter(stream, WireEncoding.Instance);
            writer.NewLine = Eol;
            writer.Write(Method + " " + Uri.PathAndQuery + " " + Protocol + Eol);
            foreach (var header in headers)
                writer.Write(header.Key.Trim() + ":" + header.Value.Trim() + Eol);
            int length = Body != null ? Body.Length : 0;
            bool carriesBody = Method == RequestFactory.PostMethod || Method == RequestFactory.PutMethod;
            if ((length > 0 || carriesBody) && headers.Get(HttpResponse.ContentLengthName).Length == 0)
                writer.Write(ContentLengthLine + length.ToString(CultureInfo.InvariantCulture) + Eol);
            writer.Write(Eol);
            writer.Flush();
            if (Body != null)
                stream.Write(Body, 0, length);
        }

        private void AbortCheck(int stage)
        {
            if (Timeout > 0 && (DateTime.Now - startTime).TotalSeconds > Timeout)
                state = RequestState.TimedOut;
            if (!IsDone)
                return;
            string number = stage.ToString(CultureInfo.InvariantCulture);
            switch (state)
            {
                case RequestState.Aborted:
                    throw new RequestAbortedException(CancelledText + number + StageClosingText);
                case RequestState.TimedOut:
                    throw new RequestAbortedException(TimedOutText + number + StageClosingText);
                default:
                    throw new HttpException(FinishedText + number + StageClosingText);
            }
        }

        private void UpdateBackoff(HttpResponse response)
        {
            string host = Uri.Host;
            if (response.StatusCode != 500 && response.StatusCode != 503)
            {
                HostBackoff.Reset(host);
                return;
            }
            DateTime now = DateTime.UtcNow;
            DateTime retryAt = response.Headers.GetDate(RetryAfterName, DateTime.MinValue, true);
            if (retryAt != DateTime.MinValue)
                retryAt = retryAt.ToUniversalTime();
            if (retryAt > now)
            {
                if (retryAt - now > MaxRetryAfter)
                {
                    LogInfo(RetryAfterCappedText + host);
                    retryAt = now + MaxRetryAfter;
                }
                HostBackoff.BlockUntil(host, retryAt);
            }
            else if (BackoffMaxSeconds > 0)
            {
                HostBackoff.RegisterFailure(host, BackoffMinSeconds, BackoffMaxSeconds);
            }
        }

        public void Send()
        {
            state = RequestState.Pending;
            try
            {
                if (IsSecure)
                    TrustedRoots.EnsureLoaded();
                if (!ThreadPool.QueueUserWorkItem(_ => GetResponse()))
                    throw new HttpException(QueueFailedText);
            }
            catch (Exception e)
            {
                Exception = e;
                state = RequestState.Failed;
            }
        }

        // The fault simulation: no send path calls it.
        public void SimulateOutcome(out object response)
        {
            response = null;
            SimulatedOutcome outcome = PickOutcome();
            if (outcome != null)
            {
                float delay = 0.5f;
                Exception prepared = null;
                if (outcome.SocketError != 0)
                {
                    if (outcome.SocketError == 10060)
                        delay = Timeout > 0 ? Timeout : delay;
                    if (outcome.SocketError != 10060 || Timeout > 0)
                        prepared = new SocketException(outcome.SocketError);
                }
                delay += SimulatedLatencySeconds;
                if (delay > 0)
                    Thread.Sleep(TimeSpan.FromSeconds(delay));
                if (prepared != null)
                    throw prepared;
                response = outcome.Response;
            }
            if (SimulatedLatencySeconds > 0)
                Thread.Sleep(TimeSpan.FromSeconds(SimulatedLatencySeconds));
        }

        private SimulatedOutcome PickOutcome()
        {
            SimulatedOutcome[] outcomes = SimulatedOutcomes;
            if (outcomes == null)
                return null;
            double total = 0;
            foreach (SimulatedOutcome outcome in outcomes)
            {
                if (outcome.Weight > 0)
                    total += outcome.Weight;
            }
            if (total <= 0)
                return null;
            double r;
            lock (typeof(HttpRequest))
            {
                if (simulationRandom == null)
                    simulationRandom = new System.Random();
                r = simulationRandom.NextDouble() * total;
            }
            foreach (SimulatedOutcome outcome in outcomes)
            {
                if (outcome.Weight < 0)
                    continue;
                r -= outcome.Weight;
                if (r <= 0)
                    return outcome.SocketError != 0 || outcome.Response != null ? outcome : null;
            }
            return null;
        }

        public override string ToString()
        {
            return HttpResponse.DecodeText(Body, headers) + Eol + headers;
        }

        private static void LogError(string text)
        {
            Debug.LogError(LogPrefix + text);
        }

        private static void LogInfo(string text)
        {
            Debug.Log(LogPrefix + text);
        }
    }
}
