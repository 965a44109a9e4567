#include "Tests/Common/LoopbackHttpServer.h"

#include "Kits/Foundation/URLConnection.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace NerraTest
{
    std::string HttpRequest::Header(const std::string& name) const
    {
        for (const auto& header : headers)
            if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
                return header.second;
        return std::string();
    }

    bool HttpRequest::HasHeader(const std::string& name) const
    {
        for (const auto& header : headers)
            if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
                return true;
        return false;
    }

    void HttpResponder::Send(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            const ssize_t n = m_Tls != nullptr
                                  ? SSL_write(static_cast<SSL*>(m_Tls), bytes.data() + sent, int(bytes.size() - sent))
                                  : ::send(m_Socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }

    void HttpResponder::Respond(int status, const std::string& reason, const std::string& body,
                                const std::vector<std::pair<std::string, std::string>>& headers)
    {
        std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
        for (const auto& header : headers)
            head += header.first + ": " + header.second + "\r\n";
        head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        Send(head + body);
    }

    void HttpResponder::Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

    bool HttpResponder::WaitForPeerClose(int timeoutMilliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        char discard[512];
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd watched = {m_Socket, POLLIN, 0};
            if (::poll(&watched, 1, int(left.count())) <= 0)
                continue;
            const ssize_t n = ::recv(m_Socket, discard, sizeof(discard), 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return true;
        }
    }

    namespace
    {
        // A socket listening on an ephemeral port of 127.0.0.1; port receives the port chosen.
        int ListenOnLoopback(int backlog, int& port)
        {
            const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
            int yes = 1;
            setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            listen(listener, backlog);
            socklen_t length = sizeof(address);
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
            port = ntohs(address.sin_port);
            return listener;
        }

        // Starts a server thread and returns once it runs its loop, so the thread's start-up allocations are over
        // when the test goes on: a test that forks next (the sample data writer does) must not fork while another
        // thread is inside the allocator, whose lock the child would inherit held.
        template <class Loop>
        std::thread StartServing(Loop loop)
        {
            std::atomic<bool> running{ false };
            std::thread thread([&running, loop]() mutable {
                running.store(true);
                loop();
            });
            while (!running.load())
                std::this_thread::yield();
            return thread;
        }

        // The next waiting connection, or -1 when none comes within a short wait (so the caller can check stop).
        // OpenSSL writes to its socket with write(): a peer that closes mid-handshake (a client refusing the
        // certificate) would end the test's process with SIGPIPE instead of failing the write.
        void IgnoreBrokenPipes()
        {
            std::signal(SIGPIPE, SIG_IGN);
        }

        int AcceptPending(int listener)
        {
            pollfd poll{listener, POLLIN, 0};
            if (::poll(&poll, 1, 20) <= 0)
                return -1;
            return ::accept(listener, nullptr, nullptr);
        }
    }

    LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_Handler(std::move(handler))
    {
        m_Listener = ListenOnLoopback(16, m_Port);
        m_AcceptThread = StartServing([this] { AcceptLoop(); });
    }

    LoopbackHttpServer::LoopbackHttpServer(Handler handler, const std::string& chainFile, const std::string& keyFile)
        : m_Handler(std::move(handler))
    {
        IgnoreBrokenPipes();
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(context, chainFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
            ERR_clear_error();
        m_TlsContext = context;
        m_Listener = ListenOnLoopback(16, m_Port);
        m_AcceptThread = StartServing([this] { AcceptLoop(); });
    }

    LoopbackHttpServer::~LoopbackHttpServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_AcceptThread.join();
        ::close(m_Listener);
        std::vector<std::thread> connections;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            connections.swap(m_Connections);
        }
        for (std::thread& thread : connections)
            thread.join();
        SSL_CTX_free(static_cast<SSL_CTX*>(m_TlsContext));
    }

    std::string LoopbackHttpServer::Url(const std::string& path) const
    {
        return std::string(m_TlsContext != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
    }

    std::vector<HttpRequest> LoopbackHttpServer::Requests() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

    void LoopbackHttpServer::AcceptLoop()
    {
        for (;;)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (m_Stopping)
                    return;
            }
            const int socket = AcceptPending(m_Listener);
            if (socket < 0)
                continue;
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Connections.emplace_back([this, socket] { Serve(socket); });
        }
    }

    void LoopbackHttpServer::Serve(int socket)
    {
        SSL* tls = nullptr;
        if (m_TlsContext != nullptr)
        {
            timeval timeout{5, 0};
            setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            tls = SSL_new(static_cast<SSL_CTX*>(m_TlsContext));
            SSL_set_fd(tls, socket);
            if (SSL_accept(tls) != 1)
            {
                ERR_clear_error();
                SSL_free(tls);
                ::close(socket);
                return;
            }
        }
        ServeOpen(socket, tls);
        if (tls != nullptr)
        {
            SSL_shutdown(tls);
            ERR_clear_error();
            SSL_free(tls);
        }
        ::shutdown(socket, SHUT_WR);
        ::close(socket);
    }

    void LoopbackHttpServer::ServeOpen(int socket, void* tlsSession)
    {
        SSL* tls = static_cast<SSL*>(tlsSession);
        std::string received;
        size_t headerEnd = std::string::npos;
        char buffer[4096];
        // Reads until the head is complete and the body has its Content-Length (5 s at most).
        for (int waited = 0; waited < 5000;)
        {
            if (headerEnd != std::string::npos)
            {
                size_t lengthAt = received.find("\r\nContent-Length:");
                if (lengthAt == std::string::npos)
                    lengthAt = received.find("\r\ncontent-length:");
                const size_t length = lengthAt == std::string::npos || lengthAt > headerEnd
                                          ? 0
                                          : strtoul(received.c_str() + lengthAt + 17, nullptr, 10);
                if (received.size() >= headerEnd + 4 + length)
                    break;
            }
            pollfd poll{socket, POLLIN, 0};
            if ((tls == nullptr || SSL_pending(tls) == 0) && ::poll(&poll, 1, 50) <= 0)
            {
                waited += 50;
                continue;
            }
            const ssize_t n = tls != nullptr ? SSL_read(tls, buffer, int(sizeof(buffer))) : ::recv(socket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<size_t>(n));
            if (headerEnd == std::string::npos)
                headerEnd = received.find("\r\n\r\n");
        }
        if (headerEnd == std::string::npos)
            return;
        HttpRequest request;
        const std::string head = received.substr(0, headerEnd);
        request.body = received.substr(headerEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.find(' ', space1 + 1);
        request.method = requestLine.substr(0, space1);
        request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        while (lineEnd != std::string::npos)
        {
            const size_t begin = lineEnd + 2;
            lineEnd = head.find("\r\n", begin);
            const std::string line = head.substr(begin, lineEnd == std::string::npos ? std::string::npos : lineEnd - begin);
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            size_t valueBegin = colon + 1;
            while (valueBegin < line.size() && line[valueBegin] == ' ')
                ++valueBegin;
            request.headers.emplace_back(line.substr(0, colon), line.substr(valueBegin));
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        HttpResponder responder(socket, tls);
        m_Handler(request, responder);
    }

    bool PumpURLConnectionsUntil(const std::function<bool()>& done, int timeoutMilliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Kit::PumpURLConnections();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
}

namespace NerraTest
{
    LoopbackSelfSignedTlsServer::LoopbackSelfSignedTlsServer()
    {
        IgnoreBrokenPipes();
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* certificate = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
        SSL_CTX_use_certificate(context, certificate);
        SSL_CTX_use_PrivateKey(context, key);
        X509_free(certificate);
        EVP_PKEY_free(key);
        m_Context = context;

        m_Listener = ListenOnLoopback(4, m_Port);
        m_Thread = StartServing([this] { Loop(); });
    }

    LoopbackSelfSignedTlsServer::~LoopbackSelfSignedTlsServer()
    {
        m_Stopping = true;
        m_Thread.join();
        ::close(m_Listener);
        SSL_CTX_free(static_cast<SSL_CTX*>(m_Context));
    }

    void LoopbackSelfSignedTlsServer::Loop()
    {
        while (!m_Stopping)
        {
            const int socket = AcceptPending(m_Listener);
            if (socket < 0)
                continue;
            timeval timeout{2, 0};
            setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_Context));
            SSL_set_fd(ssl, socket);
            if (SSL_accept(ssl) == 1)
            {
                ++m_Handshakes;
                char buffer[4096];
                int n;
                while ((n = SSL_read(ssl, buffer, sizeof(buffer))) > 0)
                    m_ApplicationBytes += static_cast<size_t>(n);
            }
            ERR_clear_error();
            SSL_free(ssl);
            ::close(socket);
        }
    }
}
