/*
 * Creates every child of the main screen in the constructor and places each by hand rather than
 * with a layout. relayout computes the card, the body below it and the bottom row from the current
 * width, and it runs on each resize and whenever the controller changes a text. The constants
 * below are offsets and sizes from the view's top or edges. Label widths come from their size
 * hints, capped so a long text cannot run into neighbouring buttons. The view paints its own
 * background and only shows, hides and places widgets.
 */
#include "MainView.h"

#include "CustomUI/CachedDropShadowEffect.h"
#include "CustomUI/ConnectButton.h"
#include "CustomUI/ConnectionProgressView.h"
#include "CustomUI/DirectionalGeometry.h"
#include "CustomUI/FillView.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageLoader.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/ProgressBar.h"
#include "CustomUI/SelectLocationButton.h"
#include "CustomUI/TopCardView.h"
#include "Modules/ScreenLabel.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QLabel>
#include <QPainter>

namespace {

// Card.
constexpr int edgeMargin = 22;
constexpr int headerLogoSide = 40;
constexpr int headerTop = 18;
constexpr int headerButtonSide = 28;
constexpr int headerButtonSpacing = 10;
constexpr int pillTop = 76;
constexpr int pillHeight = 42;
constexpr int codeCaptionTop = 134;
constexpr int qrSide = 58;
constexpr int copySide = 24;
constexpr int cardHeight = 212;
// Below the card.
constexpr int selectLabelTop = cardHeight + 20;
constexpr int selectLabelHeight = 20;
constexpr int locationButtonSpacing = 6;
constexpr int locationButtonMargin = 52;
constexpr int locationButtonHeight = 40;
constexpr int connectButtonSpacing = 50;
constexpr int barSpacing = 20;
constexpr QSize barSize(100, 6);
constexpr int barLabelSpacing = 6;
constexpr int addressPanelSpacing = 12;
constexpr int addressRowHeight = 26;
constexpr int flagGap = 6;
constexpr int addressPanelPadding = 8;
constexpr int bottomRowHeight = 26;
constexpr int bottomMargin = 18;

QFont themeFont(const char *name, int size)
{
    return FontBook::shared().font(QLatin1StringView(name), size);
}

IconButton *makeIconButton(const char *imageName, const char *accessibleKey, QWidget *parent)
{
    auto *button = new IconButton(QLatin1StringView(imageName), parent);
    button->setAccessibleTitle(localized(QLatin1StringView(accessibleKey)));
    return button;
}

// The label's own width for its text, bounded.
int textWidth(const QLabel *label, int maximum)
{
    // A text wider than the bound gets only the bound: a 300-wide hint with a 258 limit yields
    // 258.
    return std::min(label->sizeHint().width(), maximum);
}

} // namespace

