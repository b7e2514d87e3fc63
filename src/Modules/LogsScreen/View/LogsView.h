#pragma once

#include <QWidget>

class IconButton;
class QLabel;
class QPlainTextEdit;
class TopCardView;

// The logs screen's view: the top card with the back button and title, the log as read-only text
// that scrolls, and the copy and reveal-folder buttons in the lower right corner.
class LogsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogsView)

public:
    static constexpr int sideInset = 20;
    static constexpr int textTopInset = 28;
    static constexpr int textBottomSpacing = 12;
    static constexpr int buttonsBottomInset = 50;
    static constexpr int buttonSpacing = 10;

    explicit LogsView(QWidget *parent = nullptr);

    TopCardView *roundetTopView() const { return m_roundetTopView; }
    QLabel *settingsTitleLabel() const { return m_settingsTitleLabel; }
    IconButton *backButton() const { return m_backButton; }
    // The scroll view and its text at once.
    QPlainTextEdit *scrollableTextView() const { return m_scrollableTextView; }
    IconButton *copyButton() const { return m_copyButton; }
    IconButton *shareButton() const { return m_shareButton; }

private:
    TopCardView *const m_roundetTopView;
    QLabel *const m_settingsTitleLabel;
    IconButton *const m_backButton;
    QPlainTextEdit *const m_scrollableTextView;
    IconButton *const m_copyButton;
    IconButton *const m_shareButton;
};
