/*
 * Builds and lays out the launch screen's content: a glowing logo, the name, an illustration, a
 * two-colour pitch and a description with bold phrases. The constructor only styles the widgets.
 * Every resize runs layoutSubviews, which stacks them top to bottom, each placed from the bottom
 * edge of the one above. The pitch label gets a fixed height of two lines at the largest size.
 * fitPitchFont then shrinks its font until the text fits, through the static fittingPitchSize,
 * which needs no widget.
 */
#include "LaunchView.h"

#include "CustomUI/CachedDropShadowEffect.h"
#include "CustomUI/ImageView.h"
#include "Modules/LaunchScreen/View/AttributedLabel.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace {

constexpr int logoTop = 26;
constexpr int logoSide = 96;
constexpr int nameTopSpacing = 24;
constexpr int imageSideMargin = 14;
constexpr int pitchTopSpacing = 10;
constexpr int descriptionTopSpacing = 14;
constexpr int descriptionSideMargin = 52;
constexpr int pitchLines = 2;

// Takes the colour by value, so the caller's colour keeps its alpha; alpha is a fraction from 0 to
// 1.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

LaunchView::LaunchView(QWidget *parent)
    : QWidget(parent)
    , m_logoImageView(new ImageView(QStringLiteral("logo"), this))
    , m_appName(new QLabel(localized(QStringLiteral("app_name")), this))
    , m_onboardingImageView(new ImageView(QStringLiteral("onbording.image"), this))
    , m_webSecurelyLabel(new AttributedLabel(this))
    , m_descriptionLabel(new AttributedLabel(this))
{
    QPalette background = palette();
    background.setColor(QPalette::Window, NamedColors::color(u"BackgroundWhite"));
    setPalette(background);
    // Without auto fill, the Window colour set above would not be painted behind the children.
    setAutoFillBackground(true);

    // The logo floats on a soft glow of the accent, 10 below it.
    auto *glow = new CachedDropShadowEffect(m_logoImageView);
    glow->setColor(withAlpha(NamedColors::color(u"BackgroundBlue"), 0.35));
    glow->setOffset(0, 10);
    glow->setBlurRadius(10);
    m_logoImageView->setGraphicsEffect(glow);

    const FontBook &fonts = FontBook::shared();
    const QColor black = NamedColors::color(u"FontBlack");
    m_appName->setFont(fonts.font(QStringLiteral("BalooBhai2-Bold"), 24));
    QPalette nameColors = m_appName->palette();
    nameColors.setColor(QPalette::WindowText, black);
    m_appName->setPalette(nameColors);
    m_appName->setAlignment(Qt::AlignCenter);
    m_appName->setTextFormat(Qt::PlainText);
    m_appName->setTextInteractionFlags(Qt::NoTextInteraction);

    m_webSecurelyLabel->setText(localized(QStringLiteral("text_surf_the_web_securily")),
                                fonts.font(QStringLiteral("Lato-Bold"), largestPitchSize), black);
    // The emphasized word takes the pitch's own font and differs only in colour.
    m_webSecurelyLabel->emphasize(localized(QStringLiteral("text_securily")), m_webSecurelyLabel->font(),
                                  NamedColors::color(u"FontBlue"));

    m_descriptionLabel->setText(localized(QStringLiteral("text_launch_description")),
                                fonts.font(QStringLiteral("Lato-Light"), 14), black);
    const QFont bold = fonts.font(QStringLiteral("Lato-Bold"), 14);
    m_descriptionLabel->emphasize(localized(QStringLiteral("text_100+")), bold);
    m_descriptionLabel->emphasize(localized(QStringLiteral("text_premium")), bold);
}

int LaunchView::fittingPitchSize(const QString &text, const QFont &font, QSize labelSize)
{
    // From the largest down: the pitch usually fits at once, and every size tried loads a font engine
    // of its own, on the way to the first frame.
    for (int size = largestPitchSize; size > smallestPitchSize; --size) {
        QFont candidate = font;
        candidate.setPixelSize(size);
        const QFontMetricsF metrics(candidate);
        // This is the number of whole lines of this size that fit the label's height. A label
        // lower than one line gives 0, which the check below skips instead of dividing by it. The
        // width test spreads the text's full advance evenly over those lines, so it does not see
        // where words break. Example: a 300 by 60 label with a line height of 29 at size 24 gives
        // 2 lines, and text 560 wide needs 280 per line, so 24 is returned.
        const int lines = static_cast<int>(std::floor(labelSize.height() / metrics.height()));
        if (lines > 0 && metrics.horizontalAdvance(text) / lines <= labelSize.width())
            return size;
    }
    // The loop stops above 16, so 16 is never measured: it is the answer both when 17 fails and
    // when nothing fits.
    return smallestPitchSize;
}

void LaunchView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void LaunchView::layoutSubviews()
{
    const int w = width();
    m_logoImageView->setGeometry((w - logoSide) / 2, logoTop, logoSide, logoSide);

    const QSize name = m_appName->sizeHint();
    // A QRect's bottom() is its last row, so bottom() + 1 is the first row below it; the same
    // holds for each element further down.
    m_appName->setGeometry((w - name.width()) / 2, m_logoImageView->geometry().bottom() + 1 + nameTopSpacing,
                           name.width(), name.height());

    const int imageWidth = w - 2 * imageSideMargin;
    const QSize picture = m_onboardingImageView->sizeHint();
    // The illustration keeps its size hint's aspect ratio in integer arithmetic, and an empty hint
    // gives height 0 instead of dividing by a zero width. Example: 332 wide and a 300 by 200
    // picture give 221.
    const int imageHeight = picture.isEmpty() ? 0 : imageWidth * picture.height() / picture.width();
    m_onboardingImageView->setGeometry(imageSideMargin, m_appName->geometry().bottom() + 1, imageWidth,
                                       imageHeight);

    // Two lines of the largest size: room for the pitch on one line, or on two once it has shrunk.
    QFont largest = m_webSecurelyLabel->font();
    largest.setPixelSize(largestPitchSize);
    // The height uses size 24 whatever size the text ends up with, so the description below stays
    // in place when the pitch shrinks.
    const int pitchHeight = static_cast<int>(std::ceil(QFontMetricsF(largest).height() * pitchLines));
    m_webSecurelyLabel->setGeometry(0, m_onboardingImageView->geometry().bottom() + 1 + pitchTopSpacing, w,
                                    pitchHeight);
    // Must follow setGeometry: the fit is measured against the label's new size.
    fitPitchFont();

    const int descriptionWidth = w - 2 * descriptionSideMargin;
    m_descriptionLabel->setGeometry(descriptionSideMargin,
                                    m_webSecurelyLabel->geometry().bottom() + 1 + descriptionTopSpacing,
                                    descriptionWidth, m_descriptionLabel->heightForWidth(descriptionWidth));
}

void LaunchView::fitPitchFont()
{
    // Only the pixel size is taken from the result; fittingPitchSize overrides the size of the
    // font it is given.
    m_webSecurelyLabel->setPixelSize(
        fittingPitchSize(m_webSecurelyLabel->text(), m_webSecurelyLabel->font(), m_webSecurelyLabel->size()));
}
