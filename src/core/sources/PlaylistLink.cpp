#include "sources/PlaylistLink.h"

#include "platform/TextLines.h"

#include <QRegularExpression>

std::optional<QString> recognizePlaylistLink(const QString &text)
{
    // The whole query is read as one piece so that "list=" must be the first key and the id ends
    // at the next "&" or "#"; anything after that (a share tag, an index) is ignored.
    static const QRegularExpression form(
        QStringLiteral("^(?:https?://)?(?:www\\.|m\\.)?youtube\\.com/playlist\\?list=([A-Za-z0-9_-]+)(?:[&#].*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(trimControlAndBlank(text));
    if (!match.hasMatch())
        return std::nullopt;
    // The host and the path are matched without regard to case; the id keeps its case.
    const QString id = match.captured(1);
    if (!isPlaylistId(id))
        return std::nullopt;
    return id;
}

bool isPlaylistId(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{2,64}$"));
    return form.match(id).hasMatch();
}

QString playlistLink(const SiteAddresses &sites, const QString &playlistId)
{
    return sites.watchBase + QStringLiteral("/playlist?list=") + playlistId;
}
