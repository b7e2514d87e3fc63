#pragma once

#include <QWidget>

class FillView;
class QCheckBox;
class QLabel;

// A settings row with an on/off choice: its title, and a check box at the right.
class SettingToggleCell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingToggleCell)

public:
    static constexpr int toggleRightInset = 28;

    explicit SettingToggleCell(QWidget *parent = nullptr);

    FillView *dividerLineView() const { return m_dividerLineView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QCheckBox *toggle() const { return m_toggle; }

private:
    FillView *const m_dividerLineView;
    QLabel *const m_titleLabel;
    QCheckBox *const m_toggle;
};
