/*
 * Builds the login screen's widgets and places them by hand on every resize. The logo and name are
 * placed from the top. Below them the controls are laid out from the card's bottom upward: the
 * options row sits against cardHeight, the login button above it and the code field above that.
 * The lower block hangs from the widget's bottom: the buy button, the try hint above it and the
 * enter hint above that. A taller window therefore only widens the gap between the two blocks.
 */
#include "LoginView.h"

#include "CustomUI/CachedDropShadowEffect.h"
#include "CustomUI/EditableTextField.h"
#include "CustomUI/FillView.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/TopCardView.h"
#include "CustomUI/VelButton.h"
#include "CustomUI/VelRadioButton.h"
#include "Modules/ScreenLabel.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// These are pixel gaps for the hand layout; each one is the distance between the two items it
// names.
constexpr int loginLogoSide = 96;
constexpr int loginLogoTop = 15;
constexpr int appNameSpacing = 24;
constexpr int fieldToButton = 16;
constexpr int buttonToOptions = 30;
constexpr int optionsToCardBottom = 22;
constexpr int buyButtonBottom = 60;
constexpr int tryLabelMargin = 50;
constexpr int tryLabelToBuyButton = 31;
constexpr int enterLabelToTryLabel = 22;
constexpr int optionSpacing = 30;
// Shared by both buttons and the code field's frame, so all controls have the same corners.
constexpr qreal controlCornerRadius = 12;

// Makes a filled button with white bold 20 text on the named colour, its label looked up by key.
VelButton *makeButton(const QString &key, const QString &backgroundName, QWidget *parent)
{
    auto *button = new VelButton(parent);
    button->setBackgroundColor(NamedColors::color(backgroundName));
    button->setTextColor(NamedColors::color(u"FontWhite"));
    button->setFont(FontBook::shared().font(QStringLiteral("Lato-Bold"), 20));
    button->setText(localized(key));
    button->setCornerRadius(controlCornerRadius);
    return button;
}

// Makes a radio option with a localized title and hint, selected or not at start.
VelRadioButton *makeOption(const QString &titleKey, const QString &hintKey, bool selected, QWidget *parent)
{
    auto *option = new VelRadioButton(parent);
    option->setText(localized(titleKey));
    option->setFont(FontBook::shared().robotoFont(RobotoFace::Regular, 14));
    option->setTextColor(NamedColors::color(u"FontBlack"));
    option->setHint(localized(hintKey));
    option->setSelected(selected);
    return option;
}

void addShadow(QWidget *widget, const QColor &color, QPointF offset, qreal blurRadius)
{
    auto *shadow = new CachedDropShadowEffect(widget);
    shadow->setColor(color);
    shadow->setOffset(offset);
    shadow->setBlurRadius(blurRadius);
    widget->setGraphicsEffect(shadow);
}

// Width and height of a label wrapped to the given width.
QSize wrappedSize(const QLabel *label, int width)
{
    return {width, label->heightForWidth(width)};
}

} // namespace

LoginView::LoginView(QWidget *parent)
    : QWidget(parent)
    , m_roundetConatinerView(new TopCardView(TopCardView::Shadow::withinBounds, this))
    , m_logoImageView(new ImageView(QStringLiteral("logo"), this))
    , m_appName(makeScreenLabel(localized(QStringLiteral("app_name")),
                                FontBook::shared().font(QStringLiteral("BalooBhai2-Bold"), 24), u"FontBlack",
                                this))
    , m_textFieldView(new FillView(Qt::white, this))
    , m_codeTextField(new EditableTextField(m_textFieldView))
    , m_loginButton(makeButton(QStringLiteral("action_login"), QStringLiteral("BackgroundLightGreen"), this))
    , m_stackView(new QWidget(this))
    , m_rememberRadioButton(
          makeOption(QStringLiteral("action_remember"), QStringLiteral("remember_hint"), true, m_stackView))
    , m_autorunRadioButton(
          makeOption(QStringLiteral("action_autorun"), QStringLiteral("autorun_hint"), false, m_stackView))
    , m_buyVpnButton(makeButton(QStringLiteral("action_buy_vpn"), QStringLiteral("BackgroundBlue"), this))
    , m_tryVpnLabel(makeScreenLabel(localized(QStringLiteral("text_login_try_description")),
                                    FontBook::shared().font(QStringLiteral("Lato-Medium"), 12), u"FontBlue",
                                    this))
    , m_enterCodeLabel(makeScreenLabel(localized(QStringLiteral("text_enter_code")),
                                       FontBook::shared().font(QStringLiteral("Lato-Medium"), 12),
                                       u"FontBlue", this))
{
    QColor logoShadow = NamedColors::color(NamedColors::accentName);
    logoShadow.setAlphaF(0.35);
    addShadow(m_logoImageView, logoShadow, QPointF(0, 10), 10);

    // The cast holds because the member was created as a FillView in the initializer list.
    auto *frame = static_cast<FillView *>(m_textFieldView);
    frame->setCornerRadius(controlCornerRadius);
    frame->setBorder(NamedColors::color(NamedColors::accentName), 1);

    m_codeTextField->setObjectName(QStringLiteral("codeTextField"));
    // With no frame and a transparent base, the frame's rounded accent border is the only outline
    // the code field shows.
    m_codeTextField->setFrame(false);
    m_codeTextField->setAlignment(Qt::AlignCenter);
    m_codeTextField->setFont(FontBook::shared().font(QStringLiteral("Lato-Bold"), 20));
    m_codeTextField->setPlaceholderText(localized(QStringLiteral("hint_activation_code")));
    m_codeTextField->setAccessibleName(localized(QStringLiteral("text_your_code")));
    m_codeTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_codeTextField->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, NamedColors::color(u"FontBlack"));
    fieldPalette.setColor(QPalette::PlaceholderText, NamedColors::color(u"FontLightGray"));
    m_codeTextField->setPalette(fieldPalette);

    // The two options sit side by side, 30 apart, with no margins; the row's size hint, read in
    // layOut, comes from this layout.
    auto *options = new QHBoxLayout(m_stackView);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(optionSpacing);
    options->addWidget(m_rememberRadioButton);
    options->addWidget(m_autorunRadioButton);

    // Wrapping is on before the first layOut, which measures these labels at a fixed width.
    m_tryVpnLabel->setWordWrap(true);
    m_enterCodeLabel->setWordWrap(true);

    // Places everything at the view's current size; resizeEvent repeats it for each later size.
    layOut();
}

