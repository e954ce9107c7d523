// SPDX-License-Identifier: GPL-3.0-or-later
// A TCP relay on 127.0.0.1 that holds what it carries for a fixed time in each direction: a server at a distance
// made of one on this machine, for the bench and the tests. A piece read at time t is sent on at t + delay, in
// the order read, and so is the end of a stream; the delay is the line's latency, not a limit on what it carries
// (up to 16 MiB a direction wait at once).
//
//   delay_relay --delay-ms MS [--port PORT] HOST:PORT
//
// Listens on 127.0.0.1:PORT (by default 0: a free port), prints the port it listens on, alone on a line, once it
// accepts connections, and connects every connection it accepts to HOST:PORT; a connection whose target cannot
// be reached is closed. It ends with status 0, closing every connection, on SIGTERM or SIGINT and when its
// listening socket is shut down or fails.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <list>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t pieceSize = 64 * 1024;
constexpr size_t mostWaiting = 16 * 1024 * 1024; // a direction stops reading while this much waits

struct Piece {
    Clock::time_point due;
    std::string bytes; // empty: the end of the stream
    size_t sent = 0;
};

// One way of a connection: what was read from `from` and waits to be sent to `to`.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Piece> waiting;
    size_t waitingBytes = 0;
    bool endRead = false;
    bool endSent = false;
};

struct Connection {
    int client = -1;
    int target = -1;
    bool connecting = true;
    bool failed = false;
    Direction up; // client to target
    Direction down; // target to client

    bool finished() const { return failed || (up.endSent && down.endSent); }
};

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: delay_relay --delay-ms MS [--port PORT] HOST:PORT\n");
    std::exit(2);
}

long number(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || value < 0)
        usage();
    return value;
}

