#pragma once

#include <QString>

class QLabel;

// Text from outside (titles, file names, what a tool or a server said) is shown as it is written:
// a tag in it is never rendered, so it can neither change the look nor load a local picture.

// Makes the label show its text as plain text.
void showAsPlainText(QLabel *label);

// A tooltip that shows the text as written: escaped, with its line breaks and blanks kept.
QString plainToolTip(const QString &text);
