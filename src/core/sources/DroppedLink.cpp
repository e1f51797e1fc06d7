/*
 * Takes the link from a drag's first URL, or else its text, and keeps it only when a site or
 * playlist recogniser accepts it.
 */
#include "sources/DroppedLink.h"

#include "sources/LinkRecognition.h"
#include "sources/PlaylistLink.h"

#include <QMimeData>
#include <QUrl>

std::optional<QString> droppedLink(const QMimeData &dragged)
{
    QString link;
    if (dragged.hasUrls() && !dragged.urls().isEmpty())
        link = dragged.urls().first().toString();
    else if (dragged.hasText())
        link = dragged.text();
    if (link.isEmpty() || (!IsMainServiceLink(link) && !IsSecondSiteLink(link) && !recognizePlaylistLink(link)))
        return std::nullopt;
    return link;
}
