/*
 * Checks the conversion of pipe-separated filters, which alternate a description and its patterns,
 * into Qt dialog filters. Pairs are joined with ";;", and ";" between patterns becomes a space
 * inside brackets. A description that already ends with its patterns is not given them twice.
 */
#include "platform/DialogFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogFilter, PipeFiltersBecomeDialogFilters)
{
    const struct {
        const char *pipe;
        const char *dialog;
    } cases[] = {
        {"Vellora History Backup (*.vlhist)|*.vlhist", "Vellora History Backup (*.vlhist)"},
        {"Backups|*.vlhist", "Backups (*.vlhist)"},
        {"Backups|*.vlhist|All files|*.*", "Backups (*.vlhist);;All files (*.*)"},
        {"Texts|*.txt;*.log", "Texts (*.txt *.log)"},
        {"No patterns", ""},
        {"", ""},
    };
    // A description without patterns and an empty string both yield an empty filter.
    for (const auto &c : cases)
        EXPECT_EQ(dialogFilter(QString::fromUtf8(c.pipe)), QString::fromUtf8(c.dialog)) << c.pipe;
}

} // namespace
