#pragma once

#include <QString>

// Where controls show a hint near the pointer: the application's progress overlay implements it and
// registers itself as the shared presenter. Until one is registered, hints are not shown.
class HintPresenter
{
public:
    virtual ~HintPresenter() = default;

    // Shows the text a little below the pointer until hide() or another show.
    virtual void showHint(const QString &text) = 0;
    // Removes whatever is shown, with a fade when animated.
    virtual void hide(bool animated) = 0;

    // The registered presenter, or nullptr.
    static HintPresenter *shared();
    // Registers the presenter (not owned; pass nullptr before it is destroyed).
    static void setShared(HintPresenter *presenter);
};
