/*
 * Gives a screen's top card its header look: a fixed height, a back button with a localized
 * accessible title, and a plain-text title set in its font and colour. It then places both in a
 * horizontal row installed as the card's layout. The row's margins and spacing are measured from
 * the arrow image rather than from the button's wider touch area.
 */
#include "Modules/ScreenHeader.h"

#include "CustomUI/IconButton.h"
#include "CustomUI/TopCardView.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"
#include "resources/NamedImages.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int headerHeight = 86;
constexpr int backImageLeft = 26;
constexpr int titleSpacing = 15;
constexpr int trailingInset = 20;

} // namespace

void layOutScreenHeader(TopCardView *card, IconButton *backButton, QLabel *titleLabel)
{
    card->setFixedHeight(headerHeight);
    backButton->setAccessibleTitle(localized(QStringLiteral("action_back")));
    // Plain text keeps a title from ever being read as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(FontBook::shared().font(QStringLiteral("Lato-Medium"), 24));
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, NamedColors::color(u"FontBlack"));
    titleLabel->setPalette(titlePalette);
    titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);

    // The button's touch area is wider than its arrow: the arrow itself keeps the distances.
    const int arrowMargin = (backButton->width() - NamedImages::size(backButton->imageName()).width()) / 2;
    auto *row = new QHBoxLayout(card);
    // Needs the button's final width already set. For example, a 44-wide button with a 24-wide
    // arrow gives a margin of 10, a leading margin of 16 and a spacing of 5.
    row->setContentsMargins(backImageLeft - arrowMargin, 0, trailingInset, 0);
    row->setSpacing(titleSpacing - arrowMargin);
    row->addWidget(backButton, 0, Qt::AlignVCenter);
    // A stretch of 1 gives the title all the width left before the trailing inset.
    row->addWidget(titleLabel, 1, Qt::AlignVCenter);
}
