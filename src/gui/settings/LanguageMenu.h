#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;

// The language menu: "more languages" (opens the languages folder), then one check item per
// language file, or a disabled "(No Languages Available)" when there is none.
class LanguageMenu : public QObject {
    Q_OBJECT
public:
    LanguageMenu(QMenu *menu, QString languagesFolder, QObject *parent = nullptr);

    std::function<void(const QString &displayName)> OnChosen;

    void rebuild();
    void markChosen(const QString &displayName);
    void setMoreLanguagesCaption(const QString &caption);

private:
    void itemClicked(QAction *item);

    QMenu *menu_;
    QString languagesFolder_;
    QActionGroup *group_ = nullptr;
    QAction *moreLanguages_ = nullptr;
};
