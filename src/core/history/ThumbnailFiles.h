#pragma once

#include <QString>

// A video id names a thumbnail file only when it is made of A-Z, a-z, 0-9, "-" and "_": the
// link rules let through ids such as "../../abc", which must never reach outside the folder.
bool isFileSafeId(const QString &videoId);

// folder + id + ".jpg", or empty text for an id that may not name a file: such a video has no
// thumbnail to cache, read or delete.
QString thumbnailPathIn(const QString &folder, const QString &videoId);
