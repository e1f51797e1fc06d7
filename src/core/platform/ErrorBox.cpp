/*
 * Sends user-facing errors to one replaceable presenter, or to standard error when none is
 * installed.
 */
#include "platform/ErrorBox.h"

#include <cstdio>

namespace {

std::function<void(const QString &, const QString &)> &presenter()
{
    // A function-local static is built on first use, so installing a presenter needs no start-up
    // order.
    static std::function<void(const QString &, const QString &)> installed;
    return installed;
}

} // namespace

void showErrorBox(const QString &caption, const QString &text)
{
    if (presenter()) {
        presenter()(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
}

void setErrorBoxPresenter(std::function<void(const QString &, const QString &)> installed)
{
    presenter() = std::move(installed);
}
