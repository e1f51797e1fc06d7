/*
 * Fills a menu with a folder item followed by one checkable item per language file in the
 * languages folder, and reports a click on a language item through OnChosen. rebuild recreates all
 * items and their exclusive group from a fresh listing. markChosen then checks the item whose name
 * matches. setMoreLanguagesCaption relabels the folder item, and rebuild keeps that label.
 */
#include "settings/LanguageMenu.h"

#include "platform/Shell.h"
#include "settings/LanguageFiles.h"

#include <QActionGroup>
#include <QMenu>

namespace {

// Only language items carry this property, so markChosen and itemClicked skip the folder item and
// the placeholder.
const char kLanguageNameProperty[] = "languageName";

// A language's name is shown as it is: "&" marks no mnemonic there.
QString escapeMnemonic(QString text)
{
    // For example, "A&B" becomes "A&&B", which the menu shows as "A&B".
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

LanguageMenu::LanguageMenu(QMenu *menu, QString languagesFolder, QObject *parent)
    : QObject(parent), menu_(menu), languagesFolder_(std::move(languagesFolder))
{
    connect(menu_, &QMenu::triggered, this, &LanguageMenu::itemClicked);
}

void LanguageMenu::rebuild()
{
    // Before the first rebuild, the object name stands in as the caption.
    const QString moreCaption = moreLanguages_ ? moreLanguages_->text() : QStringLiteral("MnuTraducirAMasIdiomas");
    menu_->clear();
    moreLanguages_ = nullptr;
    delete group_;
    group_ = new QActionGroup(this);
    group_->setExclusive(true);
    int added = 0;
    const QList<LanguageFileInfo> files = listLanguageFiles(languagesFolder_);
    if (!files.isEmpty()) {
        moreLanguages_ = menu_->addAction(moreCaption);
        moreLanguages_->setObjectName(QStringLiteral("MnuTraducirAMasIdiomas"));
        moreLanguages_->setData(1);
        menu_->addSeparator();
        for (const LanguageFileInfo &file : files) {
            if (file.displayName.isEmpty())
                continue;
            QAction *item = menu_->addAction(escapeMnemonic(file.displayName));
            item->setCheckable(true);
            item->setData(0);
            item->setProperty(kLanguageNameProperty, file.displayName);
            group_->addAction(item);
            ++added;
        }
    }
    // If files exist but every name is empty, the folder item and separator added above are
    // removed too, leaving only the placeholder.
    if (added == 0) {
        menu_->clear();
        moreLanguages_ = nullptr;
        QAction *none = menu_->addAction(QStringLiteral("(No Languages Available)"));
        none->setEnabled(false);
    }
}

void LanguageMenu::markChosen(const QString &displayName)
{
    for (QAction *item : menu_->actions()) {
        const QString name = item->property(kLanguageNameProperty).toString();
        // Because the group is exclusive, checking a match unchecks the previous item. With no
        // match, the old check stays.
        if (!name.isEmpty() && name.compare(displayName, Qt::CaseInsensitive) == 0)
            item->setChecked(true);
    }
}

void LanguageMenu::setMoreLanguagesCaption(const QString &caption)
{
    if (moreLanguages_)
        moreLanguages_->setText(caption);
}

void LanguageMenu::itemClicked(QAction *item)
{
    // When moreLanguages_ is null no item equals it, so clicks fall through to the name check.
    if (item == moreLanguages_) {
        openLocalPath(languagesFolder_);
        return;
    }
    const QString name = item->property(kLanguageNameProperty).toString();
    if (!name.isEmpty() && OnChosen)
        OnChosen(name);
}
