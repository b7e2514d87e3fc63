#pragma once

#include <QWidget>

class AttributedLabel;
class ImageView;
class QLabel;

// The launch screen's picture: the logo, the application's name, an illustration, the pitch with
// its blue word and a short description. The pitch's font size fits the label (16 to 24) on every
// layout pass, so longer translations stay inside it.
class LaunchView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LaunchView)

public:
    explicit LaunchView(QWidget *parent = nullptr);

    ImageView *logoImageView() const { return m_logoImageView; }
    QLabel *appName() const { return m_appName; }
    ImageView *onboardingImageView() const { return m_onboardingImageView; }
    AttributedLabel *webSecurelyLabel() const { return m_webSecurelyLabel; }
    AttributedLabel *descriptionLabel() const { return m_descriptionLabel; }

    static constexpr int smallestPitchSize = 16;
    static constexpr int largestPitchSize = 24;

    // The pitch size for the text in a label of that size: the largest of 16 to 24 whose lines all
    // fit, 16 when none does.
    static int fittingPitchSize(const QString &text, const QFont &font, QSize labelSize);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutSubviews();
    void fitPitchFont();

    ImageView *const m_logoImageView;
    QLabel *const m_appName;
    ImageView *const m_onboardingImageView;
    AttributedLabel *const m_webSecurelyLabel;
    AttributedLabel *const m_descriptionLabel;
};
