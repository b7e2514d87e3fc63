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

    // Subscribed before the text is filled, so no line logged meanwhile is missed; the lines that
    // the fill already holds are skipped when their announcements arrive.
    m_newLogObserver =
        NotificationCenter::observe(&NotificationCenter::newLog, this, &LogsViewController::didNewLogRecived);
    const QStringList lines = m_logService.logs();
    m_filledLineCount = lines.size();
    m_mainView->scrollableTextView()->setPlainText(lines.join(QString()));
}

LogsViewController::~LogsViewController()
{
    QObject::disconnect(m_newLogObserver);
    // A line being announced on another thread holds the log's lock while it calls the handler:
    // reading the log waits for that call to end, so none is left running into a dead screen.
    static_cast<void>(m_logService.logs());
}

QString LogsViewController::text() const
{
    return m_mainView->scrollableTextView()->toPlainText();
}

void LogsViewController::didNewLogRecived()
{
    // Inside the append step the last line is exactly the one just logged; handing it over in the
    // same step keeps the main thread's appends in logging order.
    const QStringList lines = m_logService.logs();
    if (lines.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this, [this, line = lines.last(), position = lines.size()] { appendLine(line, position); },
        Qt::QueuedConnection);
}

void LogsViewController::appendLine(const QString &line, qsizetype position)
{
    // Announcements arrive in logging order: those of lines the fill already showed come first.
    if (position <= m_filledLineCount)
        return;
    m_filledLineCount = 0;
    QPlainTextEdit *textView = m_mainView->scrollableTextView();
    QTextCursor end(textView->document());
    end.movePosition(QTextCursor::End);
    end.insertText(line);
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
    VelViewController::resizeEvent(event);
    scrollToEnd();
}

void LogsViewController::showEvent(QShowEvent *event)
{
    VelViewController::showEvent(event);
    scrollToEnd();
}
