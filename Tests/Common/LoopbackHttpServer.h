#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of web requests. Each connection runs on its own
// thread, serves one request and closes. The handler writes the raw response through the responder,
// so tests can send chunked bodies slowly, redirects, challenges or broken answers.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace NerraTest
{
    struct HttpRequest
    {
        std::string method;
        std::string target;                        // path and query as sent
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // First header of that name (compared without regard to case); empty when absent.
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
    };

    class HttpResponder
    {
    public:
        // tls: the connection's TLS session when the server speaks TLS, else null.
        explicit HttpResponder(int socket, void* tls = nullptr) : m_Socket(socket), m_Tls(tls) {}
        void Send(const std::string& bytes);
        // A complete response with Content-Length and "Connection: close".
        void Respond(int status, const std::string& reason, const std::string& body,
                     const std::vector<std::pair<std::string, std::string>>& headers = {});
        void Sleep(int milliseconds);
        // True once the client has closed its end (or reset it); false when the time runs out first.
        bool WaitForPeerClose(int timeoutMilliseconds);

    private:
        int m_Socket;
        void* m_Tls;
    };

    class LoopbackHttpServer
    {
    public:
        typedef std::function<void(const HttpRequest&, HttpResponder&)> Handler;

        explicit LoopbackHttpServer(Handler handler);
        // The same over TLS, with the certificate chain (leaf first) and the key of these PEM files; a
        // connection whose handshake fails is closed unserved.
        LoopbackHttpServer(Handler handler, const std::string& chainFile, const std::string& keyFile);
        ~LoopbackHttpServer();
        LoopbackHttpServer(const LoopbackHttpServer&) = delete;
        LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

        int Port() const { return m_Port; }
        // "http://127.0.0.1:<port>" (https over TLS) followed by path.
        std::string Url(const std::string& path) const;
        // Every request received so far, in arrival order.
        std::vector<HttpRequest> Requests() const;

    private:
        void AcceptLoop();
        void Serve(int socket);
        // Reads the request from the open connection and lets the handler answer it.
        void ServeOpen(int socket, void* tls);

        Handler m_Handler;
        void* m_TlsContext = nullptr;
        int m_Listener = -1;
        int m_Port = 0;
        bool m_Stopping = false;
        std::thread m_AcceptThread;
        mutable std::mutex m_Mutex;
        std::vector<std::thread> m_Connections;
        std::vector<HttpRequest> m_Requests;
    };

    // A TLS listener on 127.0.0.1 with a fresh self-signed certificate, for checks of server trust:
    // it completes handshakes when it can and counts the bytes of application data it received.
    class LoopbackSelfSignedTlsServer
    {
    public:
        LoopbackSelfSignedTlsServer();
        ~LoopbackSelfSignedTlsServer();
        LoopbackSelfSignedTlsServer(const LoopbackSelfSignedTlsServer&) = delete;
        LoopbackSelfSignedTlsServer& operator=(const LoopbackSelfSignedTlsServer&) = delete;

        int Port() const { return m_Port; }
        int Handshakes() const { return m_Handshakes.load(); }
        size_t ApplicationBytes() const { return m_ApplicationBytes.load(); }

    private:
        void Loop();

        void* m_Context = nullptr;
        int m_Listener = -1;
        int m_Port = 0;
        std::atomic<bool> m_Stopping{false};
        std::atomic<int> m_Handshakes{0};
        std::atomic<size_t> m_ApplicationBytes{0};
        std::thread m_Thread;
    };

    // Runs the URL connections' run-loop step until done answers true or the timeout passes.
    bool PumpURLConnectionsUntil(const std::function<bool()>& done, int timeoutMilliseconds = 10000);
}
