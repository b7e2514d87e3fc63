#pragma once

#include <QWidget>

class ConnectButton;
class ConnectionProgressView;
class IconButton;
class ImageView;
class ProgressBar;
class QLabel;
class SelectLocationButton;
class TopCardView;

// The main screen's content: the white card with the name, share and logout, the status pill and the
// access code row; below it the selected server, the connect button with its progress bar, the public
// address block and, at the bottom, settings, the time left and the store. It only draws; the
// controller drives it.
class MainView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainView)

public:
    // The flag beside the public address's location, in logical pixels.
    static constexpr QSize flagSize{20, 15};

    explicit MainView(QWidget *parent = nullptr);

    // True while the last tunnel status is connected.
    bool isConnected() const { return m_isConnected; }
    void setConnected(bool connected) { m_isConnected = connected; }

    TopCardView *roundetTopView() const { return m_roundetTopView; }
    QWidget *logoContainerView() const { return m_logoContainerView; }
    ImageView *logoImageView() const { return m_logoImageView; }
    QLabel *appName() const { return m_appName; }
    IconButton *shareButton() const { return m_shareButton; }
    IconButton *logoutButton() const { return m_logoutButton; }
    ConnectionProgressView *progressView() const { return m_progressView; }
    QLabel *youCodeLabel() const { return m_youCodeLabel; }
    QLabel *codeLabel() const { return m_codeLabel; }
    IconButton *copyCodeButton() const { return m_copyCodeButton; }
    IconButton *qrCodeButton() const { return m_qrCodeButton; }
    QLabel *selectLocationLabel() const { return m_selectLocationLabel; }
    SelectLocationButton *selectLocationButton() const { return m_selectLocationButton; }
    ConnectButton *connectButton() const { return m_connectButton; }
    ProgressBar *prgressBar() const { return m_prgressBar; }
    QLabel *progressBarLabel() const { return m_progressBarLabel; }
    QWidget *addressConteinerView() const { return m_addressConteinerView; }
    QLabel *yourLocationLabel() const { return m_yourLocationLabel; }
    ImageView *yourLocationFlagImageView() const { return m_yourLocationFlagImageView; }
    QLabel *yourAddressLocationLabel() const { return m_yourAddressLocationLabel; }
    QLabel *yourIPAddress() const { return m_yourIPAddress; }
    QLabel *ipAddressLabel() const { return m_ipAddressLabel; }
    IconButton *copyIpAddressButton() const { return m_copyIpAddressButton; }
    IconButton *settingButton() const { return m_settingButton; }
    IconButton *storeButton() const { return m_storeButton; }
    ImageView *timeImageView() const { return m_timeImageView; }
    QLabel *remainingLabel() const { return m_remainingLabel; }

    // Shows or hides every part of the public address block.
    void setAddressBlockVisible(bool visible);
    // Shows or hides the progress bar with its label.
    void setProgressBarVisible(bool visible);
    // Places the elements again after a text changed its width.
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutCard(int width);
    void layOutBody(int width);
    void layOutAddress(int width, int top);
    void layOutBottom(int width);

    bool m_isConnected = false;
    TopCardView *const m_roundetTopView;
    QWidget *const m_logoContainerView;
    ImageView *const m_logoImageView;
    QLabel *const m_appName;
    IconButton *const m_shareButton;
    IconButton *const m_logoutButton;
    ConnectionProgressView *const m_progressView;
    QLabel *const m_youCodeLabel;
    QLabel *const m_codeLabel;
    IconButton *const m_copyCodeButton;
    IconButton *const m_qrCodeButton;
    QLabel *const m_selectLocationLabel;
    SelectLocationButton *const m_selectLocationButton;
    ConnectButton *const m_connectButton;
    ProgressBar *const m_prgressBar;
    QLabel *const m_progressBarLabel;
    QWidget *const m_addressConteinerView;
    QLabel *const m_yourLocationLabel;
    ImageView *const m_yourLocationFlagImageView;
    QLabel *const m_yourAddressLocationLabel;
    QLabel *const m_yourIPAddress;
    QLabel *const m_ipAddressLabel;
    IconButton *const m_copyIpAddressButton;
    IconButton *const m_settingButton;
    IconButton *const m_storeButton;
    ImageView *const m_timeImageView;
    QLabel *const m_remainingLabel;
};
