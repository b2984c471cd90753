#include "settings/FullDiskAccessView.h"

#include "core/AppSettings.h"
#include "core/FileAccessManager.h"
#include "core/ListingPool.h"
#include "core/PathHelpers.h"

#include <QCoro/QCoroFuture>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A dialog over a window that stays on top must stay on top too, or it opens behind it.
QMessageBox* makeAlert(QWidget* over, const QString& title, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, over);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    if (over && over->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

} // namespace

QStringList includedFolders(const AppSettings& settings) {
    QStringList folders;
    for (const PathRule& rule : settings.pathRules())
        if (rule.isIncluded)
            folders << expandTilde(rule.path);
    return folders;
}

QCoro::Task<FullDiskAccessChecker::Result> checkFullDiskAccess(QStringList folders) {
    // Named, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
    QFuture<FullDiskAccessChecker::Result> checking = QtConcurrent::run(
        &listingPool(), [folders] { return FullDiskAccessChecker::check(folders); });
    co_return co_await checking;
}

FullDiskAccessView::FullDiskAccessView(FileAccessManager& fileAccessManager, AppSettings& settings,
                                       QWidget* parent)
    : QWidget(parent), m_fileAccessManager(fileAccessManager), m_settings(settings),
      m_button(new QPushButton(QStringLiteral("Enable File Access"), this)) {
    m_button->setDefault(true); // the accent-coloured filled look
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QPushButton::clicked, this, [this] { requestAccess(); });
}

QCoro::Task<> FullDiskAccessView::requestAccess() {
    QPointer<FullDiskAccessView> self(this);
    QCoro::Task<FullDiskAccessChecker::Result> checking =
        checkFullDiskAccess(includedFolders(m_settings));
    const FullDiskAccessChecker::Result before = co_await checking;
    if (!self)
        co_return;
    if (before.granted) {
        recheck();
        co_return;
    }
    QMessageBox* prompt = makeAlert(window(), kPromptTitle, kPromptMessage);
    QPushButton* open = prompt->addButton(kOpenSettings, QMessageBox::AcceptRole);
    prompt->addButton(kNotNow, QMessageBox::RejectRole);
    prompt->setDefaultButton(open);
    m_alert = prompt;
    // The grant is tested again as soon as the alert has closed, whichever way.
    connect(prompt, &QMessageBox::finished, this, [this, prompt, open, before] {
        if (prompt->clickedButton() == open)
            openPrivacySettings(before);
        if (m_alert == prompt) // no second alert took its place
            giveKeyboardBack();
        recheck();
    });
    prompt->open();
}

QCoro::Task<bool> updateFullDiskAccess(QPointer<QWidget> view, FileAccessManager& manager,
                                       const AppSettings& settings) {
    QCoro::Task<FullDiskAccessChecker::Result> checking =
        checkFullDiskAccess(includedFolders(settings));
    const FullDiskAccessChecker::Result result = co_await checking;
    if (!view)
        co_return false;
    manager.setHasFullDiskAccess(result.granted);
    co_return true;
}

QCoro::Task<> FullDiskAccessView::recheck() {
    QPointer<FullDiskAccessView> self(this);
    QCoro::Task<bool> updating = updateFullDiskAccess(this, m_fileAccessManager, m_settings);
    if (co_await updating && self)
        emit requestFinished();
}

// The desktop's permission settings where there are such; otherwise what to do.
void FullDiskAccessView::openPrivacySettings(const FullDiskAccessChecker::Result& result) {
    if (const auto command = FullDiskAccessChecker::privacySettingsCommand();
        command && QProcess::startDetached(command->first(), command->mid(1)))
        return;
    QMessageBox* info =
        makeAlert(window(), kPromptTitle, FullDiskAccessChecker::instructions(result));
    info->setIcon(QMessageBox::Information);
    info->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    m_alert = info;
    connect(info, &QMessageBox::finished, this, &FullDiskAccessView::giveKeyboardBack);
    info->open();
}

// A window manager gives the keyboard back to the window under a closed alert only when
// that is an ordinary window; the welcome's panel (on top, kept off the taskbar) is left
// with none, and Tab and Return would go nowhere.
void FullDiskAccessView::giveKeyboardBack() {
    QWidget* over = window();
    if (!over->isVisible() || over->isActiveWindow())
        return;
    over->raise();
    over->activateWindow();
}
