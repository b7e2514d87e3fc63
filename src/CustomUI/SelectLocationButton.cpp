/*
 * Shows a flag, a city label, a signal indicator and an arrow inside a bordered rounded rectangle,
 * and turns a release inside into an action through sendAction. setServerModel stores the server,
 * asks the image source for the flag when the icon parses as an absolute URL, and updates the
 * label and layout. The picture comes back through showFlag, which drops any reply whose URL is
 * not the latest requested one. layOutContent places the children from the leading edge on
 * construction, on each new server and on every resize.
 */
#include "SelectLocationButton.h"

#include "CustomUI/DirectionalGeometry.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/RemoteImageSource.h"
#include "CustomUI/SignalView.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QLabel>
#include <QPainter>

namespace {

// These offsets are in pixels, measured from the leading edge (flagLeft) or back from the trailing
// edge (the two insets).
constexpr int flagLeft = 17;
constexpr int labelGap = 10;
constexpr int signalRightInset = 58;
constexpr int arrowRightInset = 21;

} // namespace

SelectLocationButton::SelectLocationButton(QWidget *parent)
    : VelControl(parent)
    , m_countryImageView(new ImageView(this))
    , m_countryNameLabel(new QLabel(this))
    , m_signalLevelView(new SignalView(this))
    , m_arrowImageView(new ImageView(QStringLiteral("arrow_left_icon"), this))
{
    // The city is the backend's text, shown as it is and never read as markup.
    m_countryNameLabel->setTextFormat(Qt::PlainText);
    m_countryNameLabel->setAlignment(Qt::AlignCenter);
    // Presses on the label fall through to the button itself.
    m_countryNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_countryNameLabel->setFont(FontBook::shared().font(QStringLiteral("Lato-Semibold"), 15));
    if (const QColor black = NamedColors::color(u"FontBlack"); black.isValid()) {
        QPalette palette = m_countryNameLabel->palette();
        palette.setColor(QPalette::WindowText, black);
        m_countryNameLabel->setPalette(palette);
    }
    // The button starts at 283 x 40 and is laid out at once, so the children have places before
    // any resize event.
    resize(sizeHint());
    layOutContent();
}

void SelectLocationButton::setImageSource(RemoteImageSource *source)
{
    m_imageSource = source;
}

std::optional<QUrl> SelectLocationButton::flagUrl(const QString &icon)
{
    // StrictMode turns malformed input into an invalid URL instead of repairing it. An empty icon,
    // an invalid URL or one without a scheme means no flag request.
    const QUrl url(icon, QUrl::StrictMode);
    if (icon.isEmpty() || !url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

void SelectLocationButton::setServerModel(const std::optional<ServerModel> &server)
{
    m_serverModel = server;
    // An absent server is stored, but the label, flag and layout stay as they were.
    if (!server)
        return;
    // With no image source or an unusable icon, m_requestedFlag keeps the earlier URL, so a late
    // reply for that URL is still shown.
    if (const std::optional<QUrl> url = flagUrl(server->icon); url && m_imageSource) {
        m_requestedFlag = *url;
        m_imageSource->loadImage(
            *url, this, [this, requested = *url](const QPixmap &flag) { showFlag(requested, flag); });
    }
    // The label's width comes from its sizeHint, so the layout runs again after the text changes.
    m_countryNameLabel->setText(server->city);
    layOutContent();
    // The change is announced only while an accessibility client is active.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void SelectLocationButton::showFlag(const QUrl &url, const QPixmap &flag)
{
    // Only the picture of the latest server counts; a slow earlier one must not replace it.
    if (url != m_requestedFlag || flag.isNull())
        return;
    m_countryImageView->setPixmap(flag);
}

QString SelectLocationButton::accessibleText() const
{
    return localized(QStringLiteral("text_select_location"));
}

QString SelectLocationButton::accessibleDetails() const
{
    return m_countryNameLabel->text();
}

void SelectLocationButton::released(bool inside)
{
    // A release outside, or while disabled, does nothing.
    if (inside && isEnabled())
        sendAction();
}

void SelectLocationButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = NamedColors::color(NamedColors::accentName);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    // The ring lies 1 pixel inside the border, and its radius is 1 smaller (8.5) so its curve
    // follows the border's.
    paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius - 1);
}

void SelectLocationButton::resizeEvent(QResizeEvent *event)
{
    VelControl::resizeEvent(event);
    layOutContent();
}

void SelectLocationButton::layOutContent()
{
    // Every child is centred on the middle row: at height 40, the 16-high flag gets y = 20 - 8 =
    // 12.
    const int middle = height() / 2;
    setDirectionalGeometry(m_countryImageView, flagLeft, middle - flagSize.height() / 2, flagSize.width(),
                           flagSize.height());
    const QSize signal = m_signalLevelView->sizeHint();
    // The signal's x is measured back from the trailing edge: width 283 and an 18-wide indicator
    // give 283 - 58 - 18 = 207.
    const int signalLeft = width() - signalRightInset - signal.width();
    setDirectionalGeometry(m_signalLevelView, signalLeft, middle - signal.height() / 2, signal.width(),
                           signal.height());
    const QSize arrow = m_arrowImageView->sizeHint();
    setDirectionalGeometry(m_arrowImageView, width() - arrowRightInset - arrow.width(),
                           middle - arrow.height() / 2, arrow.width(), arrow.height());
    // The label starts at 17 + 22 + 10 = 49 and may use the room up to 10 short of the signal: 207
    // - 10 - 49 = 148 at the default size. A longer city is cut to that width, and a narrow widget
    // gives zero rather than a negative width.
    const int labelLeft = flagLeft + flagSize.width() + labelGap;
    const int room = std::max(0, signalLeft - labelGap - labelLeft);
    const QSize text = m_countryNameLabel->sizeHint();
    setDirectionalGeometry(m_countryNameLabel, labelLeft, middle - text.height() / 2,
                           std::min(text.width(), room), text.height());
}
