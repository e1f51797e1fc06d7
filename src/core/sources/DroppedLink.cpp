#include "sources/DroppedLink.h"

#include "sources/LinkRecognition.h"

#include <QMimeData>
#include <QUrl>

std::optional<QString> droppedLink(const QMimeData &dragged)
{
    QString link;
    if (dragged.hasUrls() && !dragged.urls().isEmpty())
        link = dragged.urls().first().toString();
    else if (dragged.hasText())
        link = dragged.text();
    if (link.isEmpty() || (!IsMainServiceLink(link) && !IsSecondSiteLink(link)))
        return std::nullopt;
    return link;
}
