#include "platform/http_get.h"

// Sockets of our own; the browser build fetches through the page instead.
#if PELLIX_THREADS

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

namespace platform::http {
namespace {

using Clock = std::chrono::steady_clock;

/// Room for the status line and headers of any answer worth reading.
constexpr std::size_t kMaxHeader = 16 * 1024;

// Owns its descriptor and closes it on scope exit, which covers the early returns in Connect and
// Get. It must not be copied, or both copies would close the same descriptor; Connect hands it
// over by swapping.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

struct Target {
    std::string host, port, hostHeader, path;
};

bool ParseUrl(const std::string& url, Target& t, std::string& error) {
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) {
        error = "not an http:// address: '" + url + "'";
        return false;
    }
    std::string rest = url.substr(scheme.size());
    std::size_t end = rest.find_first_of("/?#");
    // Without a path, query or fragment, end is npos and the whole rest is the host and port.
    std::string hostPort = rest.substr(0, end);
    std::string tail = end == std::string::npos ? "" : rest.substr(end);
    // The fragment is not part of what a server is sent, so it is cut off.
    if (std::size_t hash = tail.find('#'); hash != std::string::npos) tail.resize(hash);
    t.path = tail.empty() ? "/" : tail[0] == '/' ? tail : "/" + tail;
    t.hostHeader = hostPort;
    std::string port = "80";
    // An IPv6 address contains colons itself, so the port is looked for after the closing bracket.
    if (!hostPort.empty() && hostPort[0] == '[') {
        std::size_t close = hostPort.find(']');
        if (close == std::string::npos) {
            error = "no host in '" + url + "'";
            return false;
        }
        t.host = hostPort.substr(1, close - 1);
        if (close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != ':') {
                error = "no host in '" + url + "'";
                return false;
            }
            port = hostPort.substr(close + 2);
        }
    } else {
        std::size_t colon = hostPort.rfind(':');
        t.host = hostPort.substr(0, colon);
        if (colon != std::string::npos) port = hostPort.substr(colon + 1);
    }
    if (t.host.empty()) {
        error = "no host in '" + url + "'";
        return false;
    }
    unsigned n = 0;
    auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    if (ec != std::errc() || p != port.data() + port.size() || n == 0 || n > 65535) {
        error = "no valid port in '" + url + "'";
        return false;
    }
    t.port = port;
    // The path goes into the request line unescaped, where a space or line break would split it.
    for (char c : t.path)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            error = "the address has spaces or control characters: '" + url + "'";
            return false;
        }
    return true;
}