void setNoDelay(int fd)
{
    // Every piece goes out when it is due, not when the kernel has gathered enough of them.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A non-blocking connection to the target under way, or -1.
int connectTo(const addrinfo& target)
{
    const int fd = socket(target.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    setNoDelay(fd);
    if (connect(fd, target.ai_addr, target.ai_addrlen) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends on what is due; false on a failure of the connection.
bool passOnDue(Direction& direction, Clock::time_point now)
{
    while (!direction.waiting.empty() && direction.waiting.front().due <= now) {
        Piece& piece = direction.waiting.front();
        if (piece.bytes.empty()) {
            shutdown(direction.to, SHUT_WR);
            direction.endSent = true;
            direction.waiting.pop_front();
            continue;
        }
        const ssize_t sent = send(direction.to, piece.bytes.data() + piece.sent, piece.bytes.size() - piece.sent,
            MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        piece.sent += size_t(sent);
        if (piece.sent < piece.bytes.size())
            return true;
        direction.waitingBytes -= piece.bytes.size();
        direction.waiting.pop_front();
    }
    return true;
}

// Reads what has arrived, to be sent on after the delay; false on a failure of the connection.
bool readArrived(Direction& direction, std::chrono::milliseconds delay)
{
    std::string bytes(pieceSize, '\0');
    const ssize_t got = recv(direction.from, bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    bytes.resize(size_t(got));
    direction.waitingBytes += bytes.size();
    direction.endRead = got == 0;
    direction.waiting.push_back({ Clock::now() + delay, std::move(bytes) });
    return true;
}

class Relay {
public:
    Relay(int listener, int signals, const addrinfo& target, std::chrono::milliseconds delay)
        : listener_(listener)
        , signals_(signals)
        , target_(target)
        , delay_(delay)
    {
    }

    ~Relay()
    {
        for (Connection& connection : connections_)
            closeBoth(connection);
    }

    // Relays until a signal ends it or the listener is gone.
    void run()
    {
        for (;;) {
            const Clock::time_point now = Clock::now();
            for (Connection& connection : connections_) {
                if (!connection.connecting && !connection.failed)
                    connection.failed = !passOnDue(connection.up, now) || !passOnDue(connection.down, now);
            }
            std::erase_if(connections_, [](Connection& connection) {
                if (!connection.finished())
                    return false;
                closeBoth(connection);
                return true;
            });

            polled_.clear();
            handlers_.clear();
            std::optional<Clock::time_point> wakeAt;
            watch(signals_, POLLIN, nullptr, Event::Signal);
            watch(listener_, POLLIN, nullptr, Event::Accept);
            for (Connection& connection : connections_)
                watch(connection, now, wakeAt);

            timespec timeout {};
            if (wakeAt) {
                const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(*wakeAt - now);
                timeout.tv_sec = time_t(wait.count() / 1000000000);
                timeout.tv_nsec = long(wait.count() % 1000000000);
            }
            if (ppoll(polled_.data(), polled_.size(), wakeAt ? &timeout : nullptr, nullptr) < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("delay_relay: poll");
                return;
            }
            for (size_t i = 0; i < polled_.size(); ++i) {
                if (polled_[i].revents != 0 && !handle(handlers_[i], polled_[i].revents))
                    return;
            }
        }
    }

private:
    enum class Event { Signal, Accept, Connected, Readable, Writable };
    struct Handler {
        Event event;
        Connection* connection;
        Direction* direction;
    };

    static void closeBoth(Connection& connection)
    {
        close(connection.client);
        if (connection.target >= 0)
            close(connection.target);
    }

    void watch(int fd, short events, Connection* connection, Event event, Direction* direction = nullptr)
    {
        polled_.push_back({ fd, events, 0 });
        handlers_.push_back({ event, connection, direction });
    }

    void watch(Connection& connection, Clock::time_point now, std::optional<Clock::time_point>& wakeAt)
    {
        if (connection.connecting)
            watch(connection.target, POLLOUT, &connection, Event::Connected);
        for (Direction* direction : { &connection.up, &connection.down }) {
            if (!direction->endRead && direction->waitingBytes < mostWaiting)
                watch(direction->from, POLLIN, &connection, Event::Readable, direction);
            if (direction->waiting.empty() || connection.connecting)
                continue;
            const Clock::time_point due = direction->waiting.front().due;
            if (due <= now)
                watch(direction->to, POLLOUT, &connection, Event::Writable, direction);
            else if (!wakeAt || due < *wakeAt)
                wakeAt = due;
        }
        // What is due once the target answers is sent then.
        if (connection.connecting && !connection.up.waiting.empty()) {
            const Clock::time_point due = connection.up.waiting.front().due;
            if (due > now && (!wakeAt || due < *wakeAt))
                wakeAt = due;
        }
    }

    // False once the relay is to end.
    bool handle(const Handler& handler, short revents)
    {
        Connection* connection = handler.connection;
        switch (handler.event) {
        case Event::Signal:
            return false;
        case Event::Accept:
            if (revents & (POLLERR | POLLHUP | POLLNVAL))
                return false;
            accept();
            return true;
        case Event::Connected: {
            int error = 0;
            socklen_t size = sizeof error;
            if (getsockopt(connection->target, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
                connection->failed = true;
            else
                connection->connecting = false;
            return true;
        }
        case Event::Readable:
            if (!connection->failed)
                connection->failed = !readArrived(*handler.direction, delay_);
            return true;
        case Event::Writable:
            // passOnDue at the top of the loop sends it.
            if (revents & (POLLERR | POLLNVAL))
                connection->failed = true;
            return true;
        }
        return true;
    }

    void accept()
    {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        setNoDelay(client);
        Connection& connection = connections_.emplace_back();
        connection.client = client;
        connection.target = connectTo(target_);
        connection.failed = connection.target < 0;
        connection.up.from = connection.down.to = client;
        connection.up.to = connection.down.from = connection.target;
    }

    int listener_;
    int signals_;
    const addrinfo& target_;
    std::chrono::milliseconds delay_;
    std::list<Connection> connections_; // stable addresses for the handlers
    std::vector<pollfd> polled_;
    std::vector<Handler> handlers_;
};

} // namespace

int main(int argc, char* argv[])
{
    long delayMs = -1;
    long port = 0;
    const char* targetText = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--delay-ms" && i + 1 < argc)
            delayMs = number(argv[++i]);
        else if (option == "--port" && i + 1 < argc)
            port = number(argv[++i]);
        else if (!targetText && option.rfind("--", 0) != 0)
            targetText = argv[i];
        else
            usage();
    }
    if (delayMs < 0 || !targetText || port > 65535)
        usage();
    const std::string targetAddress = targetText;
    const size_t colon = targetAddress.rfind(':');
    if (colon == std::string::npos || colon == 0)
        usage();
    const std::string host = targetAddress.substr(0, colon);
    const std::string service = targetAddress.substr(colon + 1);
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* target = nullptr;
    if (const int failure = getaddrinfo(host.c_str(), service.c_str(), &hints, &target); failure != 0) {
        std::fprintf(stderr, "delay_relay: %s: %s\n", targetText, gai_strerror(failure));
        return 2;
    }

    // The signals that end it arrive as a descriptor the loop polls with the sockets.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    const int signals = signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    socklen_t size = sizeof address;
    if (signals < 0 || listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listener, 64) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::fprintf(stderr, "delay_relay: cannot listen on 127.0.0.1:%ld: %s\n", port, std::strerror(errno));
        return 1;
    }
    std::printf("%d\n", int(ntohs(address.sin_port)));
    std::fflush(stdout);

    {
        Relay relay(listener, signals, *target, std::chrono::milliseconds(delayMs));
        relay.run();
    }
    close(listener);
    freeaddrinfo(target);
    return 0;
}
