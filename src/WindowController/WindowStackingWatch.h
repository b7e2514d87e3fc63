#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

// Tells when a window may have become covered or uncovered, which the toolkit does not report: on
// X11, when the window manager restacks its windows (_NET_CLIENT_LIST_STACKING on the root window)
// and when the server finds a watched window fully obscured or visible again (VisibilityNotify,
// without a compositor). Elsewhere it never fires; there a shown window never counts as covered
// anyway. Main thread only.
class WindowStackingWatch final : public QObject, private QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowStackingWatch)

public:
    static WindowStackingWatch &shared();

    // Asks the X server to report the window's visibility changes too.
    void watch(const QWidget *topLevel);

Q_SIGNALS:
    void mayHaveChanged();

private:
    WindowStackingWatch();
    ~WindowStackingWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    unsigned int m_stackingAtom = 0;
    bool m_onX11 = false;
};
