#include "playlist/PlaylistFolder.h"

#include "formats/FormatCatalogue.h"
#include "platform/TextLines.h"

QString playlistFolderName(const QString &title, const QString &playlistId)
{
    // Control characters would make a name no file manager shows sensibly; they become blanks.
    QString cleaned = title;
    for (QChar &c : cleaned) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    const QString name = trimControlAndBlank(variantFileName(trimControlAndBlank(cleaned), QString()));
    return name.isEmpty() ? playlistId : name;
}
