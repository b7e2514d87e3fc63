/*
 * Builds the logs screen's widgets once in the constructor and stacks them in one vertical layout.
 * From the top come the card holding the back button and title, a spacing, the text box that takes
 * all spare height, another spacing and a right-aligned row with the copy and folder buttons, all
 * above a 50-pixel bottom margin. The controller reaches every widget through the header's
 * getters.
 */
#include "Modules/LogsScreen/View/LogsView.h"

#include "CustomUI/IconButton.h"
#include "CustomUI/TopCardView.h"
#include "Modules/ScreenHeader.h"
#include "resources/FontBook.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Thin rounded scroller in the theme's greys, as on the other screens.
QString logTextStyle()
{
    // The handle takes the FontLightGray theme colour through %1, zero-height add and sub lines
    // remove the arrow buttons, and the track stays transparent.
    return QStringLiteral(
               "QPlainTextEdit { background: transparent; border: none; }"
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(NamedColors::color(u"FontLightGray").name());
}

} // namespace

LogsView::LogsView(QWidget *parent)
    : QWidget(parent)
    , m_roundetTopView(new TopCardView(TopCardView::Shadow::beyondBounds, this))
    , m_settingsTitleLabel(new QLabel(localized(QStringLiteral("text_coonnection_log")), m_roundetTopView))
    , m_backButton(IconButton::withTouchArea(QStringLiteral("BackArrow"), m_roundetTopView))
    , m_scrollableTextView(new QPlainTextEdit(this))
    , m_copyButton(IconButton::withTouchArea(QStringLiteral("copy_icon"), this))
    , m_shareButton(IconButton::withTouchArea(QStringLiteral("downloadLogs"), this))
{
    // The view fills its own background with BackgroundWhite, which shows through the text box
    // because both the box and its viewport are left unpainted.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, NamedColors::color(u"BackgroundWhite"));
    setPalette(background);

    layOutScreenHeader(m_roundetTopView, m_backButton, m_settingsTitleLabel);

    m_copyButton->setAccessibleTitle(localized(QStringLiteral("action_copy_log")));
    m_shareButton->setAccessibleTitle(localized(QStringLiteral("action_open_log_folder")));
    // The text box is announced to assistive tools under the screen's title.
    m_scrollableTextView->setAccessibleName(m_settingsTitleLabel->text());
    m_scrollableTextView->setReadOnly(true);
    // Read-only still allows selecting by mouse and keyboard, so part of the log can be copied by
    // hand.
    m_scrollableTextView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_scrollableTextView->setFont(FontBook::shared().font(QStringLiteral("Lato-Medium"), 12));
    QPalette textPalette = m_scrollableTextView->palette();
    textPalette.setColor(QPalette::Text, Qt::black);
    m_scrollableTextView->setPalette(textPalette);
    m_scrollableTextView->setFrameShape(QFrame::NoFrame);
    m_scrollableTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollableTextView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_scrollableTextView->setStyleSheet(logTextStyle());
    m_scrollableTextView->viewport()->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, buttonsBottomInset);
    layout->setSpacing(0);
    layout->addWidget(m_roundetTopView);
    layout->addSpacing(textTopInset);
    auto *textRow = new QHBoxLayout;
    textRow->setContentsMargins(sideInset, 0, sideInset, 0);
    textRow->addWidget(m_scrollableTextView);
    // Stretch factor 1 gives the text row every pixel the fixed parts leave, which keeps the
    // buttons at the bottom.
    layout->addLayout(textRow, 1);
    layout->addSpacing(textBottomSpacing);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(sideInset, 0, sideInset, 0);
    buttonRow->setSpacing(buttonSpacing);
    // The stretch before the buttons pushes them to the right edge.
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_copyButton);
    buttonRow->addWidget(m_shareButton);
    layout->addLayout(buttonRow);
    // Raised last so the card, whose shadow falls beyond its bounds, is drawn above the text box.
    m_roundetTopView->raise();
}
