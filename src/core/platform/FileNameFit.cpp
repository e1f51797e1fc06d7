#include "platform/FileNameFit.h"

QString fitFileName(const QString &base, const QString &tail)
{
    const qsizetype budget = kMaxFileNameBytes - tail.toUtf8().size();
    // One pass, adding up each character's encoded length, so long names cost linear time.
    qsizetype bytes = 0;
    qsizetype kept = 0;
    while (kept < base.size()) {
        const bool pair = kept + 1 < base.size() && base.at(kept).isHighSurrogate() && base.at(kept + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype length = QStringView(base).mid(kept, units).toUtf8().size();
        if (bytes + length > budget)
            break;
        bytes += length;
        kept += units;
    }
    return base.left(kept) + tail;
}
