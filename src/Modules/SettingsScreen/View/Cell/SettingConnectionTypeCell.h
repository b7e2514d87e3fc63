#pragma once

#include <QWidget>

class FillView;
class QLabel;

// The settings row that names the connection type; the type itself is fixed.
class SettingConnectionTypeCell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingConnectionTypeCell)

public:
    static constexpr int connectionTypeRightInset = 28;

    explicit SettingConnectionTypeCell(QWidget *parent = nullptr);

    FillView *dividerLineView() const { return m_dividerLineView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *connectionTypeLabel() const { return m_connectionTypeLabel; }

private:
    FillView *const m_dividerLineView;
    QLabel *const m_titleLabel;
    QLabel *const m_connectionTypeLabel;
};
