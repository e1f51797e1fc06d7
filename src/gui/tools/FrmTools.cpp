/*
 * Builds the tools dialog and drives ToolActions from its buttons. The constructor takes over the
 * actions' OnProgress and OnFinished callbacks, and the destructor clears them. progressed and
 * finished turn those reports into the status line and progress bar. showReport rebuilds the rows
 * while keeping the selected row. updateButtons enables an action only while a report is known and
 * nothing runs, and start runs one action at a time with the version now in use.
 */
#include "tools/FrmTools.h"

#include "settings/LanguageKeys.h"
#include "widgets/VistaProBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Returns the control it was given, so creating and naming fit in one expression.
template <typename T> T *named(T *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

// Row positions as the dialog reads them: row 1 makes Revert act on the runtime, and row 2
// disables Revert.
enum Row { ExtractorRow, RuntimeRow, ConverterRow };

} // namespace

TFrmTools::TFrmTools(const ToolsTextLookup &text, ToolActions *actions, bool keepExtractorUpdated, QWidget *parent)
    : QDialog(parent), text_(text), actions_(actions)
{
    setObjectName(QStringLiteral("FrmTools"));
    setWindowTitle(this->text(Key::FrmTools_Caption));

    LstTools = named(new QTreeWidget(this), "LstTools");
    LstTools->setRootIsDecorated(false);
    LstTools->setAllColumnsShowFocus(true);
    LstTools->setHeaderLabels({this->text(Key::FrmTools_ColTool), this->text(Key::FrmTools_ColVersion),
                               this->text(Key::FrmTools_ColAge), this->text(Key::FrmTools_ColSource),
                               this->text(Key::FrmTools_ColState)});
    LstTools->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    LstTools->setMinimumSize(620, 96);

    LblStatus = named(new QLabel(this), "LblStatus");
    LblStatus->setWordWrap(true);
    ProgressBar = named(new TVistaProBar(this), "ProgressBar");
    ProgressBar->setMarqueeSize(40);
    ProgressBar->setMarqueeFade(30);
    ProgressBar->setFixedHeight(17);
    ProgressBar->hide();

    ChkAutoUpdate = named(new QCheckBox(this->text(Key::FrmTools_ChkAutoUpdate_Caption), this), "ChkAutoUpdate");
    ChkAutoUpdate->setChecked(keepExtractorUpdated);
    BtnUpdate = named(new QPushButton(this->text(Key::FrmTools_BtnUpdate_Caption), this), "BtnUpdate");
    BtnRevert = named(new QPushButton(this->text(Key::FrmTools_BtnRevert_Caption), this), "BtnRevert");
    BtnInstallRuntime =
        named(new QPushButton(this->text(Key::FrmTools_BtnInstallRuntime_Caption), this), "BtnInstallRuntime");
    BtnCerrar = named(new QPushButton(this->text(Key::BtnCerrar_Caption), this), "BtnCerrar");
    // With auto-default off, Enter does not press whichever button has focus.
    for (QPushButton *button : {BtnUpdate, BtnRevert, BtnInstallRuntime, BtnCerrar})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnUpdate);
    buttons->addWidget(BtnRevert);
    buttons->addWidget(BtnInstallRuntime);
    buttons->addStretch();
    buttons->addWidget(BtnCerrar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LstTools);
    layout->addWidget(LblStatus);
    layout->addWidget(ProgressBar);
    layout->addWidget(ChkAutoUpdate);
    layout->addLayout(buttons);
    setTabOrder(LstTools, BtnUpdate);
    setTabOrder(BtnUpdate, BtnRevert);
    setTabOrder(BtnRevert, BtnInstallRuntime);
    setTabOrder(BtnInstallRuntime, ChkAutoUpdate);
    setTabOrder(ChkAutoUpdate, BtnCerrar);

    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnUpdate, &QPushButton::clicked, this, [this] { start(ToolAction::UpdateExtractor); });
    connect(BtnInstallRuntime, &QPushButton::clicked, this, [this] { start(ToolAction::InstallRuntime); });
    connect(BtnRevert, &QPushButton::clicked, this, [this] {
        // Any other row, including no selection (-1), reverts the extractor.
        start(LstTools->currentIndex().row() == RuntimeRow ? ToolAction::RevertRuntime : ToolAction::RevertExtractor);
    });
    connect(ChkAutoUpdate, &QCheckBox::toggled, this, [this](bool keep) {
        if (OnKeepUpdatedChanged)
            OnKeepUpdatedChanged(keep);
    });
    connect(LstTools, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    // These replace any callbacks the actions already had. Without actions, updateButtons sees no
    // idle state and keeps every button disabled.
    if (actions_) {
        actions_->OnProgress = [this](const QString &step, qint64 done, qint64 total) { progressed(step, done, total); };
        actions_->OnFinished = [this](const ToolActionOutcome &outcome) { finished(outcome); };
    } else {
        LblStatus->setText(this->text(Key::FrmTools_Unavailable));
    }
    // Starts in the no-report state, which shows the "checking" text when actions exist.
    showReport(std::nullopt);
    LstTools->setFocus();
}

