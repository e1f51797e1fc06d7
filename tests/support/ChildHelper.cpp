// A small child program for the process tests. Each mode behaves like one kind of console
// program the application runs.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string unescape(const char *text)
{
    std::string out;
    for (const char *p = text; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case '0': out += '\0'; break;
        default: out += *p; break;
        }
    }
    return out;
}

void writeAll(const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            std::exit(3);
        done += size_t(n);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    if (mode == "script") {
        // script emit TEXT | sleep MS | exit CODE | waitline - ...; waitline reads one line of
        // standard input, so a test decides when the next step comes.
        for (int i = 2; i + 1 < argc; i += 2) {
            const std::string step = argv[i];
            if (step == "emit")
                writeAll(unescape(argv[i + 1]));
            else if (step == "err")
                ::write(2, argv[i + 1], std::strlen(argv[i + 1]));
            else if (step == "sleep")
                ::usleep(useconds_t(std::atoi(argv[i + 1])) * 1000);
            else if (step == "exit")
                return std::atoi(argv[i + 1]);
            else if (step == "waitline") {
                std::string line;
                std::getline(std::cin, line);
            }
        }
        return 0;
    }
    if (mode == "lines") {
        const long count = std::atol(argv[2]);
        std::string buffer;
        for (long i = 0; i < count; ++i) {
            buffer += "line ";
            buffer += std::to_string(i);
            buffer += '\n';
            if (buffer.size() > 60000) {
                writeAll(buffer);
                buffer.clear();
            }
        }
        writeAll(buffer);
        return 0;
    }
    if (mode == "flood") {
        // Prints numbered lines without pause, as fast as the pipe takes them, until it is ended.
        std::string buffer;
        for (long i = 0;; ++i) {
            buffer += "flood " + std::to_string(i) + "\n";
            if (buffer.size() > 60000) {
                writeAll(buffer);
                buffer.clear();
            }
        }
    }
    if (mode == "bytes") {
        writeAll(std::string(size_t(std::atol(argv[2])), 'x'));
        return 0;
    }
    if (mode == "echo-stdin") {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "quit")
                return 0;
            writeAll("got:" + line + "\n");
        }
        return 0;
    }
    if (mode == "fds") {
        // Every open descriptor, and where standard input leads.
        DIR *folder = ::opendir("/proc/self/fd");
        const int own = ::dirfd(folder);
        while (const dirent *entry = ::readdir(folder)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                continue;
            writeAll(std::string("fd ") + entry->d_name + "\n");
        }
        ::closedir(folder);
        char target[256] = {};
        ::readlink("/proc/self/fd/0", target, sizeof target - 1);
        writeAll(std::string("stdin ") + target + "\n");
        return 0;
    }
    if (mode == "family") {
        // Starts a grandchild that keeps the output open; both pids are printed, then both wait.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::sleep(60);
            return 0;
        }
        writeAll("pids " + std::to_string(::getpid()) + " " + std::to_string(grandchild) + "\n");
        ::sleep(60);
        return 0;
    }
    if (mode == "orphan") {
        // Ends at once, leaving a grandchild that holds the output pipe open for a while.
        if (::fork() == 0) {
            ::sleep(std::atoi(argv[2]));
            return 0;
        }
        writeAll("parent done\n");
        return 0;
    }
    if (mode == "stream") {
        // COUNT bytes without a line end, written piece by piece so the helper stays small.
        const std::string piece(64 * 1024, 'x');
        for (long left = std::atol(argv[2]); left > 0; left -= long(piece.size()))
            writeAll(piece.substr(0, size_t(std::min<long>(left, long(piece.size())))));
        return 0;
    }
    if (mode == "until-held") {
        // Writes until the reader has left the output pipe full for a second (or LIMIT bytes are
        // out), then records in FILE how many bytes the reader took in the meantime.
        const long limit = std::atol(argv[3]);
        ::fcntl(1, F_SETFL, ::fcntl(1, F_GETFL) | O_NONBLOCK);
        const std::string piece(4096, 'x');
        long written = 0;
        while (written < limit) {
            const ssize_t n = ::write(1, piece.data(), piece.size());
            if (n > 0) {
                written += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN)
                return 3;
            pollfd room{1, POLLOUT, 0};
            if (::poll(&room, 1, 1000) == 0)
                break;
        }
        std::ofstream(argv[2]) << written << '\n';
        return 0;
    }
    if (mode == "record") {
        // Writes every argument after the file name to the file, one per line.
        std::ofstream out(argv[2]);
        for (int i = 3; i < argc; ++i)
            out << argv[i] << '\n';
        return 0;
    }
    return 2;
}
