#pragma once

#include <QGraphicsDropShadowEffect>
#include <QImage>

#include <optional>

// A drop shadow that blurs once per change of what it shades. Qt's own effect blurs the whole
// shaded widget again on every paint, however small the repainted part, and a screen sliding in
// changes only its place, never its picture. This one keeps the widget and its shadow composed,
// exactly as Qt draws them, for as long as the widget's picture stays the same.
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
    std::optional<size_t> m_sourceKey;
};
