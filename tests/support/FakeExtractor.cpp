// Stands in for the media extractor in tests. It takes the extractor's command lines:
//   --list-formats URL ...     prints the listing kept for the URL's video id
//   -f SELECTION -o TEMPLATE URL   writes one piece per requested stream, with progress lines
// Listings come from the folder in FAKE_EXTRACTOR_LISTINGS (default: the test fixtures) as
// <id>.txt, or from the real samples for the ids corpus-NN. The id "emptyoutput" prints nothing
// and "failing" fails as the extractor does for a video that does not exist.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

int download(const std::string &selection, const std::string &outputTemplate)
{
    std::stringstream streams(selection);
    std::string stream;
    while (std::getline(streams, stream, ',')) {
        const std::string formatId = stream.substr(0, stream.find('/'));
        std::string path = outputTemplate;
        replaceAll(path, "%(format_id)s", formatId);
        replaceAll(path, "%(ext)s", extensionOf(formatId));
        std::cout << "[download] Destination: " << path << std::endl;
        std::ofstream piece(path, std::ios::binary);
        for (int percent = 0; percent <= 100; percent += 25) {
            piece << std::string(1024, char('a' + percent % 26));
            std::printf("[download] %5.1f%% of 4.00KiB at 1.00MiB/s ETA 00:00\n", double(percent));
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::cout << "[download] 100% of 4.00KiB in 00:00:01 at 4.00KiB/s" << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string selection, outputTemplate, url;
    bool listing = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--list-formats" && i + 1 < args.size()) {
            listing = true;
            url = args[++i];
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
    if (!selection.empty() && !outputTemplate.empty())
        return download(selection, outputTemplate);
    std::cerr << "Usage: veraved.e32 [OPTIONS] URL [URL...]\n";
    return 2;
}
