/*
 * Keeps the registered hint presenter in a file-level pointer that starts as nullptr.
 */
#include "HintPresenter.h"

namespace {

HintPresenter *registeredPresenter = nullptr;

} // namespace

HintPresenter *HintPresenter::shared()
{
    return registeredPresenter;
}

void HintPresenter::setShared(HintPresenter *presenter)
{
    registeredPresenter = presenter;
}