MainView::MainView(QWidget *parent)
    : QWidget(parent)
    , m_roundetTopView(new TopCardView(TopCardView::Shadow::withinBounds, this))
    , m_logoContainerView(new QWidget(this))
    , m_logoImageView(new ImageView(QStringLiteral("logo"), m_logoContainerView))
    , m_appName(makeScreenLabel(localized(QStringLiteral("app_name")), themeFont("BalooBhai2-Bold", 20),
                                u"FontBlack", this))
    , m_shareButton(makeIconButton("share_icon", "action_copy_app_link", this))
    , m_logoutButton(makeIconButton("logout_icon", "action_logout", this))
    , m_progressView(new ConnectionProgressView(this))
    , m_youCodeLabel(makeScreenLabel(localized(QStringLiteral("text_your_code")),
                                     themeFont("Lato-Semibold", 14), u"FontLightGray", this))
    , m_codeLabel(
          makeScreenLabel(QStringLiteral("12345678902435"), themeFont("Lato-Bold", 16), u"FontBlack", this))
    , m_copyCodeButton(makeIconButton("copy_icon", "action_copy_code", this))
    , m_qrCodeButton(makeIconButton("test_qr_code", "action_show_qr", this))
    , m_selectLocationLabel(makeScreenLabel(localized(QStringLiteral("text_select_location")),
                                            themeFont("Lato-Bold", 15), u"FontMiddleGary", this))
    , m_selectLocationButton(new SelectLocationButton(this))
    , m_connectButton(new ConnectButton(this))
    , m_prgressBar(new ProgressBar(this))
    , m_progressBarLabel(makeScreenLabel(QString(), themeFont("Lato-Medium", 12), u"FontBlack", this))
    , m_addressConteinerView(new FillView(Qt::white, this))
    , m_yourLocationLabel(makeScreenLabel(localized(QStringLiteral("text_your_location_label")),
                                          themeFont("Lato-Semibold", 14), u"FontLightGray", this))
    , m_yourLocationFlagImageView(new ImageView(this))
    , m_yourAddressLocationLabel(makeScreenLabel(QString(), themeFont("Lato-Bold", 14), u"FontBlack", this))
    , m_yourIPAddress(makeScreenLabel(localized(QStringLiteral("text_your_ip_address")),
                                      themeFont("Lato-Semibold", 14), u"FontLightGray", this))
    , m_ipAddressLabel(makeScreenLabel(QString(), themeFont("Lato-Bold", 14), u"FontBlack", this))
    , m_copyIpAddressButton(makeIconButton("copy_icon", "action_copy_ip", this))
    , m_settingButton(makeIconButton("setting_icon", "text_settings", this))
    , m_storeButton(makeIconButton("store_icon", "action_buy_vpn", this))
    , m_timeImageView(new ImageView(QStringLiteral("time_icon"), this))
    , m_remainingLabel(makeScreenLabel(QStringLiteral("Remaining: 423 days 3 hours"),
                                       themeFont("Lato-Semibold", 14), u"FontGray", this))
{
    QColor logoShadow = NamedColors::color(NamedColors::accentName);
    logoShadow.setAlphaF(0.35);
    auto *shadow = new CachedDropShadowEffect(m_logoImageView);
    shadow->setColor(logoShadow);
    shadow->setOffset(0, 5);
    shadow->setBlurRadius(5);
    m_logoImageView->setGraphicsEffect(shadow);

    // The address container is created as a FillView, so the cast reaches its corner and border
    // setters.
    auto *panel = static_cast<FillView *>(m_addressConteinerView);
    panel->setCornerRadius(14);
    panel->setBorder(NamedColors::color(u"Divider"), 1);
    // The panel and the card are siblings of the widgets drawn on them; lowering both to the
    // bottom of the stacking order keeps those labels and buttons visible.
    m_addressConteinerView->lower();
    m_roundetTopView->lower();

    m_selectLocationButton->setImageSource(&ImageLoader::shared());
    m_codeLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_prgressBar->hide();
    m_progressBarLabel->hide();
    // Places everything once now; later placement comes from resizeEvent and explicit relayout
    // calls.
    relayout();
}

void MainView::setAddressBlockVisible(bool visible)
{
    // All seven parts, the panel included, change together, so a caption never shows without its
    // value.
    for (QWidget *part :
         {static_cast<QWidget *>(m_yourLocationFlagImageView), static_cast<QWidget *>(m_ipAddressLabel),
          static_cast<QWidget *>(m_yourIPAddress), static_cast<QWidget *>(m_yourLocationLabel),
          static_cast<QWidget *>(m_yourAddressLocationLabel), static_cast<QWidget *>(m_copyIpAddressButton),
          m_addressConteinerView})
        part->setVisible(visible);
}

void MainView::setProgressBarVisible(bool visible)
{
    m_prgressBar->setVisible(visible);
    m_progressBarLabel->setVisible(visible);
}

void MainView::relayout()
{
    // The three passes are independent: the body starts at a fixed offset below the card, and the
    // bottom row is measured up from the view's bottom edge.
    layOutCard(width());
    layOutBody(width());
    layOutBottom(width());
}

void MainView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), NamedColors::color(u"BackgroundWhite"));
}

void MainView::resizeEvent(QResizeEvent *)
{
    relayout();
}

