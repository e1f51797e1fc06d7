#pragma once

#include <QString>

#include <functional>

// Errors that a component reports to the user on its own (for example a child program that
// could not be started). The windows install a presenter that shows a message box; without one
// the error goes to standard error.
void showErrorBox(const QString &caption, const QString &text);
void setErrorBoxPresenter(std::function<void(const QString &caption, const QString &text)> presenter);
