// SPDX-License-Identifier: GPL-3.0-or-later
// The delay relay (delay_relay.cpp) against an echo server of the test's own: each way takes at least the delay,
// every byte arrives in order, and the relay ends, closing what it relays, on SIGTERM and once its listener is
// shut down. Only lower bounds of time are checked; the bounds above are there to stop a hung test.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// glibc 2.36 declares these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds hungAfter { 20000 };

// Whether fd has something to read (or has ended) within the time.
bool readableWithin(int fd, milliseconds time)
{
    pollfd polled { fd, POLLIN, 0 };
    return poll(&polled, 1, int(time.count())) == 1;
}

class Socket {
public:
    explicit Socket(int fd = -1)
        : fd_(fd)
    {
    }
    Socket(Socket&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    Socket& operator=(Socket&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Socket()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

Socket listenOnFreePort(int& port)
{
    Socket listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener.fd(), 8) != 0
        || getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        ADD_FAILURE() << "cannot listen: " << std::strerror(errno);
    port = ntohs(address.sin_port);
    return listener;
}

// A connection to 127.0.0.1:port, or a socket of -1 with errno set.
Socket connectTo(int port)
{
    Socket connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = loopback(port);
    if (connect(connection.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Socket();
    return connection;
}

bool sendAll(int fd, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t done = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done <= 0)
            return false;
        sent += size_t(done);
    }
    return true;
}

// Everything up to the end of the stream (or a failure).
std::string receiveToEnd(int fd)
{
    std::string received;
    char buffer[65536];
    while (readableWithin(fd, hungAfter)) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        received.append(buffer, size_t(got));
    }
    return received;
}

// Accepts one connection and sends back what it reads until the stream ends, then closes it. Notes when the
// first byte arrived.
class EchoServer {
public:
    EchoServer()
        : listener_(listenOnFreePort(port))
        , thread_([this] { serve(); })
    {
    }
    ~EchoServer()
    {
        shutdown(listener_.fd(), SHUT_RDWR);
        thread_.join();
    }

