// Stands in for the media extractor in tests. It takes the extractor's command lines:
//   --list-formats URL ...     prints the listing kept for the URL's video id
//   -f SELECTION -o TEMPLATE URL   writes one piece per requested stream, with progress lines
// Listings come from the folder in FAKE_EXTRACTOR_LISTINGS (default: the test fixtures) as
// <id>.txt, or from the real samples for the ids corpus-NN. The id "emptyoutput" prints nothing
// and "failing" fails as the extractor does for a video that does not exist.
// A download copies real media pieces from FAKE_EXTRACTOR_MEDIA (<format id>.<ext>) when set,
// in FAKE_EXTRACTOR_STEPS progress lines (default 4) FAKE_EXTRACTOR_DELAY_MS apart (default 5);
// FAKE_EXTRACTOR_END=error ends with an error line on standard error, =nofile writes no piece,
// =kill ends the extractor with SIGKILL halfway through its first piece (as the out-of-memory
// killer would), =fixup ends with a fix-up line that names the last piece's path, =status ends
// with exit code 1 and no error line.
// FAKE_EXTRACTOR_SPLIT_MS writes each piece's final "100%" line in two parts that many
// milliseconds apart, as a pipe may deliver it. A piece that exists already is reported as
// downloaded and kept. FAKE_EXTRACTOR_PIDFILE receives the process id.
//   --flat-playlist -J URL     prints the flat listing kept for the URL's list id as <id>.json
// from the folder in FAKE_EXTRACTOR_PLAYLISTS (default: the test fixtures); an unknown list fails
// as the extractor does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string videoIdOf(const std::string &url)
{
    const size_t at = url.find("v=");
    if (at == std::string::npos)
        return {};
    const size_t end = url.find('&', at + 2);
    return url.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
}

std::string extensionOf(const std::string &formatId)
{
    const int number = std::atoi(formatId.c_str());
    if (number == 17)
        return "3gp";
    if (number == 140 || number == 139)
        return "m4a";
    if ((number >= 242 && number <= 251) || (number >= 271 && number <= 278) || number >= 302)
        return "webm";
    return "mp4";
}

void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

int listFormats(const std::string &url)
{
    const std::string id = videoIdOf(url);
    if (id == "emptyoutput")
        return 0;
    const char *folder = std::getenv("FAKE_EXTRACTOR_LISTINGS");
    std::string path = std::string(folder ? folder : FAKE_LISTINGS_DIR) + "/" + id + ".txt";
    if (id.rfind("corpus-", 0) == 0)
        path = std::string(CORPUS_DIR) + "/listing-" + id.substr(7) + ".txt";
    std::ifstream listing(path);
    if (id == "failing" || !listing) {
        std::cerr << "ERROR: [youtube] " << id << ": Video unavailable. This video does not exist\n";
        return 1;
    }
    std::cout << listing.rdbuf();
    return 0;
}

std::string environment(const char *name, const std::string &fallback = {})
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : fallback;
}

int listPlaylist(const std::string &url)
{
    const size_t at = url.find("list=");
    const std::string id = at == std::string::npos ? std::string() : url.substr(at + 5, url.find('&', at) - at - 5);
    std::ifstream listing(environment("FAKE_EXTRACTOR_PLAYLISTS", FAKE_PLAYLISTS_DIR) + "/" + id + ".json");
    if (id.empty() || id.find('/') != std::string::npos || !listing) {
        std::cerr << "ERROR: [youtube:tab] " << id << ": The playlist does not exist.\n";
        return 1;
    }
    std::cout << listing.rdbuf() << "\n";
    return 0;
}

std::string pieceContent(const std::string &formatId, const std::string &extension)
{
    const std::string media = environment("FAKE_EXTRACTOR_MEDIA");
    if (media.empty())
        return std::string(4096, 'a');
    std::ifstream source(media + "/" + formatId + "." + extension, std::ios::binary);
    std::stringstream content;
    content << source.rdbuf();
    return content.str();
}

int download(const std::string &selection, const std::string &outputTemplate)
{
    const std::string end = environment("FAKE_EXTRACTOR_END");
    const int steps = std::max(1, std::atoi(environment("FAKE_EXTRACTOR_STEPS", "4").c_str()));
    const int delayMs = std::atoi(environment("FAKE_EXTRACTOR_DELAY_MS", "5").c_str());
    const int splitMs = std::atoi(environment("FAKE_EXTRACTOR_SPLIT_MS", "0").c_str());
    std::string lastPath;
    if (const std::string pidFile = environment("FAKE_EXTRACTOR_PIDFILE"); !pidFile.empty())
        std::ofstream(pidFile) << getpid() << "\n";
    std::stringstream streams(selection);
    std::string stream;
    while (std::getline(streams, stream, ',')) {
        const std::string formatId = stream.substr(0, stream.find('/'));
        std::string path = outputTemplate;
        replaceAll(path, "%(format_id)s", formatId);
        replaceAll(path, "%(ext)s", extensionOf(formatId));
        const std::string content = pieceContent(formatId, extensionOf(formatId));
        const double mebibytes = double(content.size()) / 1048576.0;
        lastPath = path;
        struct stat existing {};
        if (::stat(path.c_str(), &existing) == 0) {
            std::cout << "[download] " << path << " has already been downloaded" << std::endl;
            continue;
        }
        std::cout << "[download] Destination: " << path << std::endl;
        std::ofstream piece;
        if (end != "nofile")
            piece.open(path, std::ios::binary);
        for (int step = 0; step < steps; ++step) {
            const size_t from = content.size() * size_t(step) / size_t(steps);
            const size_t to = content.size() * size_t(step + 1) / size_t(steps);
            if (piece.is_open())
                piece.write(content.data() + from, std::streamsize(to - from)).flush();
            std::printf("[download] %5.1f%% of   %.2fMiB at    1.00MiB/s ETA 00:%02d\n", 100.0 * double(step) / steps,
                        mebibytes, steps - step);
            std::fflush(stdout);
            if (end == "kill" && step == steps / 2)
                std::raise(SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
        piece.close();
        std::printf("[download] 100%% of");
        if (splitMs > 0) {
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(splitMs));
        }
        std::printf("   %.2fMiB in 00:00:01 at %.2fMiB/s\n", mebibytes, mebibytes);
        std::fflush(stdout);
    }
    if (end == "fixup")
        std::cout << "[FixupM4a] Correcting container of \"" << lastPath << "\"" << std::endl;
    if (end == "status")
        return 1;
    if (end == "error") {
        std::cerr << "ERROR: unable to download video data: HTTP Error 403: Forbidden" << std::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string selection, outputTemplate, url;
    bool listing = false;
    bool flatPlaylist = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--list-formats" && i + 1 < args.size()) {
            listing = true;
            url = args[++i];
        } else if (args[i] == "--flat-playlist") {
            flatPlaylist = true;
        } else if (args[i] == "-f" && i + 1 < args.size()) {
            selection = args[++i];
        } else if (args[i] == "-o" && i + 1 < args.size()) {
            outputTemplate = args[++i];
        } else if (args[i].rfind("https://", 0) == 0 || args[i].rfind("http://", 0) == 0) {
            url = args[i];
        }
    }
    if (listing)
        return listFormats(url);
    if (flatPlaylist)
        return listPlaylist(url);
    if (!selection.empty() && !outputTemplate.empty())
        return download(selection, outputTemplate);
    std::cerr << "Usage: veraved.e32 [OPTIONS] URL [URL...]\n";
    return 2;
}
