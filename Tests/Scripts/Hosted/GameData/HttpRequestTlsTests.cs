using System;
using System.IO;
using System.Linq;
using System.Net;
using System.Net.Security;
using System.Net.Sockets;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Security.Authentication;
using System.Security.Cryptography.X509Certificates;
using System.Text;
using System.Threading;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.GameContent;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // Requests to a TLS server on 127.0.0.1 with certificates made by the build (Tests/TlsFixtures). The host's
    // data folder ships the fixtures' "roots" folder as the game's trusted roots: a root with a valid and an
    // expired intermediate; no store of Mono's or the system's holds any of them.
    [TestFixture]
    public class HttpRequestTlsTests
    {
        [DllImport("libdl.so.2")]
        static extern IntPtr dlopen(string file, int mode);

        const string Ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

        // Mono unloads its TLS library before the leak check runs, which leaves the library's own buffers
        // without a module name to suppress them by; a second reference keeps it loaded to the end.
        [TestFixtureSetUp]
        public void KeepTheTlsLibraryLoaded()
        {
            KeepTlsLoaded();
        }

        public static void KeepTlsLoaded()
        {
            dlopen("/usr/lib/libmono-btls-shared.so", 2);
        }

        public static string Fixture(string name)
        {
            string managed = Path.GetDirectoryName(typeof(HttpRequestTlsTests).Assembly.Location);
            return Path.GetFullPath(Path.Combine(managed, "..", "Tests", "TlsFixtures", name));
        }

        // Serves one connection with the given identity and answer; a refused handshake only ends the connection.
        public static Thread Serve(TcpListener listener, string identity, string answer, Action<string> seen)
        {
            X509Certificate2 certificate = new X509Certificate2(Fixture(identity + ".p12"), "");
            Thread thread = new Thread(() =>
            {
                try
                {
                    using (TcpClient client = listener.AcceptTcpClient())
                    using (SslStream tls = new SslStream(client.GetStream(), false))
                    {
                        tls.AuthenticateAsServer(certificate, false, SslProtocols.Tls12, false);
                        byte[] buffer = new byte[4096];
                        int read = tls.Read(buffer, 0, buffer.Length);
                        seen(Encoding.ASCII.GetString(buffer, 0, read));
                        byte[] reply = Encoding.ASCII.GetBytes(answer);
                        tls.Write(reply, 0, reply.Length);
                    }
                }
                catch (Exception)
                {
                }
            });
            thread.IsBackground = true;
            thread.Start();
            return thread;
        }

        public static int PortOf(TcpListener listener)
        {
            return ((IPEndPoint)listener.LocalEndpoint).Port;
        }

        // One GET of "/" to a server of that identity; what the server read, null when nothing reached it.
        public static HttpRequest GetFrom(string identity, string answer, out string sent)
        {
            Assert.That(File.Exists(Fixture(identity + ".p12")), Is.True, Fixture(identity + ".p12"));
            TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            listener.Start();
            string seen = null;
            try
            {
                Thread server = Serve(listener, identity, answer, text => seen = text);
                HttpRequest request = RequestFactory.Get(new Uri("https://127.0.0.1:" + PortOf(listener) + "/"));
                request.Headers.Set(HttpRequest.AuthTokenName, "secret-token");
                request.GetResponse();
                server.Join(TimeSpan.FromSeconds(30));
                sent = seen;
                return request;
            }
            finally
            {
                listener.Stop();
            }
        }

        [TestCase("good")]
        public void AChainEndingInAShippedRootIsAccepted(string identity)
        {
            string sent;
            HttpRequest request = GetFrom(identity, Ok, out sent);
            Assert.That(request.State, Is.EqualTo(RequestState.Done), request.ErrorText);
            Assert.That(request.IsSuccess, Is.True);
            Assert.That(Encoding.ASCII.GetString(request.Response.Body), Is.EqualTo("ok"));
            Assert.That(sent, Is.StringStarting("GET / HTTP/1.1\r\n"));
            Assert.That(sent, Is.StringContaining("\r\nHost:127.0.0.1\r\n"));
            Assert.That(sent, Is.StringContaining("\r\nX-Auth-Token:secret-token\r\n"));
        }

        // An unknown root, an intermediate out of its dates (its valid twin is accepted above), a leaf for
        // another name under a shipped root (the platform reports no name mismatch for a chain it does not
        // trust: the client checks the name itself).
        [TestCase("stranger")]
        [TestCase("expired")]
        [TestCase("wrong-name")]
        public void AChainNotEndingInAShippedRootIsRefusedUnsent(string identity)
        {
            string sent;
            HttpRequest request = GetFrom(identity, Ok, out sent);
            Assert.That(request.State, Is.EqualTo(RequestState.Failed), identity);
            Assert.That(request.Exception, Is.TypeOf<SecureConnectionException>(), identity + ": " + request.Exception);
            Assert.That(request.Exception.InnerException, Is.Not.Null);
            Assert.That(request.Exception.Message, Is.EqualTo(request.Exception.InnerException.Message));
            Assert.That(request.Response, Is.Null);
            Assert.That(sent, Is.Null, "nothing reaches a server that failed the check");
        }

        // The shipped set holds both intermediates, so the expired chain is whole: it is refused for its dates
        // alone, and the same chain through the valid intermediate is trusted. The stranger's root is unknown.
        [TestCase("good", true, "UntrustedRoot")]
        [TestCase("expired", false, "NotTimeValid UntrustedRoot")]
        [TestCase("stranger", false, "PartialChain")]
        public void TheShippedRootsDecideOnTheLeafAlone(string identity, bool trusted, string statuses)
        {
            X509Certificate2 leaf = new X509Certificate2(Fixture(identity + ".pem"));
            Assert.That(TrustedRoots.IsTrusted(leaf), Is.EqualTo(trusted), identity);

            X509Chain chain = new X509Chain();
            chain.ChainPolicy.RevocationMode = X509RevocationMode.NoCheck;
            chain.ChainPolicy.ExtraStore.AddRange(TrustedRoots.Roots);
            chain.Build(leaf);
            string[] flags = chain.ChainStatus.Select(s => s.Status.ToString()).Distinct().OrderBy(f => f).ToArray();
            Assert.That(string.Join(" ", flags), Is.EqualTo(statuses), identity);
        }

        [Test]
        public void TheShippedRootsLoadOnceFromTheResources()
        {
            TrustedRoots.EnsureLoaded();
            X509Certificate2Collection first = TrustedRoots.Roots;
            Assert.That(first.Cast<X509Certificate2>().Select(c => c.GetNameInfo(X509NameType.SimpleName, false)).ToArray(),
                        Is.EqualTo(new[] { "expired-inter", "inter", "root" }), "in the resource system's order");
            TrustedRoots.EnsureLoaded();
            Assert.That(TrustedRoots.Roots, Is.SameAs(first));
        }

        // Replaces the loaded roots for the test's body (null: not yet loaded), then puts them back.
        public static void WithRoots(X509Certificate2Collection roots, Action body)
        {
            TrustedRoots.EnsureLoaded();
            PropertyInfo property = typeof(TrustedRoots).GetProperty("Roots");
            X509Certificate2Collection before = TrustedRoots.Roots;
            property.SetValue(null, roots, null);
            try
            {
                body();
            }
            finally
            {
                property.SetValue(null, before, null);
            }
        }

        // Asked first on another thread, the roots are not loaded there: one error, and that thread's check
        // trusts none; the main thread then loads them.
        [Test]
        public void ALoadAskedOffTheMainThreadIsRefusedWithOneError()
        {
            WithRoots(null, () =>
            {
                bool trusted = true;
                X509Certificate2 leaf = new X509Certificate2(Fixture("good.p12"), "");
                TestHost.BeginLogCapture();
                Thread worker = new Thread(() => trusted = TrustedRoots.IsTrusted(leaf));
                worker.Start();
                worker.Join();
                string[] log = TestHost.EndLogCapture();
                Assert.That(TrustedRoots.Roots, Is.Null);
                Assert.That(trusted, Is.False);
                Assert.That(log.Count(line => line.Contains(TrustedRoots.LogPrefix + TrustedRoots.OffMainThreadText)), Is.EqualTo(1),
                    string.Join("\n", log));
                Assert.That(TrustedRoots.IsTrusted(leaf), Is.True, "loaded on the main thread");
                Assert.That(TrustedRoots.Roots.Count, Is.EqualTo(3));
            });
        }

        // A request sent to a worker loads the roots before it goes, so the worker's check finds them.
        [Test]
        public void SendLoadsTheRootsBeforeTheWorkerNeedsThem()
        {
            WithRoots(null, () =>
            {
                TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
                listener.Start();
                try
                {
                    Thread server = Serve(listener, "good", Ok, text => { });
                    HttpRequest request = RequestFactory.Get(new Uri("https://127.0.0.1:" + PortOf(listener) + "/"));
                    TestHost.BeginLogCapture();
                    request.Send();
                    Assert.That(TrustedRoots.Roots, Is.Not.Null, "loaded by Send on this thread");
                    SpinWait.SpinUntil(() => request.IsDone, TimeSpan.FromSeconds(60));
                    string[] log = TestHost.EndLogCapture();
                    server.Join(TimeSpan.FromSeconds(30));
                    Assert.That(request.IsSuccess, Is.True, request.ErrorText);
                    Assert.That(log.Any(line => line.Contains(TrustedRoots.OffMainThreadText)), Is.False);
                }
                finally
                {
                    listener.Stop();
                }
            });
        }

        // A secure address may not send its request on over the plain scheme: nothing reaches the plain server.
        [Test]
        public void ASecureAddressRedirectedToThePlainSchemeFailsUnsent()
        {
            using (ScriptedServer plain = new ScriptedServer((n, r) => ScriptedServer.Reply(Ok)))
            {
                string sent;
                HttpRequest request = GetFrom("good", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + plain.Port +
                                                      "/open\r\nContent-Length: 0\r\n\r\n", out sent);
                Assert.That(sent, Is.StringStarting("GET / HTTP/1.1\r\n"));
                Assert.That(request.State, Is.EqualTo(RequestState.Failed));
                Assert.That(request.Exception, Is.TypeOf<HttpException>());
                Assert.That(request.Exception.Message, Is.StringStarting(HttpRequest.InsecureRedirectText));
                Assert.That(request.Response, Is.Null);
                Assert.That(plain.Requests, Is.Empty);
            }
        }

        [Test]
        public void OneCorruptRootAmongThreeLogsOneLineAndTheOthersLoad()
        {
            string dataHome = Path.Combine(Path.GetTempPath(), "nerra-roots-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(dataHome);
            string before = Environment.GetEnvironmentVariable(TrustedRootsChild.RootsVariable);
            Environment.SetEnvironmentVariable(TrustedRootsChild.RootsVariable, Fixture("corrupt-roots"));
            try
            {
                ChildRun run = ChildRun.Start("corrupt", dataHome, typeof(TrustedRootsChild));
                Assert.That(run.Notes["roots"], Is.EqualTo("inter,root"), run.Output);
                Assert.That(run.Notes["lines"], Is.EqualTo("1"), run.Output);
                Assert.That(run.Notes["line0"], Is.StringStarting(TrustedRoots.LogPrefix + TrustedRoots.LoadFailedText +
                                                                  "damaged" + TrustedRoots.LoadFailedJoin));
                Assert.That(run.Notes["good"], Is.EqualTo("Done True"), run.Output);
            }
            finally
            {
                Environment.SetEnvironmentVariable(TrustedRootsChild.RootsVariable, before);
                Directory.Delete(dataHome, true);
            }
        }
    }

    // Run only in a host started by the test above, on its roots folder: does nothing in a plain run.
    [TestFixture]
    public class TrustedRootsChild
    {
        public const string RootsVariable = "NERRA_SCRIPT_HOST_TRUSTED_ROOTS";

        [Test]
        public void Run()
        {
            string caseName = Environment.GetEnvironmentVariable(ChildRun.CaseVariable);
            string result = Environment.GetEnvironmentVariable(ChildRun.ResultVariable);
            if (caseName != "corrupt" || string.IsNullOrEmpty(result))
                return;
            HttpRequestTlsTests.KeepTlsLoaded();
            TestHost.BeginLogCapture();
            TrustedRoots.EnsureLoaded();
            string[] lines = TestHost.EndLogCapture().Where(line => line.Contains(TrustedRoots.LogPrefix)).ToArray();
            GameContentChild.WriteLine(result, "note", "roots", string.Join(",", TrustedRoots.Roots.Cast<X509Certificate2>()
                .Select(c => c.GetNameInfo(X509NameType.SimpleName, false)).ToArray()));
            GameContentChild.WriteLine(result, "note", "lines", lines.Length.ToString());
            for (int i = 0; i < lines.Length; ++i)
                GameContentChild.WriteLine(result, "note", "line" + i, lines[i]);
            string sent;
            HttpRequest request = HttpRequestTlsTests.GetFrom("good", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", out sent);
            GameContentChild.WriteLine(result, "note", "good", request.State + " " + request.IsSuccess);
        }
    }
}
