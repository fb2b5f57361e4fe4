#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 for the browser tests, on a free port and its
// own thread. Give it its routes (routes()), then start() it. It records
// every request it receives, and a route may hold its answer back until the
// test releases it.
class TestServer
{
public:
    struct Request
    {
        std::string method;
        std::string path;
        std::string body;
        httplib::Headers headers;

        std::string header(const char *name) const
        {
            const auto found = headers.find(name);
            return found == headers.end() ? std::string() : found->second;
        }
    };

    TestServer()
    {
        // One request a connection, and a short wait for one: stop() waits
        // for every open connection, including those the engine opens ahead
        // of time and never uses.
        m_server.set_keep_alive_max_count(1);
        m_server.set_read_timeout(1, 0);
        // Requests are seen twice: as they arrive (before their body is
        // read, so a route that holds its answer can be waited for), and
        // whole once answered.
        m_server.set_pre_routing_handler(
            [this](const httplib::Request &request, httplib::Response &) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_arrived.push_back(request.path);
                return httplib::Server::HandlerResponse::Unhandled;
            });
        m_server.set_logger([this](const httplib::Request &request, const httplib::Response &) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back({request.method, request.path, request.body, request.headers});
        });
    }

    ~TestServer()
    {
        release();
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    httplib::Server &routes() { return m_server; }

    void start()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    // The requests answered for `path`, in order.
    std::vector<Request> requestsFor(const std::string &path) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Request> found;
        for (const Request &request : m_requests) {
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }

    // True once a request for `path` has come in, answered or not.
    bool arrived(const std::string &path) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_arrived.begin(), m_arrived.end(), path) != m_arrived.end();
    }

    // Called in a route: waits until release() (or the end of the server).
    void holdUntilReleased()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released.wait(lock, [this] { return m_open; });
    }

    // Closes the gate again for the requests to come.
    void hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }

    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_released.notify_all();
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    std::vector<std::string> m_arrived;
    std::vector<Request> m_requests;
};

// A page's bytes as a route sends them.
inline std::string bytesOf(const QByteArray &bytes)
{
    return bytes.toStdString();
}