void LoginView::paintEvent(QPaintEvent *)
{
    // The whole view is filled on each paint, behind the child widgets.
    QPainter(this).fillRect(rect(), NamedColors::color(u"BackgroundWhite"));
}

void LoginView::resizeEvent(QResizeEvent *)
{
    layOut();
}

void LoginView::layOut()
{
    const int w = width();
    // The card is taller than cardHeight by the shadow margin, while the controls below are placed
    // against cardHeight itself.
    m_roundetConatinerView->setGeometry(0, 0, w, cardHeight + TopCardView::shadowMargin);
    m_logoImageView->setGeometry((w - loginLogoSide) / 2, loginLogoTop, loginLogoSide, loginLogoSide);

    const QSize nameSize = m_appName->sizeHint();
    // The name spans the full width at its natural height, right under the logo.
    m_appName->setGeometry(0, loginLogoTop + loginLogoSide + appNameSpacing, w, nameSize.height());

    const QSize optionsSize = m_stackView->sizeHint();
    // Example: an options row 40 high gives top 405 - 22 - 40 = 343, the login button 343 - 30 -
    // 48 = 265 and the code field 265 - 16 - 48 = 201.
    const int optionsTop = cardHeight - optionsToCardBottom - optionsSize.height();
    m_stackView->setGeometry((w - optionsSize.width()) / 2, optionsTop, optionsSize.width(),
                             optionsSize.height());

    const int controlWidth = w - 2 * sideMargin;
    const int loginTop = optionsTop - buttonToOptions - controlHeight;
    m_loginButton->setGeometry(sideMargin, loginTop, controlWidth, controlHeight);
    m_textFieldView->setGeometry(sideMargin, loginTop - fieldToButton - controlHeight, controlWidth,
                                 controlHeight);
    const int fieldHeight = m_codeTextField->sizeHint().height();
    // Coordinates are in the frame, the field's parent: 12 in from each side and centred on the
    // frame's 48 height.
    m_codeTextField->setGeometry(12, (controlHeight - fieldHeight) / 2, controlWidth - 24, fieldHeight);

    // Example: a view 700 high puts the buy button at 700 - 60 - 48 = 592, whatever happens in the
    // card.
    const int buyTop = height() - buyButtonBottom - controlHeight;
    m_buyVpnButton->setGeometry(sideMargin, buyTop, controlWidth, controlHeight);
    // Both hints wrap to the width inside their 50 margins and take the height that width needs,
    // so longer text pushes them upward.
    const QSize trySize = wrappedSize(m_tryVpnLabel, w - 2 * tryLabelMargin);
    const int tryTop = buyTop - tryLabelToBuyButton - trySize.height();
    m_tryVpnLabel->setGeometry(tryLabelMargin, tryTop, trySize.width(), trySize.height());
    const QSize enterSize = wrappedSize(m_enterCodeLabel, w - 2 * tryLabelMargin);
    m_enterCodeLabel->setGeometry(tryLabelMargin, tryTop - enterLabelToTryLabel - enterSize.height(),
                                  enterSize.width(), enterSize.height());
}