    int port = 0;
    std::atomic<Clock::time_point> firstByteAt {};

private:
    void serve()
    {
        if (!readableWithin(listener_.fd(), hungAfter))
            return;
        const Socket connection(accept(listener_.fd(), nullptr, nullptr));
        char buffer[65536];
        for (bool first = true; connection.fd() >= 0 && readableWithin(connection.fd(), hungAfter);) {
            const ssize_t got = recv(connection.fd(), buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            if (std::exchange(first, false))
                firstByteAt = Clock::now();
            if (!sendAll(connection.fd(), std::string(buffer, size_t(got))))
                break;
        }
    }

    Socket listener_;
    std::thread thread_;
};

// The relay, started in front of 127.0.0.1:targetPort; port is where it listens.
class RelayProcess {
public:
    RelayProcess(int targetPort, milliseconds delay)
    {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const std::string delayText = std::to_string(delay.count());
        const std::string target = "127.0.0.1:" + std::to_string(targetPort);
        const char* arguments[] = { KWPAGES_DELAY_RELAY, "--delay-ms", delayText.c_str(), target.c_str(), nullptr };
        const int failure
            = posix_spawn(&pid_, KWPAGES_DELAY_RELAY, &actions, nullptr, const_cast<char* const*>(arguments), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        if (failure != 0)
            pid_ = -1;
        // It prints its port once it listens.
        std::string line;
        char c = 0;
        while (pid_ > 0 && readableWithin(output[0], hungAfter) && read(output[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(output[0]);
        port = line.empty() ? -1 : std::stoi(line);
    }
    ~RelayProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The status it ended with, once ended within the time.
    std::optional<int> endsWithin(milliseconds time)
    {
        for (const Clock::time_point deadline = Clock::now() + time; Clock::now() < deadline;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        return std::nullopt;
    }

    pid_t pid() const { return pid_; }
    int port = -1;

private:
    pid_t pid_ = -1;
};

std::string randomBytes(size_t size)
{
    std::mt19937 generator(size);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(byte(generator));
    return bytes;
}

struct CarryCase {
    const char* name;
    milliseconds delay;
    size_t bytes;
};

class DelayRelayCarries : public ::testing::TestWithParam<CarryCase> { };

// Each way takes at least the delay, timed from the send to the echo server's first byte and from there to the
// first byte back; everything comes back, in order, and the end of the stream too.
TEST_P(DelayRelayCarries, EachWayTakesTheDelayAndEveryByteArrivesInOrder)
{
    const CarryCase& given = GetParam();
    EchoServer echo;
    RelayProcess relay(echo.port, given.delay);
    ASSERT_GT(relay.port, 0) << "the relay did not tell its port";
    const Socket client = connectTo(relay.port);
    ASSERT_GE(client.fd(), 0) << std::strerror(errno);

    const std::string bytes = randomBytes(given.bytes);
    const Clock::time_point sentAt = Clock::now();
    std::thread sender([&] {
        EXPECT_TRUE(sendAll(client.fd(), bytes));
        shutdown(client.fd(), SHUT_WR);
    });
    ASSERT_TRUE(readableWithin(client.fd(), hungAfter));
    const Clock::time_point backAt = Clock::now();
    const std::string received = receiveToEnd(client.fd());
    sender.join();

    EXPECT_GE(echo.firstByteAt.load() - sentAt, given.delay) << "on the way to the server";
    EXPECT_GE(backAt - echo.firstByteAt.load(), given.delay) << "on the way back";
    ASSERT_EQ(received.size(), bytes.size());
    EXPECT_TRUE(received == bytes) << "the bytes came back changed or out of order";
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayRelayCarries,
    ::testing::Values(CarryCase { "OneByte", milliseconds(50), 1 },
        CarryCase { "FourMebibytes", milliseconds(30), 4 << 20 },
        CarryCase { "WithoutDelay", milliseconds(0), 256 << 10 }),
    [](const auto& info) { return std::string(info.param.name); });

// Not only the first piece waits: every round trip of a conversation takes twice the delay.
TEST(DelayRelay, EveryRoundTripTakesTwiceTheDelay)
{
    constexpr milliseconds delay(20);
    EchoServer echo;
    RelayProcess relay(echo.port, delay);
    ASSERT_GT(relay.port, 0);
    const Socket client = connectTo(relay.port);
    ASSERT_GE(client.fd(), 0);
    for (int round = 0; round < 5; ++round) {
        const Clock::time_point sentAt = Clock::now();
        const std::string asked(1, char('a' + round));
        ASSERT_TRUE(sendAll(client.fd(), asked));
        ASSERT_TRUE(readableWithin(client.fd(), hungAfter));
        char answer = 0;
        ASSERT_EQ(recv(client.fd(), &answer, 1, 0), 1);
        EXPECT_GE(Clock::now() - sentAt, 2 * delay) << "round " << round;
        EXPECT_EQ(answer, asked[0]);
    }
}

// A connection whose target does not answer is closed, so that its client fails instead of waiting.
TEST(DelayRelay, ClosesAConnectionItsTargetRefuses)
{
    int refusingPort = 0;
    listenOnFreePort(refusingPort); // closed again at once: nothing listens there
    RelayProcess relay(refusingPort, milliseconds(10));
    ASSERT_GT(relay.port, 0);
    const Socket client = connectTo(relay.port);
    ASSERT_GE(client.fd(), 0);
    ASSERT_TRUE(readableWithin(client.fd(), hungAfter)) << "the client still waits";
    char c = 0;
    EXPECT_LE(recv(client.fd(), &c, 1, 0), 0);
}

// Shuts the relay's listening socket down from outside, through a copy of its descriptor.
bool shutDownListenerOf(pid_t pid)
{
    const int process = pidfd_open(pid, 0);
    if (process < 0)
        return false;
    bool found = false;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* fds = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(fds)) {
            const int copy = entry->d_name[0] == '.' ? -1 : pidfd_getfd(process, std::atoi(entry->d_name), 0);
            int listening = 0;
            socklen_t size = sizeof listening;
            if (copy >= 0 && getsockopt(copy, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening) {
                found = shutdown(copy, SHUT_RDWR) == 0;
            }
            if (copy >= 0)
                close(copy);
        }
        closedir(fds);
    }
    close(process);
    return found;
}

struct EndingCase {
    const char* name;
    bool (*end)(pid_t relay);
};

class DelayRelayEnds : public ::testing::TestWithParam<EndingCase> { };

// With a connection open, it ends with status 0, and that connection is closed, not left hanging.
TEST_P(DelayRelayEnds, WithStatusZeroClosingItsConnections)
{
    EchoServer echo;
    RelayProcess relay(echo.port, milliseconds(10));
    ASSERT_GT(relay.port, 0);
    const Socket client = connectTo(relay.port);
    ASSERT_GE(client.fd(), 0);
    ASSERT_TRUE(sendAll(client.fd(), "x"));
    ASSERT_TRUE(readableWithin(client.fd(), hungAfter));
    char c = 0;
    ASSERT_EQ(recv(client.fd(), &c, 1, 0), 1);

    ASSERT_TRUE(GetParam().end(relay.pid()));
    const std::optional<int> status = relay.endsWithin(hungAfter);
    ASSERT_TRUE(status) << "the relay is still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    ASSERT_TRUE(readableWithin(client.fd(), hungAfter));
    EXPECT_LE(recv(client.fd(), &c, 1, 0), 0) << "the connection is still open";
    EXPECT_LT(connectTo(relay.port).fd(), 0) << "something still listens on its port";
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayRelayEnds,
    ::testing::Values(EndingCase { "OnSigterm", [](pid_t relay) { return kill(relay, SIGTERM) == 0; } },
        EndingCase { "WhenItsListenerIsShutDown", shutDownListenerOf }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