/// Waits until `fd` is ready for `events`, the deadline passes or `wake` fires.
Outcome WaitFor(int fd, short events, Clock::time_point deadline, const WakeUp& wake) {
    for (;;) {
        // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of counting as 0 and timing
        // out early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Outcome::TimedOut;
        pollfd fds[2] = {{fd, events, 0}, {wake.fd(), POLLIN, 0}};
        // The cap keeps the value within poll's int. If it runs out before the deadline, the loop
        // polls again.
        int n = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Outcome::Failed;
        }
        // Tested first, so a wake-up wins over a ready socket. The counter is not read here, so a
        // later wait on the same WakeUp ends at once as well.
        if (fds[1].revents) return Outcome::Woken;
        // This includes error and hang-up states; the socket call that follows finds out which it
        // is.
        if (fds[0].revents) return Outcome::Ok;
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

struct Head {
    int status = 0;
    std::optional<std::size_t> contentLength;
    std::size_t bodyStart = 0;
};

/// The status line and headers of `raw`; none while they are not complete.
std::optional<Head> ReadHead(std::string_view raw, std::string& error) {
    // An empty result has two meanings, told apart by the error text: untouched means the blank
    // line has not arrived yet, filled means the header is malformed.
    std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    Head h;
    h.bodyStart = end + 4;
    std::string_view head = raw.substr(0, end);
    std::size_t eol = head.find("\r\n");
    std::string_view statusLine = head.substr(0, eol);
    // In "HTTP/1.1 200 OK" the minor version is at index 7, a space at 8, the code at 9 to 11, and
    // index 12 is a space or the end of the line. The length test comes first so that these
    // indexes exist.
    if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || statusLine[8] != ' ' ||
        (statusLine.size() > 12 && statusLine[12] != ' ')) {
        error = "the answer is not HTTP";
        return std::nullopt;
    }
    auto [p, ec] = std::from_chars(statusLine.data() + 9, statusLine.data() + 12, h.status);
    // All three characters must be digits: "2x0" stops after the 2 and is refused.
    if (ec != std::errc() || p != statusLine.data() + 12) {
        error = "the answer is not HTTP";
        return std::nullopt;
    }
    std::string_view rest = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
    while (!rest.empty()) {
        std::size_t next = rest.find("\r\n");
        std::string_view line = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 2);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            error = "the answer has a malformed header line";
            return std::nullopt;
        }
        std::string_view name = line.substr(0, colon), value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Length")) {
            std::size_t n = 0;
            auto [q, e] = std::from_chars(value.data(), value.data() + value.size(), n);
            // Refuses an empty value, a sign, trailing text and a number too large for size_t. A
            // repeated header passes if it gives the same number; two different ones would leave
            // the end of the body undecided.
            if (e != std::errc() || q != value.data() + value.size() || value.empty() ||
                (h.contentLength && *h.contentLength != n)) {
                error = "the answer's Content-Length is not one whole number";
                return std::nullopt;
            }
            h.contentLength = n;
        } else if (EqualsNoCase(name, "Transfer-Encoding") && !EqualsNoCase(value, "identity")) {
            // An HTTP/1.0 request must not get one; nothing here reads it.
            error = "the answer has a transfer coding (" + std::string(value) + ")";
            return std::nullopt;
        }
    }
    return h;
}

// Tries the addresses of the host in the order the lookup gave them until one connects. A timeout
// or wake-up ends the search instead of moving on to the next address. The socket is handed to the
// caller just on success.
Outcome Connect(const Target& t, Clock::time_point deadline, const WakeUp& wake, Socket& sock,
                std::string& error) {
    addrinfo hints{};
    // Accepts both IPv4 and IPv6 addresses.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(t.host.c_str(), t.port.c_str(), &hints, &found); rc != 0) {
        error = "cannot find the host '" + t.host + "': " + ::gai_strerror(rc);
        return Outcome::Failed;
    }
    std::string last = "no address";
    Outcome outcome = Outcome::Failed;
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Declared inside the loop, so the descriptor of a failed attempt is closed before the
        // next one starts.
        Socket s;
        s.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s.fd < 0) {
            last = std::strerror(errno);
            continue;
        }
        // On a non-blocking socket EINPROGRESS is the usual start of a connection, not a failure.
        if (::connect(s.fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            last = std::strerror(errno);
            continue;
        }
        outcome = WaitFor(s.fd, POLLOUT, deadline, wake);
        if (outcome != Outcome::Ok) break;
        int soError = 0;
        socklen_t len = sizeof soError;
        // Being writable means that the attempt has ended, not that it worked; SO_ERROR holds its
        // result.
        if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
        if (soError != 0) {
            last = std::strerror(soError);
            outcome = Outcome::Failed;
            continue;
        }
        // Gives the descriptor to the caller; s is left with the old value of sock, which is -1
        // when called from Get.
        std::swap(sock.fd, s.fd);
        break;
    }
    ::freeaddrinfo(found);
    // Reports the error of the last address that failed, not those of all of them.
    if (outcome == Outcome::Failed) error = "cannot connect to " + t.hostHeader + ": " + last;
    return outcome;
}

}  // namespace

