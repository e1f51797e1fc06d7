#include "http/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The soname the distribution's libcurl4 package installs; the build compiles against its
// header, so the interface matches.
constexpr const char *kCurlLibraryName = "libcurl.so.4";

std::once_flag loadOnce;
const CurlLibrary *loaded = nullptr;
QString failure;

template <typename Function>
bool resolve(void *handle, const char *name, Function &target)
{
    target = reinterpret_cast<Function>(dlsym(handle, name));
    if (!target)
        failure = QStringLiteral("%1 has no %2").arg(QLatin1String(kCurlLibraryName), QLatin1String(name));
    return target != nullptr;
}

void load()
{
    void *handle = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        failure = QString::fromLocal8Bit(dlerror());
        return;
    }
    static CurlLibrary library;
    const bool complete = resolve(handle, "curl_global_init", library.global_init)
        && resolve(handle, "curl_easy_init", library.easy_init)
        && resolve(handle, "curl_easy_setopt", library.easy_setopt)
        && resolve(handle, "curl_easy_perform", library.easy_perform)
        && resolve(handle, "curl_easy_getinfo", library.easy_getinfo)
        && resolve(handle, "curl_easy_cleanup", library.easy_cleanup)
        && resolve(handle, "curl_easy_strerror", library.easy_strerror)
        && resolve(handle, "curl_slist_append", library.slist_append)
        && resolve(handle, "curl_slist_free_all", library.slist_free_all);
    if (!complete)
        return; // the handle stays open: closing a half-used library gains nothing
    if (const CURLcode code = library.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        failure = QString::fromUtf8(library.easy_strerror(code));
        return;
    }
    loaded = &library;
}

} // namespace

const CurlLibrary *CurlLibrary::get()
{
    std::call_once(loadOnce, load);
    return loaded;
}

QString CurlLibrary::loadError()
{
    get();
    return failure;
}
