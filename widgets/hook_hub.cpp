/*
 * Keeps one process-wide table of callbacks and the kinds of window events each wants, and
 * installs an application event filter only while at least one of three hook counters is above
 * zero. AddHookProc and RemoveHookProc adjust `registrations` and `useCounts` together, then
 * updateInstallation creates or deletes the HookHub. The hub turns Qt events and application-state
 * changes into `dispatch` calls. `dispatch` hands each event to every callback whose combined
 * kinds include it. All state lives in namespace-level variables, so every caller in the program
 * shares one hub.
 */
#include "hook_hub.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// One entry per distinct callback pointer; repeated registrations of the same pointer stack their
// kinds here instead of adding entries.
struct Registration
{
    WindowHookCallback Callback = nullptr;
    // The kinds of each registration still in force, oldest first.
    std::vector<HookKinds> Kinds;

    // The union of every registration's kinds still in force. For example, {ActivateApp} plus
    // {MouseMove} gives both bits, so `dispatch` reaches the callback for either kind.
    HookKinds all() const
    {
        HookKinds k = 0;
        for (HookKinds r : Kinds)
            k |= r;
        return k;
    }
};

constexpr int HookCount = 3;

// Plain data only: the hub object itself lives under the application.
std::vector<Registration> registrations;
// Indexed by hook number, as mapped by kindsOfHook: 0 for activation and window positions, 1 for
// destruction, 2 for mouse moves. Each counts the registrations that asked for any kind of that
// hook.
int useCounts[HookCount] = {0, 0, 0};
// Set only through SetApplicationActiveProbe; while empty, IsApplicationActive asks Qt for an
// active window.
std::function<bool()> activeProbe;

// A registration raises counter h when its kinds overlap kindsOfHook[h]. Asking for both
// ActivateApp and WindowPosChanged therefore raises counter 0 only once.
constexpr HookKinds kindsOfHook[HookCount] = {
    hookKind(HookKind::ActivateApp) | hookKind(HookKind::WindowPosChanged),
    hookKind(HookKind::DestroyingWindow),
    hookKind(HookKind::MouseMove),
};

void dispatch(HookKind kind, QObject* window, qintptr wParam, qintptr lParam)
{
    // A callback may register or remove callbacks; walk a snapshot and skip
    // those gone meanwhile.
    std::vector<WindowHookCallback> targets;
    for (const Registration& r : registrations)
        if (r.all() & hookKind(kind))
            targets.push_back(r.Callback);
    for (WindowHookCallback cb : targets) {
        // A callback registered again in between still counts as present, because only the pointer
        // is compared.
        const bool still = std::any_of(registrations.begin(), registrations.end(),
                                       [cb](const Registration& r) { return r.Callback == cb; });
        if (still)
            cb(kind, window, wParam, lParam);
    }
}

class HookHub : public QObject
{
public:
    explicit HookHub(QObject* parent)
        : QObject(parent)
    {
        // Application activation reaches callbacks through NotifyApplicationActivation, the same
        // entry tests use.
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [](Qt::ApplicationState state) { NotifyApplicationActivation(state == Qt::ApplicationActive); });
        qApp->installEventFilter(this);
    }
    ~HookHub() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Sees every event of the program: decide on the type first.
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            // Only top-level widgets are reported. The counter test comes before the widget test,
            // so events pass through cheaply while no one listens for positions or destruction.
            if ((useCounts[0] > 0 || useCounts[1] > 0) && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
                // A window is watched for destruction the first time it is shown while someone
                // listens for destruction.
                if (useCounts[1] > 0 && e->type() == QEvent::Show)
                    watchDestruction(o);
                // The QEvent::Type travels as wParam, so callbacks can tell a move from a resize,
                // show, hide or state change.
                if (useCounts[0] > 0)
                    dispatch(HookKind::WindowPosChanged, o, e->type(), 0);
            }
            break;
        case QEvent::MouseMove:
            // Only real moves, once each: Qt re-sends them to widgets, and
            // sent moves are not the user's.
            if (useCounts[2] > 0 && e->spontaneous() && o->isWindowType())
                dispatch(HookKind::MouseMove, o, 0, reinterpret_cast<qintptr>(e));
            break;
        default:
            break;
        }
        // Never consumes an event; the filter only observes.
        return false;
    }

private:
    void watchDestruction(QObject* window)
    {
        // The set keeps one destroyed connection per window even though it is shown many times.
        if (m_watched.contains(window))
            return;
        m_watched.insert(window);
        connect(window, &QObject::destroyed, this, [this](QObject* gone) {
            // The pointer is only removed, never dereferenced, since the object is
            // mid-destruction.
            m_watched.remove(gone);
            if (useCounts[1] > 0)
                dispatch(HookKind::DestroyingWindow, gone, 0, 0);
        });
    }

    QSet<QObject*> m_watched;
};

HookHub* hub = nullptr;

void updateInstallation()
{
    const bool needed = std::any_of(std::begin(useCounts), std::end(useCounts), [](int c) { return c > 0; });
    // Without a QApplication nothing is installed; a later Add or Remove call tries again.
    if (needed && !hub && qApp) {
        // Parented to the application, so it dies with it, and the destroyed handler then resets
        // `hub`.
        hub = new HookHub(qApp);
        QObject::connect(hub, &QObject::destroyed, [] { hub = nullptr; });
    } else if (!needed && hub) {
        // The destroyed connection made at creation resets `hub` to nullptr here.
        delete hub;
    }
}

} // namespace

void AddHookProc(WindowHookCallback callback, HookKinds kinds)
{
    auto it = std::find_if(registrations.begin(), registrations.end(),
                           [callback](const Registration& r) { return r.Callback == callback; });
    if (it == registrations.end()) {
        registrations.push_back({callback, {}});
        it = registrations.end() - 1;
    }
    // Each call appends its own kinds, so RemoveHookProc can later lower exactly these counters.
    it->Kinds.push_back(kinds);
    for (int h = 0; h < HookCount; ++h)
        if (kinds & kindsOfHook[h])
            ++useCounts[h];
    updateInstallation();
}

void RemoveHookProc(WindowHookCallback callback)
{
    auto it = std::find_if(registrations.begin(), registrations.end(),
                           [callback](const Registration& r) { return r.Callback == callback; });
    if (it == registrations.end())
        return;
    // Removal takes back the most recently added kinds of that callback.
    const HookKinds kinds = it->Kinds.back();
    it->Kinds.pop_back();
    if (it->Kinds.empty())
        registrations.erase(it);
    for (int h = 0; h < HookCount; ++h)
        if ((kinds & kindsOfHook[h]) && useCounts[h] > 0)
            --useCounts[h];
    updateInstallation();
}

int HookUseCount(int hook)
{
    // Any index outside 0..2 reads as zero.
    return hook >= 0 && hook < HookCount ? useCounts[hook] : 0;
}

bool HookInstalled(int hook)
{
    // Counters can be positive while the hub is absent, for example when AddHookProc ran before
    // the QApplication existed.
    return HookUseCount(hook) > 0 && hub != nullptr;
}

bool IsApplicationActive()
{
    if (activeProbe)
        return activeProbe();
    return QApplication::activeWindow() != nullptr;
}

void SetApplicationActiveProbe(std::function<bool()> probe)
{
    activeProbe = std::move(probe);
}

void NotifyApplicationActivation(bool active)
{
    // Activation goes to callbacks only while counter 0 is in use; window is nullptr and wParam is
    // 1 or 0.
    if (useCounts[0] > 0)
        dispatch(HookKind::ActivateApp, nullptr, active ? 1 : 0, 0);
}
