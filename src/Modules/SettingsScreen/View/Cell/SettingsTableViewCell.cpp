/*
 * Builds a row that leads to another screen: a title, a value label and an arrow image, above the
 * shared divider. The value starts empty; once a caller sets it, it shows just left of the arrow.
 */
#include "Modules/SettingsScreen/View/Cell/SettingsTableViewCell.h"

#include "CustomUI/FillView.h"
#include "CustomUI/ImageView.h"
#include "Modules/SettingsScreen/View/Cell/SettingsRowStyle.h"
#include "resources/NamedColors.h"

#include <QBoxLayout>
#include <QLabel>

SettingsTableViewCell::SettingsTableViewCell(QWidget *parent)
    : QWidget(parent)
    , m_dividerLineView(new FillView(NamedColors::color(u"Divider"), this))
    , m_titleLabel(new QLabel(this))
    , m_subtitleLabel(new QLabel(this))
    , m_rightArrowImageView(new ImageView(QStringLiteral("right_arrow_image"), this))
{
    SettingsRowStyle::styleLabel(m_titleLabel, QStringLiteral("Lato-Semibold"), 20,
                                 NamedColors::color(u"FontBlack"));
    SettingsRowStyle::styleLabel(m_subtitleLabel, QStringLiteral("Lato-Regular"), 18, QColor(Qt::black));
    // Fixed at its preferred size so the layout neither stretches nor squeezes the arrow.
    m_rightArrowImageView->setFixedSize(m_rightArrowImageView->sizeHint());
    QBoxLayout *content = SettingsRowStyle::makeRowLayout(this, m_dividerLineView, arrowRightInset);
    content->addWidget(m_titleLabel, 1, Qt::AlignVCenter);
    content->addWidget(m_subtitleLabel, 0, Qt::AlignVCenter);
    // The 9 px gap stays even when the value is empty, so the arrow then sits 9 px from the
    // title's end.
    content->addSpacing(subtitleSpacing);
    content->addWidget(m_rightArrowImageView, 0, Qt::AlignVCenter);
}
