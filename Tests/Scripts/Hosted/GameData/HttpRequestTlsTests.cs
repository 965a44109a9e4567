using System;
using System.IO;
using System.Net;
using System.Net.Security;
using System.Net.Sockets;
using System.Runtime.InteropServices;
using System.Security.Authentication;
using System.Security.Cryptography.X509Certificates;
using System.Text;
using System.Threading;
using NUnit.Framework;
using Vintar.HTTP;

namespace Nerra.Tests.Scripts.Hosted.GameData
{
    // Requests to a TLS server on 127.0.0.1 with certificates made by the build (Tests/TlsFixtures), none of
    // whose roots is in any store or among the shipped roots.
    [TestFixture]
    public class HttpRequestTlsTests
    {
        [DllImport("libdl.so.2")]
        static extern IntPtr dlopen(string file, int mode);

        // Mono unloads its TLS library before the leak check runs, which leaves the library's own buffers
        // without a module name to suppress them by; a second reference keeps it loaded to the end.
        [TestFixtureSetUp]
        public void KeepTheTlsLibraryLoaded()
        {
            dlopen("/usr/lib/libmono-btls-shared.so", 2);
        }

        static string Fixture(string name)
        {
            string managed = Path.GetDirectoryName(typeof(HttpRequestTlsTests).Assembly.Location);
            return Path.Combine(managed, "..", "Tests", "TlsFixtures", name);
        }

        // Serves one connection with the given identity; a refused handshake only ends the connection.
        static Thread Serve(TcpListener listener, string identity, Action<string> seen)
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
                        byte[] reply = Encoding.ASCII.GetBytes("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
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

        [TestCase("stranger")]
        [TestCase("expired")]
        [TestCase("wrong-name")]
        [TestCase("good")]
        public void AChainNotEndingInAShippedRootIsRefusedUnsent(string identity)
        {
            Assert.That(File.Exists(Fixture(identity + ".p12")), Is.True, Fixture(identity + ".p12"));
            TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            listener.Start();
            string sent = null;
            try
            {
                Thread server = Serve(listener, identity, text => sent = text);
                HttpRequest request = RequestFactory.Get(new Uri("https://127.0.0.1:" + ((IPEndPoint)listener.LocalEndpoint).Port + "/"));
                request.Headers.Set(HttpRequest.AuthTokenName, "secret-token");
                request.GetResponse();
                server.Join(TimeSpan.FromSeconds(30));
                Assert.That(request.State, Is.EqualTo(RequestState.Failed), identity);
                Assert.That(request.Exception, Is.TypeOf<SecureConnectionException>(), identity + ": " + request.Exception);
                Assert.That(request.Exception.InnerException, Is.Not.Null);
                Assert.That(request.Exception.Message, Is.EqualTo(request.Exception.InnerException.Message));
                Assert.That(request.Response, Is.Null);
                Assert.That(sent, Is.Null, "nothing reaches a server that failed the check");
            }
            finally
            {
                listener.Stop();
            }
        }

        [Test]
        public void TheShippedRootsLoadOnceFromTheResources()
        {
            TrustedRoots.EnsureLoaded();
            X509Certificate2Collection first = TrustedRoots.Roots;
            Assert.That(first, Is.Not.Null);
            TrustedRoots.EnsureLoaded();
            Assert.That(TrustedRoots.Roots, Is.SameAs(first));
        }
    }
}