void MainView::layOutCard(int w)
{
    setDirectionalGeometry(m_roundetTopView, 0, 0, w, cardHeight + TopCardView::shadowMargin);
    // The logo container is 8 pixels taller than the logo, leaving room below it for the logo's
    // drop shadow.
    setDirectionalGeometry(m_logoContainerView, edgeMargin, headerTop, headerLogoSide, headerLogoSide + 8);
    setDirectionalGeometry(m_logoImageView, 0, 0, headerLogoSide, headerLogoSide);
    const int nameLeft = edgeMargin + headerLogoSide + 10;
    const int nameHeight = m_appName->sizeHint().height();
    // Centred on the logo's height and nudged 2 down: a 28-pixel name gives 18 + 6 + 2 = 26.
    setDirectionalGeometry(m_appName, nameLeft, headerTop + (headerLogoSide - nameHeight) / 2 + 2,
                           m_appName->sizeHint().width(), nameHeight);

    // The buttons are centred on the 40-pixel logo row: 18 + (40 − 28) / 2 = 24.
    const int buttonTop = headerTop + (headerLogoSide - headerButtonSide) / 2;
    // Logout sits at the right margin, and share sits one button plus a 10 gap to its left; at
    // width 400 they start at 350 and 312.
    const int logoutLeft = w - edgeMargin - headerButtonSide;
    setDirectionalGeometry(m_logoutButton, logoutLeft, buttonTop, headerButtonSide, headerButtonSide);
    setDirectionalGeometry(m_shareButton, logoutLeft - headerButtonSpacing - headerButtonSide, buttonTop,
                           headerButtonSide, headerButtonSide);

    setDirectionalGeometry(m_progressView, 0, pillTop, w, pillHeight);

    const int qrLeft = w - edgeMargin - qrSide;
    setDirectionalGeometry(m_qrCodeButton, qrLeft, codeCaptionTop - 4, qrSide, qrSide);
    // The code text may reach up to the QR button, less the copy button and gaps: at width 400,
    // qrLeft is 320 and textArea is 320 − 22 − 24 − 16 = 258.
    const int textArea = qrLeft - edgeMargin - copySide - 16;
    const int captionHeight = m_youCodeLabel->sizeHint().height();
    setDirectionalGeometry(m_youCodeLabel, edgeMargin, codeCaptionTop, textWidth(m_youCodeLabel, textArea),
                           captionHeight);
    const int codeTop = codeCaptionTop + captionHeight + 6;
    const int codeHeight = m_codeLabel->sizeHint().height();
    const int codeWidth = textWidth(m_codeLabel, textArea);
    setDirectionalGeometry(m_codeLabel, edgeMargin, codeTop, codeWidth, codeHeight);
    // The copy button follows the code's actual width with an 8 gap and is centred on the code
    // line.
    setDirectionalGeometry(m_copyCodeButton, edgeMargin + codeWidth + 8,
                           codeTop + (codeHeight - copySide) / 2, copySide, copySide);
}

void MainView::layOutBody(int w)
{
    setDirectionalGeometry(m_selectLocationLabel, 0, selectLabelTop, w, selectLabelHeight);
    const int locationTop = selectLabelTop + selectLabelHeight + locationButtonSpacing;
    setDirectionalGeometry(m_selectLocationButton, locationButtonMargin, locationTop,
                           w - 2 * locationButtonMargin, locationButtonHeight);

    const int circleTop = locationTop + locationButtonHeight + connectButtonSpacing;
    // The connect button's widget is wider than its circle by glow on each side. Shifting it left
    // and up by glow centres the circle itself horizontally, with its top at circleTop = (232 + 20
    // + 6) + 40 + 50 = 348.
    const int glow = (ConnectButton::backgroundSide - ConnectButton::buttonDiameter) / 2;
    setDirectionalGeometry(m_connectButton, (w - ConnectButton::buttonDiameter) / 2 - glow, circleTop - glow,
                           ConnectButton::backgroundSide, ConnectButton::backgroundSide);

    // The bar sits 20 below the circle, not below the glow, and is centred: at width 400 it starts
    // at 150.
    const int barTop = circleTop + ConnectButton::buttonDiameter + barSpacing;
    setDirectionalGeometry(m_prgressBar, (w - barSize.width()) / 2, barTop, barSize.width(),
                           barSize.height());
    const int labelTop = barTop + barSize.height() + barLabelSpacing;
    const int labelHeight = m_progressBarLabel->sizeHint().height();
    setDirectionalGeometry(m_progressBarLabel, 0, labelTop, w, labelHeight);

    // The panel follows the progress label's slot whether or not the bar is visible, so it does
    // not move when the bar appears.
    layOutAddress(w, labelTop + labelHeight + addressPanelSpacing);
}

