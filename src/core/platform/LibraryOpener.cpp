#include "platform/LibraryOpener.h"

#include <dlfcn.h>

LibraryOpener::LibraryOpener(const char *soname) : soname_(soname)
{
    // The handle is never closed: the functions looked up stay in use for the whole run.
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        failure_ = QString::fromLocal8Bit(::dlerror());
}

void *LibraryOpener::symbol(const char *name)
{
    void *found = handle_ ? ::dlsym(handle_, name) : nullptr;
    if (!found && failure_.isEmpty())
        failure_ = QStringLiteral("%1 has no %2").arg(QLatin1String(soname_), QLatin1String(name));
    return found;
}
