#pragma once

#include <QWidget>

class FillView;
class ImageView;
class QLabel;

// A settings row that leads to another screen: a title, an optional value and an arrow.
class SettingsTableViewCell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTableViewCell)

public:
    static constexpr int arrowRightInset = 29;
    static constexpr int subtitleSpacing = 9;

    explicit SettingsTableViewCell(QWidget *parent = nullptr);

    FillView *dividerLineView() const { return m_dividerLineView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }
    ImageView *rightArrowImageView() const { return m_rightArrowImageView; }

private:
    FillView *const m_dividerLineView;
    QLabel *const m_titleLabel;
    QLabel *const m_subtitleLabel;
    ImageView *const m_rightArrowImageView;
};
