#include "sources/SecondSitePage.h"

#include "http/HTTPGet.h"
#include "platform/AtomicFile.h"
#include "platform/TextLines.h"
#include "settings/IniDocument.h"
#include "sources/WatchPage.h"

#include <QFile>

#include <array>

namespace {

struct EntityStep {
    const char16_t *entity;
    char16_t character;
};

// The order matters where a replacement can form a new entity: "&amp;" comes twice.
constexpr std::array<EntityStep, 72> kEntitySteps{{
    {u"&agrave;", u'\u00E0'}, {u"&egrave;", u'\u00E8'}, {u"&igrave;", u'\u00EC'}, {u"&ograve;", u'\u00F2'},
    {u"&ugrave;", u'\u00F9'}, {u"&Agrave;", u'\u00C0'}, {u"&Egrave;", u'\u00C8'}, {u"&Igrave;", u'\u00CC'},
    {u"&Ograve;", u'\u00D2'}, {u"&Ugrave;", u'\u00D9'}, {u"&aacute;", u'\u00E1'}, {u"&eacute;", u'\u00E9'},
    {u"&iacute;", u'\u00ED'}, {u"&oacute;", u'\u00F3'}, {u"&uacute;", u'\u00FA'}, {u"&yacute;", u'\u00FD'},
    {u"&Aacute;", u'\u00C1'}, {u"&Eacute;", u'\u00C9'}, {u"&Iacute;", u'\u00CD'}, {u"&Oacute;", u'\u00D3'},
    {u"&Uacute;", u'\u00DA'}, {u"&Yacute;", u'\u00DD'}, {u"&acirc;", u'\u00E2'},  {u"&ecirc;", u'\u00EA'},
    {u"&icirc;", u'\u00EE'},  {u"&ocirc;", u'\u00F4'},  {u"&ucirc;", u'\u00FB'},  {u"&Acirc;", u'\u00C2'},
    {u"&Ecirc;", u'\u00CA'},  {u"&Icirc;", u'\u00CE'},  {u"&Ocirc;", u'\u00D4'},  {u"&Ucirc;", u'\u00DB'},
    {u"&atilde;", u'\u00E3'}, {u"&ntilde;", u'\u00F1'}, {u"&otilde;", u'\u00F5'}, {u"&Atilde;", u'\u00C3'},
    {u"&Ntilde;", u'\u00D1'}, {u"&Otilde;", u'\u00D5'}, {u"&auml;", u'\u00E4'},   {u"&euml;", u'\u00EB'},
    {u"&iuml;", u'\u00EF'},   {u"&ouml;", u'\u00F6'},   {u"&uuml;", u'\u00FC'},   {u"&yuml;", u'\u00FF'},
    {u"&Auml;", u'\u00C4'},   {u"&Euml;", u'\u00CB'},   {u"&Iuml;", u'\u00CF'},   {u"&Ouml;", u'\u00D6'},
    {u"&Uuml;", u'\u00DC'},   {u"&Yuml;", u'\u0178'},   {u"&aring;", u'\u00E5'},  {u"&Aring;", u'\u00C5'},
    {u"&#039;", u'\''},       {u"&amp;", u'&'},         {u"&excl;", u'!'},        {u"&quot;", u'"'},
    {u"&num;", u'#'},         {u"&percnt;", u'%'},      {u"&amp;", u'&'},         {u"&lpar;", u'('},
    {u"&rpar;", u')'},        {u"&ast;", u'*'},         {u"&comma;", u','},       {u"&period;", u'.'},
    {u"&sol;", u'/'},         {u"&colon;", u':'},       {u"&semi;", u';'},        {u"&quest;", u'?'},
    {u"&commat;", u'@'},      {u"&lowbar;", u'_'},      {u"&iexcl;", u'\u00A1'},  {u"&iquest;", u'\u00BF'},
}};

// The text between the marker and the next "'" after it; empty when either is missing.
QString quotedAfter(const QString &line, const QString &marker)
{
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = at + marker.size();
    const qsizetype end = line.indexOf(u'\'', start);
    return end < 0 ? QString() : line.mid(start, end - start);
}

} // namespace

QString decodeSecondSiteEntities(QString title)
{
    // QString::replace continues after each inserted text, which is the single pass wanted.
    for (const EntityStep &step : kEntitySteps)
        title.replace(QString::fromUtf16(step.entity), QString(QChar(step.character)));
    return title;
}

QStringList secondSitePageLines(const QByteArray &page)
{
    return splitLines(IniDocument::decode(page));
}

QString secondSiteTitle(const QStringList &lines)
{
    const QString marker = QStringLiteral("html5player.setVideoTitle('");
    for (const QString &line : lines) {
        const QString title = trimControlAndBlank(decodeSecondSiteEntities(quotedAfter(line, marker)));
        if (!title.isEmpty())
            return title;
    }
    return {};
}

QString secondSiteMediaUrl(const QStringList &lines)
{
    const QString marker = QStringLiteral("html5player.setVideoUrlHigh('");
    for (const QString &line : lines) {
        const QString url = trimControlAndBlank(quotedAfter(line, marker));
        if (!url.isEmpty())
            return url;
    }
    return {};
}

SecondSitePageRead::SecondSitePageRead(const AppFolders &folders, const SiteAddresses &sites, QObject *parent)
    : QObject(parent), folders_(folders), sites_(sites)
{
}

SecondSitePageRead::~SecondSitePageRead()
{
    // An abandoned request may still write its copy after this; the cache folder is emptied
    // when the application ends.
    getter_.reset();
    if (!copyPath_.isEmpty())
        QFile::remove(copyPath_);
}

bool SecondSitePageRead::IsBusy() const
{
    return getter_ != nullptr;
}

void SecondSitePageRead::Start(const QString &pageId, Value value)
{
    if (getter_)
        return;
    value_ = value;
    if (!ensurePrivateFolder(folders_.cacheFolder)) {
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
        return;
    }
    // Each read gets a copy of its own, never the name of another read's copy or of this
    // object's previous one.
    do
        copyPath_ = folders_.cacheFolder + temporaryPageName();
    while (QFile::exists(copyPath_) || copyPath_ == previousCopyPath_);
    previousCopyPath_ = copyPath_;
    getter_ = std::make_unique<THTTPGet>();
    getter_->UseCache = false;
    getter_->FileName = copyPath_;
    getter_->MaxSize = kSecondSitePageSizeLimit;
    getter_->URL = secondSitePageUrl(sites_, pageId);
    // The outcome does not matter: whatever the copy holds is searched.
    getter_->OnDoneFile = [this](THTTPGet *, const QString &, qint64) { finish(); };
    getter_->OnError = [this](THTTPGet *) { finish(); };
    getter_->GetFile();
}

void SecondSitePageRead::finish()
{
    QString value;
    if (!copyPath_.isEmpty()) {
        QByteArray page;
        if (readWholeFile(copyPath_, page)) {
            const QStringList lines = secondSitePageLines(page);
            value = value_ == Value::Title ? secondSiteTitle(lines) : secondSiteMediaUrl(lines);
        }
        QFile::remove(copyPath_);
        copyPath_.clear();
    }
    // The getter is inside its own end report here; it goes once that has returned.
    if (getter_)
        getter_.release()->deleteLater();
    if (OnRead)
        OnRead(value);
}
