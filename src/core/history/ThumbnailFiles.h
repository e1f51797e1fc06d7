#pragma once

#include <QString>

// Video ids reach us from outside (an imported history): only ids made of A-Z, a-z, 0-9, "-" and
// "_" ever name a thumbnail file, so no id can lead out of a thumbnail folder.
bool isThumbnailSafeId(const QString &videoId);

// Folder (ending with "/") + id + ".jpg"; empty when the id may not name a file.
QString thumbnailFile(const QString &folder, const QString &videoId);
