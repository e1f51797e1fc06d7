/*
 * Opens libcurl at run time, resolves each entry point into a CurlLibrary table and runs its
 * global initialisation. A LoadedOnce built from load holds the table and the failure text, which
 * get() and loadError() return.
 */
#include "http/CurlLibrary.h"

#include "platform/LibraryOpener.h"

namespace {

// The soname the distribution's libcurl4 package installs; the build compiles against its
// header, so the interface matches.
constexpr const char *kCurlLibraryName = "libcurl.so.4";

bool load(CurlLibrary &library, QString &failure)
{
    LibraryOpener opener(kCurlLibraryName);
    // The && chain stops at the first symbol that does not resolve, leaving the later pointers
    // unset; the opener's failure text is taken either way.
    const bool complete = opener.resolve("curl_global_init", library.global_init)
        && opener.resolve("curl_easy_init", library.easy_init)
        && opener.resolve("curl_easy_setopt", library.easy_setopt)
        && opener.resolve("curl_easy_perform", library.easy_perform)
        && opener.resolve("curl_easy_getinfo", library.easy_getinfo)
        && opener.resolve("curl_easy_cleanup", library.easy_cleanup)
        && opener.resolve("curl_easy_strerror", library.easy_strerror)
        && opener.resolve("curl_slist_append", library.slist_append)
        && opener.resolve("curl_slist_free_all", library.slist_free_all);
    failure = opener.failure();
    if (!complete)
        return false;
    // global_init runs only after every pointer resolved, so its error code can be turned into
    // text with the easy_strerror just resolved.
    if (const CURLcode code = library.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        failure = QString::fromUtf8(library.easy_strerror(code));
        return false;
    }
    return true;
}

LoadedOnce<CurlLibrary> library(load);

} // namespace

const CurlLibrary *CurlLibrary::get()
{
    return library.get();
}

QString CurlLibrary::loadError()
{
    return library.failure();
}
