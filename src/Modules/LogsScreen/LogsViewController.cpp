/*
 * Shows the log service's lines in the view's text box and keeps them current. The constructor
 * loads every line and subscribes to new-log announcements. Each announcement then appends only
 * the lines past m_shownLineCount, and resizing or showing the screen scrolls to the end. The
 * three buttons copy the shown text, open the log folder and pop the screen.
 */
#include "Modules/LogsScreen/LogsViewController.h"

#include "CustomUI/IconButton.h"
#include "CustomUI/VelProgressHUD.h"
#include "Modules/LogsScreen/View/LogsView.h"
#include "Modules/Screens.h"
#include "NavigationController/VelNavigationController.h"
#include "base/NotificationCenter.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

std::unique_ptr<VelViewController> Screens::makeLogsScreen()
{
    return std::make_unique<LogsViewController>();
}

LogsViewController::LogsViewController()
    : LogsViewController(LogService::instance())
{}

LogsViewController::LogsViewController(LogService &logService, QWidget *parent)
    : VelViewController(parent)
    , m_mainView(new LogsView(this))
    , m_logService(logService)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView);

    connect(m_mainView->backButton(), &IconButton::triggered, this, &LogsViewController::didBackButtonTapped);
    connect(m_mainView->copyButton(), &IconButton::triggered, this, &LogsViewController::didCopyButtonTapped);
    connect(m_mainView->shareButton(), &IconButton::triggered, this,
            &LogsViewController::didShareButtonTapped);

    // Subscribing before reading means a line logged in between is either in this read or counted
    // when its announcement comes, where it is then skipped as already shown.
    NotificationCenter::observe(&NotificationCenter::newLog, this, &LogsViewController::didNewLogRecived);
    const QStringList lines = m_logService.logs();
    m_shownLineCount = lines.size();
    // Lines are joined with nothing between them, so each line's break must be part of the line
    // itself.
    m_mainView->scrollableTextView()->setPlainText(lines.join(QString()));
}

LogsViewController::~LogsViewController() = default;

QString LogsViewController::text() const
{
    return m_mainView->scrollableTextView()->toPlainText();
}

// Announcements from other threads arrive later, after any number of lines: what is new is
// everything past the lines shown.
void LogsViewController::didNewLogRecived()
{
    const QStringList lines = m_logService.logs();
    if (lines.size() <= m_shownLineCount) {
        if (lines.size() < m_shownLineCount) {
            // A new day's log.
            m_shownLineCount = lines.size();
            m_mainView->scrollableTextView()->setPlainText(lines.join(QString()));
        }
        return;
    }
    QPlainTextEdit *textView = m_mainView->scrollableTextView();
    // Inserting at the end of the document keeps the text exactly as logged, where appendPlainText
    // would start a new paragraph.
    QTextCursor end(textView->document());
    end.movePosition(QTextCursor::End);
    end.insertText(lines.mid(m_shownLineCount).join(QString()));
    m_shownLineCount = lines.size();
    scrollToEnd();
}

void LogsViewController::scrollToEnd()
{
    QScrollBar *scroller = m_mainView->scrollableTextView()->verticalScrollBar();
    scroller->setValue(scroller->maximum());
}

void LogsViewController::didCopyButtonTapped()
{
    const QString shown = text();
    VelProgressHUD::shared().showMessage(localized(QStringLiteral("logs_copied")));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(shown);
}

void LogsViewController::didShareButtonTapped()
{
    // The folder that holds the day files, opened in the desktop's file manager; nothing is sent.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_logService.directory()));
}

void LogsViewController::didBackButtonTapped()
{
    if (VelNavigationController *navigation = navigationController())
        navigation->pop();
}

void LogsViewController::resizeEvent(QResizeEvent *event)
{
    // A width change rewraps the lines and moves the scroller's maximum, so the end is sought
    // again.
    VelViewController::resizeEvent(event);
    scrollToEnd();
}

void LogsViewController::showEvent(QShowEvent *event)
{
    VelViewController::showEvent(event);
    // The maximum is only known once the text box is laid out for showing, so the end is sought
    // again here.
    scrollToEnd();
}
