#pragma once

#include "tools/ToolActions.h"
#include "tools/ToolsTexts.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TVistaProBar;

// The tools window: each tool with its version, age, source and state, the buttons that update
// the extractor, revert the selected tool to its previous copy and install a JavaScript runtime
// (offered only when no usable one exists), the running step's progress, and the setting that
// keeps the extractor up to date. It drives the flows through ToolActions and shows what they
// report; it never waits for them.
class TFrmTools : public QDialog {
    Q_OBJECT
public:
    // actions may be null: the buttons then stay disabled.
    TFrmTools(const ToolsTextLookup &text, ToolActions *actions, bool keepExtractorUpdated, QWidget *parent = nullptr);
    ~TFrmTools() override;

    // nullopt while discovery has not reported yet.
    void showReport(const std::optional<ToolsReport> &report);

    // The setting was changed by the user.
    std::function<void(bool keep)> OnKeepUpdatedChanged;
    // An action changed the tools; the owner finds them again and shows the new report here.
    std::function<void()> OnToolsChanged;

    QTreeWidget *LstTools = nullptr;
    QLabel *LblStatus = nullptr;
    TVistaProBar *ProgressBar = nullptr;
    QCheckBox *ChkAutoUpdate = nullptr;
    QPushButton *BtnUpdate = nullptr;
    QPushButton *BtnRevert = nullptr;
    QPushButton *BtnInstallRuntime = nullptr;
    QPushButton *BtnCerrar = nullptr;

private:
    void start(ToolAction action);
    void progressed(const QString &step, qint64 done, qint64 total);
    void finished(const ToolActionOutcome &outcome);
    void updateButtons();
    QString text(const QString &key, const QStringList &arguments = {}) const { return text_(key, arguments); }

    ToolsTextLookup text_;
    ToolActions *actions_;
    std::optional<ToolsReport> report_;
    QString runningStep_;
};
