#include "platform/dialogstack.h"

#include <QWidget>

#include <windows.h>

namespace quillon {

namespace {
// Marks a dialog this file put on top, so that it comes down again when nothing of the
// program stays on top any longer.
const wchar_t* const kRaised = L"QuillonRaisedOverOwnWindows";

HHOOK hook = nullptr;

bool staysOnTop(HWND window) {
    return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

struct Search {
    HWND besides;
    bool found = false;
};

BOOL CALLBACK findOnTop(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (window != search->besides && ::IsWindowVisible(window) && staysOnTop(window)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// A window of the program that another one owns (a dialog, a box, the save dialog) is
// about to become the active one: it joins the windows that stay on top while one of the
// program's does, as the system does not do for a window owned by one that stays on top.
LRESULT CALLBACK beforeActivation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        if (::GetWindow(window, GW_OWNER)) {
            Search search{window};
            ::EnumThreadWindows(::GetCurrentThreadId(), findOnTop,
                                reinterpret_cast<LPARAM>(&search));
            const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
            if (search.found && !staysOnTop(window)) {
                ::SetPropW(window, kRaised, reinterpret_cast<HANDLE>(1));
                ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, flags);
            } else if (!search.found && ::GetPropW(window, kRaised)) {
                ::RemovePropW(window, kRaised);
                ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
            }
        }
    }
    return ::CallNextHookEx(hook, code, wParam, lParam);
}
} // namespace

void keepDialogsAboveOwnWindows() {
    if (!hook)
        hook = ::SetWindowsHookExW(WH_CBT, beforeActivation, nullptr, ::GetCurrentThreadId());
}

void showUnderDialogs(QWidget* window) {
    const char* const shownOnce = "quillonShownUnderDialogs";
    const bool first = !window->property(shownOnce).toBool();
    window->show();
    window->setProperty(shownOnce, true);
    // A change of place that leaves out SWP_NOACTIVATE, which is what Wine waits for;
    // the window that was active is active again at once.
    if (first) {
        const HWND shown = reinterpret_cast<HWND>(window->winId());
        const HWND active = ::GetActiveWindow();
        ::SetWindowPos(shown, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        if (active && active != shown)
            ::SetActiveWindow(active);
    }
}

} // namespace quillon
