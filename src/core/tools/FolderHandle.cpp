/*
 * Closes the held descriptor, if any, before taking the new one.
 */
#include "tools/FolderHandle.h"

#include <unistd.h>

void FolderHandle::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}