TFrmTools::~TFrmTools()
{
    if (actions_) {
        actions_->OnProgress = nullptr;
        actions_->OnFinished = nullptr;
    }
}

void TFrmTools::showReport(const std::optional<ToolsReport> &report)
{
    report_ = report;
    // The selection is kept by index. For example, row 1 is reselected after the rebuild, and no
    // selection (-1) becomes row 0. If the new list is shorter, topLevelItem gives null and
    // nothing is selected.
    const int current = qMax(0, LstTools->currentIndex().row());
    LstTools->clear();
    if (!report) {
        if (actions_)
            LblStatus->setText(text(Key::FrmTools_Checking));
        updateButtons();
        return;
    }
    for (const ToolRowTexts &row : toolRows(*report, text_))
        new QTreeWidgetItem(LstTools, {row.tool, row.version, row.age, row.source, row.state});
    LstTools->setCurrentItem(LstTools->topLevelItem(current));
    // Clears the "checking" text only if it is still shown, so a step or result text stays.
    if (actions_ && !actions_->running() && LblStatus->text() == text(Key::FrmTools_Checking))
        LblStatus->clear();
    updateButtons();
}

void TFrmTools::updateButtons()
{
    // False without actions, which disables every action below.
    const bool idle = actions_ && !actions_->running();
    const bool known = report_.has_value();
    const auto offered = [this, idle, known](ToolAction action) { return idle && known && actions_->offers(action); };
    BtnUpdate->setEnabled(offered(ToolAction::UpdateExtractor));
    // The extractor's revert offer gates Revert for every row, and the converter row is never
    // revertable.
    BtnRevert->setEnabled(offered(ToolAction::RevertExtractor) && LstTools->currentIndex().row() != ConverterRow);
    // The install button is visible until a report arrives, and afterwards only when the report
    // offers the install.
    BtnInstallRuntime->setVisible(!known || report_->runtimeInstallOffered());
    // The report is read only once offered() is true, which already requires a known report.
    BtnInstallRuntime->setEnabled(offered(ToolAction::InstallRuntime) && report_->runtimeInstallOffered());
}

void TFrmTools::start(ToolAction action)
{
    // Clicks while an action runs are ignored.
    if (!actions_ || actions_->running())
        return;
    runningStep_.clear();
    ProgressBar->setPosition(0);
    ProgressBar->setMarquee(true);
    ProgressBar->show();
    // The runtime version goes with the runtime revert and the install. Without a report, an empty
    // version is passed.
    const bool extractor = action == ToolAction::UpdateExtractor || action == ToolAction::RevertExtractor;
    actions_->start(action, report_ ? (extractor ? report_->extractor.version : report_->runtime.version) : QString());
    // Called after starting, so a running action now disables the buttons.
    updateButtons();
}

void TFrmTools::progressed(const QString &step, qint64 done, qint64 total)
{
    runningStep_ = step;
    LblStatus->setText(text(Key::FrmTools_Step, {step}));
    ProgressBar->show();
    // Without a known total, the bar shows a marquee instead of a position.
    if (total <= 0) {
        ProgressBar->setMarquee(true);
        return;
    }
    ProgressBar->setMarquee(false);
    // Converts bytes to a percentage, for example 300 of 1200 gives 25. The result is clamped, so
    // a done value above total still shows 100.
    ProgressBar->setPosition(int(qBound(qint64(0), done * 100 / total, qint64(100))));
}

void TFrmTools::finished(const ToolActionOutcome &outcome)
{
    ProgressBar->setMarquee(false);
    if (outcome.ok) {
        ProgressBar->setPosition(100);
        // A successful run that changed nothing reads "up to date" rather than "done".
        LblStatus->setText(text(outcome.changed ? Key::FrmTools_Done : Key::FrmTools_UpToDate));
    } else {
        ProgressBar->setPosition(0);
        LblStatus->setText(text(Key::FrmTools_Failed, {outcome.failedStep, outcome.reason}));
    }
    updateButtons();
    // The owner is told only after a successful change, so it can rediscover the tools.
    if (outcome.ok && outcome.changed && OnToolsChanged)
        OnToolsChanged();
}
