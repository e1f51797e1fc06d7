#pragma once

#include <QString>

#include <archive.h>
#include <archive_entry.h>

// libarchive, opened on the first unpacking instead of at program start: it and what it needs
// (libxml2, nettle, bzip2, acl) would otherwise be mapped and relocated before the main window
// appears, for an unpacking that happens once, when a JavaScript runtime is installed.
struct ArchiveLibrary {
    archive *(*read_new)();
    int (*read_support_format_zip)(archive *reader);
    int (*read_open_fd)(archive *reader, int fd, size_t blockSize);
    int (*read_next_header)(archive *reader, archive_entry **entry);
    la_ssize_t (*read_data)(archive *reader, void *buffer, size_t size);
    int (*read_free)(archive *reader);
    const char *(*error_string)(archive *reader);
    const char *(*entry_pathname)(archive_entry *entry);
    mode_t (*entry_filetype)(archive_entry *entry);
    const char *(*entry_symlink)(archive_entry *entry);
    const char *(*entry_hardlink)(archive_entry *entry);
    int (*entry_size_is_set)(archive_entry *entry);
    la_int64_t (*entry_size)(archive_entry *entry);

    // The library, opened once per process; null when it cannot be loaded, with the reason in
    // loadError(). Safe to call from any thread.
    static const ArchiveLibrary *get();
    static QString loadError();
};
