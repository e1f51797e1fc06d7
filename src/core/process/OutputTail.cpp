/*
 * Keeps only the newest limit_ bytes; a piece at least that long replaces everything with its own
 * tail.
 */
#include "process/OutputTail.h"

void OutputTail::append(const QByteArray &bytes)
{
    if (bytes.size() >= limit_) {
        bytes_ = bytes.right(limit_);
        return;
    }
    const qsizetype overflow = bytes_.size() + bytes.size() - limit_;
    if (overflow > 0)
        bytes_.remove(0, overflow);
    bytes_.append(bytes);
}
