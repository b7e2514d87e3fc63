#pragma once

#include <QColor>
#include <QFont>
#include <QTextDocument>
#include <QWidget>

// A centred, wrapping text of one font and colour in which parts can be set in another face or
// colour (the launch screen's pitch and description). The text is plain: markup in a translation is
// shown as typed.
class AttributedLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttributedLabel)

public:
    explicit AttributedLabel(QWidget *parent = nullptr);

    void setText(const QString &text, const QFont &font, const QColor &color);
    // Sets the first occurrence of part in the face or colour (an invalid colour keeps the text's);
    // nothing when part is empty or not in the text.
    void emphasize(const QString &part, const QFont &font, const QColor &color = QColor());
    // Changes the size of the text and of every emphasised part.
    void setPixelSize(int size);

    QString text() const { return m_text; }
    QFont font() const { return m_font; }
    // The colour of the character at that position.
    QColor colorAt(qsizetype position) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Emphasis
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QFont font;
        QColor color;
    };

    void rebuild();

    QString m_text;
    QFont m_font;
    QColor m_color;
    QList<Emphasis> m_emphases;
    mutable QTextDocument m_document;
};