void MainView::layOutAddress(int w, int top)
{
    // The panel reaches 6 beyond the margin and the rows sit 6 inside it. At width 400 the panel
    // spans 16 to 384 and is 68 tall (two 26-pixel rows plus 8 padding above and below), and the
    // rows run from 28 to 372.
    const int panelLeft = edgeMargin - 6;
    const int panelWidth = w - 2 * panelLeft;
    setDirectionalGeometry(m_addressConteinerView, panelLeft, top, panelWidth,
                           2 * addressRowHeight + 2 * addressPanelPadding);
    const int left = edgeMargin + 6;
    const int right = w - edgeMargin - 6;
    const int locationTop = top + addressPanelPadding;
    const int ipTop = locationTop + addressRowHeight;

    // Values are right-aligned at right; the wider caption plus a 12 gap bounds how far left
    // either value may grow.
    const int captionWidth =
        std::max(m_yourLocationLabel->sizeHint().width(), m_yourIPAddress->sizeHint().width());
    setDirectionalGeometry(m_yourLocationLabel, left, locationTop, m_yourLocationLabel->sizeHint().width(),
                           addressRowHeight);
    setDirectionalGeometry(m_yourIPAddress, left, ipTop, m_yourIPAddress->sizeHint().width(),
                           addressRowHeight);

    const int valueArea = right - left - captionWidth - 12;
    // The flag's 20 pixels plus its 6 gap are taken from the location's room only when an image is
    // set.
    const int flagWidth = m_yourLocationFlagImageView->hasImage() ? flagSize.width() + flagGap : 0;
    const int locationWidth = textWidth(m_yourAddressLocationLabel, valueArea - flagWidth);
    setDirectionalGeometry(m_yourAddressLocationLabel, right - locationWidth, locationTop, locationWidth,
                           addressRowHeight);
    // The flag sits just left of the location text and is centred in its row, (26 − 15) / 2 = 5
    // below the row's top.
    setDirectionalGeometry(m_yourLocationFlagImageView, right - locationWidth - flagWidth,
                           locationTop + (addressRowHeight - flagSize.height()) / 2, flagSize.width(),
                           flagSize.height());

    // The address text is right-aligned against the copy button with a 6 gap, so its room shrinks
    // by copySide + 6.
    const int ipWidth = textWidth(m_ipAddressLabel, valueArea - copySide - 6);
    setDirectionalGeometry(m_copyIpAddressButton, right - copySide, ipTop + (addressRowHeight - copySide) / 2,
                           copySide, copySide);
    setDirectionalGeometry(m_ipAddressLabel, right - copySide - 6 - ipWidth, ipTop, ipWidth,
                           addressRowHeight);
}

void MainView::layOutBottom(int w)
{
    // Measured up from the bottom edge with an 18 margin and a 26 row, so the row follows the
    // view's height.
    const int top = height() - bottomMargin - bottomRowHeight;
    setDirectionalGeometry(m_settingButton, edgeMargin, top, bottomRowHeight, bottomRowHeight);
    setDirectionalGeometry(m_storeButton, w - edgeMargin - bottomRowHeight, top, bottomRowHeight,
                           bottomRowHeight);
    const int iconSide = 18;
    // This is the room for the time text between the two corner buttons, each given 12 more
    // clearance, less the icon and its 6 gap: at width 400, 400 − 120 − 24 = 256.
    const int available = w - 2 * (edgeMargin + bottomRowHeight + 12) - iconSide - 6;
    const int labelWidth = textWidth(m_remainingLabel, available);
    // The icon and the text are centred together as one group.
    const int groupLeft = (w - (iconSide + 6 + labelWidth)) / 2;
    setDirectionalGeometry(m_timeImageView, groupLeft, top + (bottomRowHeight - iconSide) / 2, iconSide,
                           iconSide);
    setDirectionalGeometry(m_remainingLabel, groupLeft + iconSide + 6, top, labelWidth, bottomRowHeight);
}
