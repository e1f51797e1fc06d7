#pragma once

#include <QString>
#include <QStringList>

// Fills a language text: "%s" takes the next argument, "%N:s" the argument with index N (any
// number of times; the next "%s" then takes N + 1), "%%" stands for "%". A placeholder without
// its argument becomes empty text; any other "%" is copied as it stands.
QString formatTemplate(const QString &text, const QStringList &arguments);

// The number of arguments a text asks for: one more than the highest index it uses.
int templateArgumentCount(const QString &text);
