#include "app/OutsideLinks.h"

#include "app/FrmVellora.h"
#include "platform/SingleInstance.h"

#include <QMetaObject>

namespace {

// Queued, so the analysis never starts inside the socket's reading or before the window shows.
void analyseLater(TFrmVellora &window, const QString &link)
{
    QMetaObject::invokeMethod(
        &window, [&window, link] { window.analyseLinkFromOutside(link); }, Qt::QueuedConnection);
}

} // namespace

void takeOutsideLinks(SingleInstance &instance, TFrmVellora &window, const QString &startLink)
{
    instance.OnLink = [&window](const QString &link) { analyseLater(window, link); };
    if (!startLink.isEmpty())
        analyseLater(window, startLink);
}
