#pragma once

#include <QWidget>

class ImageButton;
class QLabel;
class QPlainTextEdit;
class TopCardView;

// The logs screen's view: the top card with the back button and title, the log as read-only text
// that scrolls, and the copy and reveal-folder buttons in the lower right corner.
class LogsVew final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogsVew)

public:
    static constexpr int sideInset = 20;
    static constexpr int textTopInset = 28;
    static constexpr int textBottomSpacing = 12;
    static constexpr int buttonsBottomInset = 50;
    static constexpr int buttonSpacing = 10;

    explicit LogsVew(QWidget *parent = nullptr);

    TopCardView *roundetTopView() const { return m_roundetTopView; }
    QLabel *settingsTitleLabel() const { return m_settingsTitleLabel; }
    ImageButton *backButton() const { return m_backButton; }
    // The scroll view and its text at once.
    QPlainTextEdit *scrollableTextView() const { return m_scrollableTextView; }
    ImageButton *copyButton() const { return m_copyButton; }
    ImageButton *shareButton() const { return m_shareButton; }

private:
    TopCardView *const m_roundetTopView;
    QLabel *const m_settingsTitleLabel;
    ImageButton *const m_backButton;
    QPlainTextEdit *const m_scrollableTextView;
    ImageButton *const m_copyButton;
    ImageButton *const m_shareButton;
};
