#pragma once
// One place that watches every window of the program, so that a hot button
// can lose its look when the mouse goes elsewhere without telling it, and
// floating bars can follow activation, showing and destruction of windows.
// Callbacks register for kinds of events; the application-wide event filter
// exists only while someone listens.
#include <QtGlobal>

#include <functional>

class QObject;

enum class HookKind { ActivateApp = 0, WindowPosChanged = 1, DestroyingWindow = 2, MouseMove = 3 };

using HookKinds = unsigned;
constexpr HookKinds hookKind(HookKind k)
{
    return 1u << static_cast<unsigned>(k);
}

// ActivateApp: (kind, nullptr, 1 when the program became active else 0, 0).
// WindowPosChanged: (kind, the top-level QWidget moved, resized, shown,
// hidden or minimised, the QEvent::Type, 0).
// DestroyingWindow: (kind, the top-level QWidget being destroyed: compare
// only, it is no longer whole, 0, 0).
// MouseMove: (kind, the QWindow that got a real mouse move, 0, the
// QMouseEvent* of that move).
using WindowHookCallback = void (*)(HookKind kind, QObject* window, qintptr wParam, qintptr lParam);

// Registering a callback again counts up; it stays until removed as often as
// added. Each registration remembers its own kinds, so removal lowers
// exactly what that registration raised.
void AddHookProc(WindowHookCallback callback, HookKinds kinds);
// Removing a callback that is not registered does nothing.
void RemoveHookProc(WindowHookCallback callback);

// 0: activation and window positions, 1: destruction, 2: mouse moves.
int HookUseCount(int hook);
bool HookInstalled(int hook);

// True while one of the program's windows is active. Tests replace the probe
// because offscreen activation is not dependable.
bool IsApplicationActive();
void SetApplicationActiveProbe(std::function<bool()> probe);

// The program became active or inactive; reached from Qt's application state
// and callable by tests.
void NotifyApplicationActivation(bool active);
