#pragma once

class QWidget;

// Whether a shown window can be seen at all, which the toolkit does not tell: a window that other
// windows cover whole stays "exposed". On X11 the window manager publishes its stacking order
// (_NET_CLIENT_LIST_STACKING), and the windows above ours that are mapped tell whether any part of it
// is left to see. Wayland keeps other clients' windows from us, so there a shown window never counts
// as covered: taking "not the active window" for covered would flip the tray's item to "show" as soon
// as the tray itself takes the focus.
class WindowOcclusion final
{
public:
    WindowOcclusion() = delete;

    // True when the top-level window is shown but nothing of it can be seen.
    static bool isCovered(const QWidget *window);
};
