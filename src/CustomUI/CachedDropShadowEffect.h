#pragma once

#include <QGraphicsDropShadowEffect>
#include <QImage>

// A drop shadow that blurs once per change of what it shades. Qt's own effect blurs the whole
// shaded widget again on every paint, however small the repainted part; this one keeps the widget
// and its shadow composed, exactly as Qt draws them, until the widget's picture changes.
class CachedDropShadowEffect final : public QGraphicsDropShadowEffect
{
    Q_OBJECT

public:
    explicit CachedDropShadowEffect(QObject *parent = nullptr);

protected:
    void draw(QPainter *painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    void compose(const QPixmap &source, const QPoint &offset);

    QImage m_composed;
    qint64 m_sourceKey = 0;
};
