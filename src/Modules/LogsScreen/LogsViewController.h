#pragma once

#include "NavigationController/VelViewController.h"

#include <QMetaObject>

class LogService;
class LogsView;

// The logs screen: the whole application log as read-only text that follows new lines as they are
// logged (from any thread, in the order logged) and stays scrolled to its end, with buttons to copy
// the text and to show the folder of the log files in the desktop's file manager.
class LogsViewController final : public VelViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogsViewController)

public:
    // On the application's log.
    LogsViewController();
    // On the given log (tests); it must outlive the screen.
    explicit LogsViewController(LogService &logService, QWidget *parent = nullptr);
    ~LogsViewController() override;

    LogsView *mainView() const { return m_mainView; }
    // The text as shown.
    QString text() const;

    void didBackButtonTapped();
    void didCopyButtonTapped();
    void didShareButtonTapped();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void didNewLogRecived();
    void scrollToEnd();

    LogsView *const m_mainView;
    LogService &m_logService;
    qsizetype m_shownLineCount = 0;
};