// Non-blocking, so that Wake cannot get stuck when the counter is full.
WakeUp::WakeUp() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeUp::~WakeUp() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeUp::Wake() {
    // An eventfd takes writes of eight bytes, hence the fixed-width type.
    std::uint64_t one = 1;
    // A full counter is already awake.
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

// Judges the bytes received so far as a finished answer. The body is assigned at the very end, so
// a refused answer leaves the caller's string as it was.
bool ParseResponse(std::string_view raw, std::size_t maxBody, std::string& body, std::string& error) {
    if (raw.empty()) {
        error = "the server closed the connection without an answer";
        return false;
    }
    std::optional<Head> head = ReadHead(raw, error);
    if (!head) {
        // ReadHead left no error, so the header's closing blank line was not found.
        if (error.empty()) error = "the answer was cut short in its header";
        return false;
    }
    if (head->status != 200) {
        error = "the server answered " + std::to_string(head->status);
        return false;
    }
    std::string_view rest = raw.substr(head->bodyStart);
    // An announced length decides where the body ends: fewer bytes are an error and extra ones are
    // dropped. Without it, everything after the header is the body.
    if (head->contentLength) {
        if (*head->contentLength > maxBody) {
            error = "the answer is larger than " + std::to_string(maxBody) + " bytes";
            return false;
        }
        if (rest.size() < *head->contentLength) {
            error = "the answer was cut short (" + std::to_string(rest.size()) + " of " +
                    std::to_string(*head->contentLength) + " bytes)";
            return false;
        }
        rest = rest.substr(0, *head->contentLength);
    }
    // Catches an answer without Content-Length; one with it has passed the same limit above.
    if (rest.size() > maxBody) {
        error = "the answer is larger than " + std::to_string(maxBody) + " bytes";
        return false;
    }
    body.assign(rest);
    return true;
}

Outcome Get(const std::string& url, Clock::time_point deadline, const WakeUp& wake, std::size_t maxBody,
            std::string& body, std::string& error) {
    Target t;
    if (!ParseUrl(url, t, error)) return Outcome::Failed;
    Socket sock;
    if (Outcome o = Connect(t, deadline, wake, sock, error); o != Outcome::Ok) return o;

    // "Connection: close" asks the server to end the connection after its answer, which marks the
    // end of a body without Content-Length.
    const std::string request = "GET " + t.path + " HTTP/1.0\r\nHost: " + t.hostHeader +
                                "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
    for (std::size_t sent = 0; sent < request.size();) {
        if (Outcome o = WaitFor(sock.fd, POLLOUT, deadline, wake); o != Outcome::Ok) {
            if (o == Outcome::Failed) error = std::string("cannot send the request: ") + std::strerror(errno);
            return o;
        }
        // send may take just part of the request, so the loop goes on from sent. MSG_NOSIGNAL
        // turns a connection closed by the peer into an error code instead of a SIGPIPE.
        ssize_t n = ::send(sock.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            // Readiness can be gone again by the time of the call; the loop then waits once more
            // under the same deadline.
            if (errno == EAGAIN || errno == EINTR) continue;
            error = std::string("cannot send the request: ") + std::strerror(errno);
            return Outcome::Failed;
        }
        sent += static_cast<std::size_t>(n);
    }

    std::string raw;
    // The raw bytes include the header: a maxBody of 1000 allows 17384 bytes here. ParseResponse
    // then applies the exact limit to the body.
    const std::size_t limit = maxBody + kMaxHeader;
    char buffer[16 * 1024];
    for (;;) {
        // A server that keeps the connection open after a whole answer is done.
        std::string ignored;
        // ReadHead finds bodyStart inside raw, so the subtraction cannot wrap. A malformed header
        // does not end the loop; its error is reported by ParseResponse after reading stops.
        if (std::optional<Head> h = ReadHead(raw, ignored);
            h && h->contentLength && raw.size() - h->bodyStart >= *h->contentLength)
            break;
        if (Outcome o = WaitFor(sock.fd, POLLIN, deadline, wake); o != Outcome::Ok) {
            if (o == Outcome::Failed) error = std::string("cannot read the answer: ") + std::strerror(errno);
            return o;
        }
        ssize_t n = ::recv(sock.fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            error = std::string("cannot read the answer: ") + std::strerror(errno);
            return Outcome::Failed;
        }
        // The server closing is a normal end here; ParseResponse decides whether the answer was
        // complete.
        if (n == 0) break;
        raw.append(buffer, static_cast<std::size_t>(n));
        if (raw.size() > limit) {
            error = "the answer is larger than " + std::to_string(maxBody) + " bytes";
            return Outcome::Failed;
        }
    }
    return ParseResponse(raw, maxBody, body, error) ? Outcome::Ok : Outcome::Failed;
}

}  // namespace platform::http

#endif  // PELLIX_THREADS
