#pragma once

#include "CustomUI/VelControl.h"
#include "api/models/ServerModel.h"

#include <QPointer>
#include <QUrl>

#include <optional>

class ImageView;
class QLabel;
class RemoteImageSource;
class SignalView;

// The bordered button of the main screen that shows the selected server (flag, city, signal level)
// and opens the servers screen: it sends triggered() on a release inside while it is enabled. The
// flag comes from the image source when the server's icon is a valid absolute URL; otherwise, or when
// the picture cannot be loaded, the previous flag stays.
class SelectLocationButton final : public VelControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectLocationButton)

public:
    static constexpr QSize flagSize{22, 16};
    static constexpr qreal cornerRadius = 9.5;

    explicit SelectLocationButton(QWidget *parent = nullptr);

    // Not owned; the flags of later servers come from it.
    void setImageSource(RemoteImageSource *source);

    // Shows the server's flag and city; an absent server changes nothing visible.
    void setServerModel(const std::optional<ServerModel> &server);
    const std::optional<ServerModel> &serverModel() const { return m_serverModel; }

    ImageView *countryImageView() const { return m_countryImageView; }
    QLabel *countryNameLabel() const { return m_countryNameLabel; }
    SignalView *signalLevelView() const { return m_signalLevelView; }
    ImageView *arrowImageView() const { return m_arrowImageView; }

    QSize sizeHint() const override { return {283, 40}; }

    // AccessibleControl
    QString accessibleText() const override;
    QString accessibleDetails() const override;

protected:
    void released(bool inside) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static std::optional<QUrl> flagUrl(const QString &icon);
    void showFlag(const QUrl &url, const QPixmap &flag);
    void layOutContent();

    std::optional<ServerModel> m_serverModel;
    RemoteImageSource *m_imageSource = nullptr;
    QUrl m_requestedFlag;
    ImageView *const m_countryImageView;
    QLabel *const m_countryNameLabel;
    SignalView *const m_signalLevelView;
    ImageView *const m_arrowImageView;
};
