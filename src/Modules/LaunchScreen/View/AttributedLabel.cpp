/*
 * Keeps the plain text, its base font and colour, and a list of emphasised ranges, and rebuilds a
 * QTextDocument from them whenever any of these changes. Painting, sizeHint and heightForWidth all
 * measure that one document. The document is mutable because the const measuring methods must set
 * its text width. Ranges are offsets into the text, so setText drops them, and setPixelSize
 * resizes the base font and every range together.
 */
#include "AttributedLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>

#include <cmath>

AttributedLabel::AttributedLabel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // With no margin, the measured height is the height of the text alone.
    m_document.setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets layouts give the wrapped text the height it needs at the width they
    // choose.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AttributedLabel::setText(const QString &text, const QFont &font, const QColor &color)
{
    m_text = text;
    m_font = font;
    m_color = color;
    m_emphases.clear();
    setAccessibleName(text);
    rebuild();
}

void AttributedLabel::emphasize(const QString &part, const QFont &font, const QColor &color)
{
    // Only the first, case-sensitive occurrence is used: "fast" in "Go fast, go far" gives start 3
    // and length 4.
    const qsizetype start = part.isEmpty() ? -1 : m_text.indexOf(part);
    if (start < 0)
        return;
    m_emphases.append({start, part.size(), font, color});
    rebuild();
}

void AttributedLabel::setPixelSize(int size)
{
    if (m_font.pixelSize() == size)
        return;
    m_font.setPixelSize(size);
    for (Emphasis &emphasis : m_emphases)
        emphasis.font.setPixelSize(size);
    rebuild();
}

QColor AttributedLabel::colorAt(qsizetype position) const
{
    QColor color = m_color;
    // Where ranges overlap, the later emphasis wins, in the same order rebuild applies them.
    for (const Emphasis &emphasis : m_emphases) {
        if (emphasis.color.isValid() && position >= emphasis.start &&
            position < emphasis.start + emphasis.length)
            color = emphasis.color;
    }
    return color;
}

int AttributedLabel::heightForWidth(int width) const
{
    // This leaves the document at the asked width; paintEvent and resizeEvent set it back to the
    // widget's own width.
    m_document.setTextWidth(width);
    return static_cast<int>(std::ceil(m_document.size().height()));
}

QSize AttributedLabel::sizeHint() const
{
    // Before the widget has a width, a width of 300 pixels is assumed.
    const int width = this->width() > 0 ? this->width() : 300;
    return {width, heightForWidth(width)};
}

void AttributedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_document.setTextWidth(width());
    // Centred vertically in whatever height the layout gave.
    const qreal top = std::max(0.0, (height() - m_document.size().height()) / 2);
    painter.translate(0, top);
    m_document.drawContents(&painter);
}

void AttributedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_document.setTextWidth(width());
}

void AttributedLabel::rebuild()
{
    // Rebuilding from nothing keeps formats from earlier emphases from lingering.
    m_document.clear();
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    m_document.setDefaultFont(m_font);
    m_document.setPlainText(m_text);

    QTextCursor cursor(&m_document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat base;
    base.setFont(m_font);
    base.setForeground(m_color);
    cursor.mergeCharFormat(base);
    for (const Emphasis &emphasis : std::as_const(m_emphases)) {
        cursor.setPosition(static_cast<int>(emphasis.start));
        // The selection spans start to start + length; merging keeps the base colour wherever the
        // emphasis has no valid colour.
        cursor.setPosition(static_cast<int>(emphasis.start + emphasis.length), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFont(emphasis.font);
        if (emphasis.color.isValid())
            format.setForeground(emphasis.color);
        cursor.mergeCharFormat(format);
    }
    // The width and geometry are refreshed, so the next measurement and paint use the new content.
    m_document.setTextWidth(width());
    updateGeometry();
    update();
}
