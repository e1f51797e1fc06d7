// Turning a listing into its variant rows when the title is very long (a page whose title
// line lacked its terminator): every row's file name is cut to 255 bytes. Measured against a
// reference that only encodes the title to UTF-8 once per row, the least any cut must do.
#include "SecondsFor.h"

#include "formats/FormatCatalogue.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList listing = {QStringLiteral("140 m4a audio only")};
    const QStringList titles = {QString(40000, QChar(0x00E9)), QString::fromUtf8(QByteArray(45000, '\xFF'))};
    constexpr int kRounds = 5;
    double ours = 0, reference = 0;
    qsizetype rows = 0;
    for (int round = 0; round < 3; ++round) {
        double oursRound = 0, referenceRound = 0;
        for (const QString &title : titles) {
            oursRound += secondsFor(kRounds, [&] {
                rows = buildVariantRows(listing, QStringLiteral("vid"), title, false, QString()).size();
            });
            referenceRound += secondsFor(kRounds, [&] {
                for (qsizetype row = 0; row < rows; ++row)
                    Q_UNUSED(sanitizeFileName(title).toUtf8());
            });
        }
        ours = round == 0 ? oursRound : std::min(ours, oursRound);
        reference = round == 0 ? referenceRound : std::min(reference, referenceRound);
    }
    const int lists = 2 * kRounds;
    std::printf("variant rows for a 40000-character title: %.2f ms per listing (%lld rows)\n", ours * 1000 / lists,
                static_cast<long long>(rows));
    std::printf("one UTF-8 encoding per row: %.2f ms per listing\n", reference * 1000 / lists);
    std::printf("RESULT variant_file_names ratio=%.2f goal<=3.0\n", ours / reference);
    return 0;
}
