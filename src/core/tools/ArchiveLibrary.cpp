/*
 * Loads libarchive by its soname through a LoadedOnce holder and resolves the thirteen functions
 * the ArchiveLibrary table needs. get() returns the table from the holder, and loadError() returns
 * the holder's failure text.
 */
#include "tools/ArchiveLibrary.h"

#include "platform/LibraryOpener.h"

namespace {

// The soname of the distribution's libarchive13 package; the build compiles against its header.
constexpr const char *kArchiveLibraryName = "libarchive.so.13";

bool load(ArchiveLibrary &library, QString &failure)
{
    LibraryOpener opener(kArchiveLibraryName);
    // The && chain stops at the first symbol that does not resolve and leaves the later pointers
    // unset. The load counts as complete only when all thirteen resolve.
    const bool complete = opener.resolve("archive_read_new", library.read_new)
        && opener.resolve("archive_read_support_format_zip", library.read_support_format_zip)
        && opener.resolve("archive_read_open_fd", library.read_open_fd)
        && opener.resolve("archive_read_next_header", library.read_next_header)
        && opener.resolve("archive_read_data", library.read_data)
        && opener.resolve("archive_read_free", library.read_free)
        && opener.resolve("archive_error_string", library.error_string)
        && opener.resolve("archive_entry_pathname", library.entry_pathname)
        && opener.resolve("archive_entry_filetype", library.entry_filetype)
        && opener.resolve("archive_entry_symlink", library.entry_symlink)
        && opener.resolve("archive_entry_hardlink", library.entry_hardlink)
        && opener.resolve("archive_entry_size_is_set", library.entry_size_is_set)
        && opener.resolve("archive_entry_size", library.entry_size);
    // The opener's failure text is copied whether or not resolution succeeded.
    failure = opener.failure();
    return complete;
}

// load is passed to the holder, not called here. get() and loadError() both consult this one
// namespace-scope holder.
LoadedOnce<ArchiveLibrary> library(load);

} // namespace

const ArchiveLibrary *ArchiveLibrary::get()
{
    return library.get();
}

QString ArchiveLibrary::loadError()
{
    return library.failure();
}
