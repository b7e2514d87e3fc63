#pragma once

#include <QWidget>

class EditableTextField;
class ImageView;
class QHBoxLayout;
class QLabel;
class TopCardView;
class VelButton;
class VelRadioButton;

// The login screen's content: the white card with the logo, the name, the code field, the login
// button and the two options, and below it the purchase hint and button. It only draws; the
// controller handles the actions.
class LoginView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginView)

public:
    static constexpr int cardHeight = 405;
    static constexpr int sideMargin = 53;
    static constexpr int controlHeight = 48;

    explicit LoginView(QWidget *parent = nullptr);

    TopCardView *roundetConatinerView() const { return m_roundetConatinerView; }
    ImageView *logoImageView() const { return m_logoImageView; }
    QLabel *appName() const { return m_appName; }
    QWidget *textFieldView() const { return m_textFieldView; }
    EditableTextField *codeTextField() const { return m_codeTextField; }
    VelButton *loginButton() const { return m_loginButton; }
    QWidget *stackView() const { return m_stackView; }
    VelRadioButton *rememberRadioButton() const { return m_rememberRadioButton; }
    VelRadioButton *autorunRadioButton() const { return m_autorunRadioButton; }
    VelButton *buyVpnButton() const { return m_buyVpnButton; }
    QLabel *tryVpnLabel() const { return m_tryVpnLabel; }
    QLabel *enterCodeLabel() const { return m_enterCodeLabel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    TopCardView *const m_roundetConatinerView;
    ImageView *const m_logoImageView;
    QLabel *const m_appName;
    QWidget *const m_textFieldView;
    EditableTextField *const m_codeTextField;
    VelButton *const m_loginButton;
    QWidget *const m_stackView;
    VelRadioButton *const m_rememberRadioButton;
    VelRadioButton *const m_autorunRadioButton;
    VelButton *const m_buyVpnButton;
    QLabel *const m_tryVpnLabel;
    QLabel *const m_enterCodeLabel;
};
