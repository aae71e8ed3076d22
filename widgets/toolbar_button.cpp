/*
 * Implements a toolbar button that draws its own frame, glyph, caption and dropdown arrow and
 * drives its own up, hot, pressed, latched and disabled states. All instances share file-level
 * state: the single hot button, a 125 ms timer that polls whether the cursor has left it, the
 * cached dither brush, and an instance count that frees the shared objects with the last button. A
 * left press shows the button pressed, and a release inside the button area calls click(). click()
 * toggles the group latch, shows any dropdown menu or sets the dialog's result, and calls
 * fireClick(), which runs a linked action before emitting clicked. TToolbarButtonActionLink keeps
 * caption, checked, enabled, hint, image index, help context and visibility in step with an action
 * while each still matches it.
 */
#include "toolbar_button.h"

#include "form_keys.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

namespace {

// Shared by all buttons; created by the first, freed with the last.
TToolbarButton* hot = nullptr;
// Polls the cursor while a button is hot, to catch leaves that no mouse move reports.
QTimer* hotCheckTimer = nullptr;
// Checkerboard brush for a latched, highlighted button; the two colours it was built from are kept
// so a palette change can tell whether it is stale.
QImage* ditherPattern = nullptr;
QRgb ditherFace = 0;
QRgb ditherHighlight = 0;
int instances = 0;
// When set, replaces the platform lookup of the widget under the cursor in every hot test.
std::function<QWidget*()> cursorProbe;

QWidget* widgetUnderCursor()
{
    if (cursorProbe)
        return cursorProbe();
    return QApplication::widgetAt(QCursor::pos());
}

const QImage& dither()
{
    // Built on first use: an 8x8 pattern with highlight pixels where x and y are both even or both
    // odd, and face pixels elsewhere.
    if (!ditherPattern) {
        ditherFace = sysQColor(SysColor::BtnFace).rgb();
        ditherHighlight = sysQColor(SysColor::BtnHighlight).rgb();
        ditherPattern = new QImage(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ditherPattern->setPixel(x, y, (x % 2) == (y % 2) ? ditherHighlight : ditherFace);
    }
    return *ditherPattern;
}

} // namespace

// Asked by showDropdown where the button's dock lies; when unset, the menu opens below the button.
std::function<int(QWidget*)> DockPositionQuery;

TToolbarButton::TToolbarButton(QWidget* parent)
    : QWidget(parent)
{
    init();
}

TToolbarButton::TToolbarButton(const QString& caption, QWidget* parent)
    : QWidget(parent)
{
    init();
    setText(caption);
}

void TToolbarButton::init()
{
    // Default size is 23 by 22; sizeHint returns the current size, so this size stands until
    // something changes it.
    resize(23, 22);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true); // moves without a button held make it hot
    updateOpaqueStyle();
    ++instances;
    // The first button creates the shared timer, connected without a receiver object to the static
    // hotCheckTick.
    if (!hotCheckTimer) {
        hotCheckTimer = new QTimer;
        hotCheckTimer->setInterval(125);
        QObject::connect(hotCheckTimer, &QTimer::timeout, &TToolbarButton::hotCheckTick);
    }
    // Every button registers the same static hook for app activation and mouse moves; hookProc
    // acts only on the shared hot button.
    AddHookProc(&TToolbarButton::hookProc, hookKind(HookKind::ActivateApp) | hookKind(HookKind::MouseMove));
}

TToolbarButton::~TToolbarButton()
{
    // Disconnected first, so none of these lambdas, which use this button's members, can run while
    // the button is being destroyed.
    disconnect(m_actionGone);
    disconnect(m_imagesChanged);
    disconnect(m_imagesGone);
    // A destroyed button must not stay in the shared pointer, which the timer and the hook
    // dereference.
    if (hot == this) {
        hot = nullptr;
        hotCheckTimer->stop();
    }
    RemoveHookProc(&TToolbarButton::hookProc);
    // The last button frees the shared timer and dither pattern; the next button created builds
    // them again.
    if (--instances == 0) {
        delete hotCheckTimer;
        hotCheckTimer = nullptr;
        delete ditherPattern;
        ditherPattern = nullptr;
    }
}

TToolbarButton* TToolbarButton::hotButton()
{
    return hot;
}

void TToolbarButton::setCursorProbe(std::function<QWidget*()> probe)
{
    cursorProbe = std::move(probe);
}

int TToolbarButton::instanceCount()
{
    return instances;
}

void TToolbarButton::hookProc(HookKind kind, QObject*, qintptr wParam, qintptr lParam)
{
    if (!hot)
        return;
    if (kind == HookKind::ActivateApp) {
        // An activation hook with wParam 0 drops the hot state, unless the button keeps its border
        // while the application is inactive.
        if (wParam == 0 && !hot->m_showBorderWhenInactive)
            hot->leaveHot();
    } else if (kind == HookKind::MouseMove) {
        // For a mouse move, lParam carries the QMouseEvent; the hot state ends as soon as the
        // widget under that point is another one.
        const auto* e = reinterpret_cast<const QMouseEvent*>(lParam);
        QWidget* under = cursorProbe ? cursorProbe() : QApplication::widgetAt(e->globalPosition().toPoint());
        if (under != hot)
            hot->leaveHot();
    }
}

void TToolbarButton::hotCheckTick()
{
    if (hot && widgetUnderCursor() != hot)
        hot->leaveHot();
}

// Setters: store, then repaint or resize.

void TToolbarButton::setAlignment(Qt::Alignment a)
{
    // Only horizontal alignment is kept; paintEvent always centres the caption vertically.
    m_alignment = a & Qt::AlignHorizontal_Mask;
    refresh();
}

void TToolbarButton::setAllowAllUp(bool on)
{
    m_allowAllUp = on;
    groupUpdate();
}

void TToolbarButton::setColor(WinColor c)
{
    m_color = c;
    refresh();
}

void TToolbarButton::setGroupIndex(int index)
{
    m_groupIndex = index;
    groupUpdate();
}

void TToolbarButton::setDisplayMode(TButtonDisplayMode m)
{
    m_displayMode = m;
    refresh();
}

void TToolbarButton::setDown(bool on)
{
    // A button outside any group can never latch down.
    if (m_groupIndex == 0)
        on = false;
    if (on == m_down)
        return;
    // A latched button is released here only when its group allows all up; other members of the
    // group release it through groupUpdate instead. Example: A and B are in group 1 without
    // AllowAllUp and A is down; setDown(false) on A does nothing, while setDown(true) on B
    // releases A.
    if (m_down && !m_allowAllUp)
        return;
    m_down = on;
    // A disabled button keeps the disabled look even while latched; changeEvent restores exclusive
    // or up when it is enabled again.
    if (!isEnabled())
        m_state = bdsDisabled;
    else
        m_state = on ? bdsExclusive : bdsUp;
    refresh();
    // Only going down releases the rest of the group.
    if (on)
        groupUpdate();
}

void TToolbarButton::groupUpdate()
{
    // A group is the set of siblings under the same parent that share the same nonzero index.
    if (m_groupIndex == 0 || !parentWidget())
        return;
    for (QObject* o : parentWidget()->children()) {
        auto* b = qobject_cast<TToolbarButton*>(o);
        if (!b || b == this || b->m_groupIndex != m_groupIndex)
            continue;
        // At most one button per group stays down: a sibling that is down alongside this one is
        // released directly, without its own setDown checks.
        if (b->m_down && m_down) {
            b->m_down = false;
            b->m_state = b->isEnabled() ? bdsUp : bdsDisabled;
            b->refresh();
        }
        // AllowAllUp is shared by the whole group and copied from whichever button last ran this.
        b->m_allowAllUp = m_allowAllUp;
    }
}

void TToolbarButton::updateHasDropdown()
{
    const bool has = m_dropdownAlways || m_dropdownMenu;
    if (has == m_hasDropdown)
        return;
    m_hasDropdown = has;
    // The change only shows when an arrow or combo part is drawn.
    if (m_dropdownArrow || m_dropdownCombo)
        refresh();
}

void TToolbarButton::setDropdownAlways(bool on)
{
    m_dropdownAlways = on;
    updateHasDropdown();
}

void TToolbarButton::setDropdownArrow(bool on)
{
    m_dropdownArrow = on;
    refresh();
}

void TToolbarButton::setDropdownArrowWidth(int w)
{
    w = std::max(w, 7);
    if (w == m_dropdownArrowWidth)
        return;
    const int diff = w - m_dropdownArrowWidth;
    m_dropdownArrowWidth = w;
    // In combo mode the button grows or shrinks by the change, so the main part keeps its width.
    // Example: 35 wide with an arrow of 11, set to 13, becomes 37 wide.
    if (m_dropdownCombo)
        resize(std::max(1, width() + diff), height());
    refresh();
}

void TToolbarButton::setDropdownCombo(bool on)
{
    if (on == m_dropdownCombo)
        return;
    m_dropdownCombo = on;
    // The combo part is the arrow width plus 2 pixels, added to or taken from the current width;
    // the width never drops below 1.
    const int part = m_dropdownArrowWidth + 2;
    resize(std::max(1, on ? width() + part : width() - part), height());
    refresh();
}

void TToolbarButton::setDropdownMenu(QMenu* menu)
{
    m_dropdownMenu = menu; // a QPointer: a deleted menu clears itself
    updateHasDropdown();
}

void TToolbarButton::setText(const QString& caption)
{
    m_caption = caption;
    // Alt and the underlined letter click the button, as the form's
    // accelerator handling did.
    for (QShortcut* old : findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    // Every direct-child shortcut was deleted above, so only the one for the current caption's
    // underlined letter remains.
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (!mnemonic.isEmpty()) {
        auto* shortcut = new QShortcut(mnemonic, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // Clicks only when a caption is shown and the button is enabled and visible, the same
            // checks dialogChar makes.
            if (m_displayMode != dmGlyphOnly && isEnabled() && isVisible())
                click();
        });
    }
    refresh();
}

void TToolbarButton::setFlat(bool on)
{
    m_flat = on;
    updateOpaqueStyle();
    refresh();
}

void TToolbarButton::setGlyph(const QImage& strip)
{
    m_glyph.setGlyph(strip);
    refresh();
}

void TToolbarButton::setGlyphMask(const QImage& mask)
{
    m_glyph.setGlyphMask(mask);
    refresh();
}

void TToolbarButton::setHighlightWhenDown(bool on)
{
    m_highlightWhenDown = on;
    if (m_down)
        refresh();
}

void TToolbarButton::setImages(TCustomImageList* list)
{
    if (list == m_glyph.imageList())
        return;
    disconnect(m_imagesChanged);
    disconnect(m_imagesGone);
    if (list) {
        // A changed list clears the button's cached images so they are rebuilt from it.
        m_imagesChanged = connect(list, &TCustomImageList::changed, this, [this] {
            m_glyph.clearImages();
            refresh();
        });
        m_imagesGone = connect(list, &QObject::destroyed, this, [this] {
            // The list is half gone: only our side is undone.
            m_glyph.setImageList(nullptr);
            refresh();
        });
    }
    m_glyph.setImageList(list);
    refresh();
}

void TToolbarButton::setImageIndex(int index)
{
    if (index == m_glyph.imageIndex())
        return;
    m_glyph.setImageIndex(index);
    // Repaints only when the glyph comes from an image list.
    if (m_glyph.usingImageList())
        refresh();
}

void TToolbarButton::setLayout(TButtonLayout l)
{
    m_layout = l;
    refresh();
}

void TToolbarButton::setMargin(int m)
{
    // Values below -1 are ignored.
    if (m < -1)
        return;
    m_margin = m;
    refresh();
}

void TToolbarButton::setNoBorder(bool on)
{
    m_noBorder = on;
    refresh();
}

void TToolbarButton::setNumGlyphs(int n)
{
    // The glyph strip holds 1 to 5 images; counts outside that range are clamped.
    n = std::clamp(n, 1, 5);
    if (n == m_glyph.numGlyphs())
        return;
    m_glyph.setNumGlyphs(n);
    refresh();
}

void TToolbarButton::setOldDisabledStyle(bool on)
{
    m_oldDisabledStyle = on;
    m_glyph.setOldDisabledStyle(on);
    refresh();
}

void TToolbarButton::setOpaque(bool on)
{
    m_opaque = on;
    updateOpaqueStyle();
    refresh();
}

void TToolbarButton::setSpacing(int s)
{
    m_spacing = s;
    refresh();
}

void TToolbarButton::setWordWrap(bool on)
{
    m_wordWrap = on;
    refresh();
}

void TToolbarButton::updateOpaqueStyle()
{
    // A transparent flat button lets Qt paint the parent behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent, m_opaque || !m_flat);
}

void TToolbarButton::refresh()
{
    update();
}

QSize TToolbarButton::sizeHint() const
{
    return size();
}

// Action.

bool TToolbarButtonActionLink::IsCaptionLinked() const
{
    // Each Is*Linked test adds to the base test that the button's value still equals the action's,
    // so a property changed on the button itself stops following the action.
    return TActionLink::IsCaptionLinked() && m_client->text() == Action()->Caption();
}

bool TToolbarButtonActionLink::IsCheckedLinked() const
{
    return TActionLink::IsCheckedLinked() && m_client->down() == Action()->Checked();
}

bool TToolbarButtonActionLink::IsEnabledLinked() const
{
    return TActionLink::IsEnabledLinked() && m_client->ownEnabled() == Action()->Enabled();
}

bool TToolbarButtonActionLink::IsHelpContextLinked() const
{
    return TActionLink::IsHelpContextLinked() && m_client->helpContext() == Action()->HelpContext();
}

bool TToolbarButtonActionLink::IsHintLinked() const
{
    return TActionLink::IsHintLinked() && m_client->toolTip() == Action()->Hint();
}

bool TToolbarButtonActionLink::IsImageIndexLinked() const
{
    return TActionLink::IsImageIndexLinked() && m_client->imageIndex() == Action()->ImageIndex();
}

bool TToolbarButtonActionLink::IsVisibleLinked() const
{
    return TActionLink::IsVisibleLinked() && m_client->ownVisible() == Action()->Visible();
}

void TToolbarButtonActionLink::SetCaption(const QString& value)
{
    if (IsCaptionLinked())
        m_client->setText(value);
}

void TToolbarButtonActionLink::SetChecked(bool value)
{
    if (IsCheckedLinked())
        m_client->setDown(value);
}

void TToolbarButtonActionLink::SetEnabled(bool value)
{
    if (IsEnabledLinked())
        m_client->setEnabled(value);
}

void TToolbarButtonActionLink::SetHelpContext(int value)
{
    if (IsHelpContextLinked())
        m_client->setHelpContext(value);
}

void TToolbarButtonActionLink::SetHint(const QString& value)
{
    if (IsHintLinked())
        m_client->setToolTip(value);
}

void TToolbarButtonActionLink::SetImageIndex(int value)
{
    if (IsImageIndexLinked())
        m_client->setImageIndex(value);
}

void TToolbarButtonActionLink::SetVisible(bool value)
{
    // Visibility is set only when it differs, so no extra show or hide is sent.
    if (IsVisibleLinked() && m_client->ownVisible() != value)
        m_client->setVisible(value);
}

TBasicAction* TToolbarButton::action() const
{
    return m_actionLink ? m_actionLink->Action() : nullptr;
}

void TToolbarButton::setAction(TBasicAction* action)
{
    if (action == this->action())
        return;
    disconnect(m_actionGone);
    if (!action) {
        m_actionLink.reset();
        return;
    }
    if (!m_actionLink) {
        // The link is created once and reused for later actions; its change handler ignores
        // senders other than the current action.
        m_actionLink = std::make_unique<TToolbarButtonActionLink>(this);
        m_actionLink->OnChange = [this](TBasicAction* sender) {
            if (sender == this->action())
                ActionChange(sender, false);
        };
    }
    m_actionLink->setAction(action);
    // A deleted action only drops the link; the button keeps its last property values.
    m_actionGone = connect(action, &QObject::destroyed, this, [this] { m_actionLink.reset(); });
    ActionChange(action, false);
}

void TToolbarButton::ActionChange(TBasicAction* sender, bool CheckDefaults)
{
    if (!sender)
        return;
    QPointer<TToolbarButton> self(this);
    // With CheckDefaults true, a property is taken only while it still has its default: caption
    // empty or equal to the object name, enabled, no tooltip, visible, not down, help context 0,
    // image index -1.
    if (!CheckDefaults || m_caption.isEmpty() || m_caption == objectName())
        setText(sender->Caption());
    if (!CheckDefaults || ownEnabled())
        setEnabled(sender->Enabled());
    if (!CheckDefaults || toolTip().isEmpty())
        setToolTip(sender->Hint());
    if ((!CheckDefaults || ownVisible()) && ownVisible() != sender->Visible())
        setVisible(sender->Visible());
    // The setters above can run handlers that delete the button, so self is checked before any
    // member is used again.
    if (!self)
        return;
    if (!CheckDefaults || !m_down)
        setDown(sender->Checked());
    if (!CheckDefaults || m_helpContext == 0)
        setHelpContext(sender->HelpContext());
    if (!CheckDefaults || imageIndex() == -1)
        setImageIndex(sender->ImageIndex());
}

void TToolbarButton::AssignTo(TBasicAction* dest) const
{
    if (!dest)
        return;
    dest->setEnabled(ownEnabled());
    dest->setHint(toolTip());
    dest->setCaption(m_caption);
    dest->setVisible(ownVisible());
    dest->setChecked(m_down);
}

void TToolbarButton::fireClick()
{
    // The linked action runs as the button's own click handler would.
    QPointer<TToolbarButton> self(this);
    // A handler run by the action may delete the button, so clicked is emitted only if the button
    // survives.
    if (m_actionLink) {
        m_actionLink->Execute();
        if (!self)
            return;
    }
    emit clicked();
}

// Hot tracking.

void TToolbarButton::becomeHotIfUnderCursor(QWidget* under)
{
    // Only the button under the cursor can become hot, and only when it is not hot already.
    if (hot == this || under != this)
        return;
    // Only one button is hot at a time: the previous one leaves first.
    if (hot)
        hot->leaveHot();
    if (m_showBorderWhenInactive || IsApplicationActive()) {
        hot = this;
        hotCheckTimer->start();
        enterHot();
    }
}

void TToolbarButton::enterHot()
{
    if (!isEnabled() || m_isHot)
        return;
    m_isHot = true;
    if (m_state == bdsUp)
        m_state = bdsHot;
    // Only flat buttons and five-glyph strips look different when hot, so only they repaint.
    if (m_flat || m_glyph.numGlyphs() == 5)
        refresh();
    emit mouseEnter();
}

void TToolbarButton::leaveHot()
{
    // A held left button keeps the button hot while the cursor is dragged off, so the release can
    // still decide between click and cancel.
    if (!isEnabled() || !m_isHot || m_leftButtonHeld)
        return;
    m_isHot = false;
    if (hot == this) {
        hot = nullptr;
        hotCheckTimer->stop();
    }
    const TButtonDrawState before = m_state;
    // The pressed look is dropped, except while click() runs; click() resets it at its own end.
    if (m_state == bdsHot || (m_state == bdsDown && !m_clickRunning))
        m_state = m_down ? bdsExclusive : bdsUp;
    if (m_flat || m_glyph.numGlyphs() == 5 || before != m_state)
        refresh();
    emit mouseExit();
}

void TToolbarButton::cancelMode()
{
    m_repeatTimer.reset();
    // Ends a press without a click, as when the window loses activation or the button is hidden.
    if (m_leftButtonHeld) {
        m_leftButtonHeld = false;
        leaveHot();
    }
}

// Mouse.

bool TToolbarButton::insideButtonArea(QPoint p) const
{
    QRect area = rect();
    // In combo mode the arrow part, the arrow width plus 2 at the right, does not count. Example:
    // 36 wide with an arrow of 11 leaves 23 pixels.
    if (m_dropdownCombo && m_hasDropdown)
        area.setWidth(width() - (m_dropdownArrowWidth + 2));
    return area.contains(p);
}

void TToolbarButton::mousePressEvent(QMouseEvent* e)
{
    if (m_swallowPress) {
        // The press that closed this button's menu must not open it again.
        m_swallowPress = false;
        // Only the press with the recorded timestamp is swallowed; any later press is handled as
        // usual.
        if (e->timestamp() == m_swallowPressTime)
            return;
    }
    if (e->button() == Qt::LeftButton && DragMode() == dmAutomatic) {
        // The press belongs to the drag alone: the button does not go down.
        BeginDrag(e->globalPosition().toPoint());
        return;
    }
    m_lastPos = e->position().toPoint();
    QPointer<TToolbarButton> self(this);
    enterHot();
    // Other mouse buttons only make the button hot and report the press.
    if (e->button() != Qt::LeftButton) {
        emit mouseDown(e->button(), e->modifiers(), m_lastPos);
        return;
    }
    m_arrowPressed
        = m_hasDropdown && (!m_dropdownCombo || e->position().toPoint().x() >= width() - (m_dropdownArrowWidth + 2));
    // A latched button keeps its exclusive look; only an unlatched one shows pressed.
    if (!m_down) {
        if (m_state != bdsDown) {
            m_state = bdsDown;
            refresh();
        }
    } else if (m_allowAllUp) {
        refresh();
    }
    // An arrow press is not held, so its release does not click again.
    if (!m_arrowPressed)
        m_leftButtonHeld = true;
    emit mouseDown(e->button(), e->modifiers(), m_lastPos);
    if (!self)
        return;
    if (m_arrowPressed) {
        click(); // the menu opens on the press
        if (!self)
            return;
    } else if (m_repeating) {
        // A repeating button clicks on the press; the timer first fires after the delay, and
        // repeatTick then switches it to the repeat interval.
        click();
        if (!self)
            return;
        if (!m_repeatTimer) {
            m_repeatTimer = std::make_unique<QTimer>();
            connect(m_repeatTimer.get(), &QTimer::timeout, this, &TToolbarButton::repeatTick);
        }
        m_repeatTimer->start(m_repeatDelay);
    }
    // Reset after the click, so later paints and clicks do not treat the arrow as pressed.
    m_arrowPressed = false;
}

void TToolbarButton::mouseMoveEvent(QMouseEvent* e)
{
    m_lastPos = e->position().toPoint();
    QPointer<TToolbarButton> self(this);
    if (hot != this)
        becomeHotIfUnderCursor(cursorProbe ? cursorProbe() : QApplication::widgetAt(e->globalPosition().toPoint()));
    if (!self)
        return;
    emit mouseMove(e->buttons(), e->modifiers(), m_lastPos);
    if (!self || !m_leftButtonHeld)
        return;
    const bool inside = insideButtonArea(m_lastPos);
    // Moving back inside restarts a stopped auto-repeat at its current interval.
    if (inside && m_repeatTimer && !m_repeatTimer->isActive())
        m_repeatTimer->start();
    // While the button is held: pressed inside, up outside, and always exclusive when latched.
    const TButtonDrawState next = m_down ? bdsExclusive : (inside ? bdsDown : bdsUp);
    if (next != m_state) {
        m_state = next;
        refresh();
    }
}

void TToolbarButton::repeatTick()
{
    if (!m_repeatTimer)
        return;
    m_repeatTimer->setInterval(m_repeatInterval);
    // Repeats only while the button is still held inside; otherwise the timer stops but is kept,
    // so moving back inside resumes it.
    if (m_repeating && m_leftButtonHeld && insideButtonArea(m_lastPos))
        click();
    else
        m_repeatTimer->stop();
}

void TToolbarButton::mouseReleaseEvent(QMouseEvent* e)
{
    m_repeatTimer.reset();
    m_lastPos = e->position().toPoint();
    QPointer<TToolbarButton> self(this);
    // Releasing the right button also drops any held state and the hot look.
    if (e->button() == Qt::RightButton && isEnabled()) {
        m_leftButtonHeld = false;
        leaveHot();
    }
    emit mouseUp(e->button(), e->modifiers(), m_lastPos);
    if (!self)
        return;
    if (e->button() == Qt::LeftButton && m_leftButtonHeld) {
        m_leftButtonHeld = false;
        // A repeating button has already clicked on the press and on each tick, so the release
        // does not click again; a release outside cancels.
        if (insideButtonArea(m_lastPos) && !m_repeating)
            click();
        else
            leaveHot();
    }
}

void TToolbarButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt has already delivered the second press; only the double click
    // itself is left to report, and only for a latched button.
    if (e->button() == Qt::LeftButton && m_down)
        emit dblClicked();
}

// Click.

void TToolbarButton::click()
{
    QPointer<TToolbarButton> self(this);
    // An auto-repeat click only fires: there is no group toggle, no state change and no menu.
    if (m_repeating && !m_arrowPressed) {
        fireClick();
        return;
    }
    // Marks the click so leaveHot below keeps the pressed look until this method ends.
    m_clickRunning = true;
    if (m_groupIndex != 0 && !m_arrowPressed)
        setDown(!m_down);
    // A menu pops up for a whole-button dropdown, or for a combo when its arrow was pressed; a
    // combo's main part clicks as a plain button.
    const bool popup = m_hasDropdown && (!m_dropdownCombo || m_arrowPressed);
    if (m_state == bdsUp || m_state == bdsHot) {
        m_state = bdsDown;
        refresh();
    }
    leaveHot();
    if (popup) {
        if (!m_dropdownCombo) {
            // A whole-button dropdown fires its click before the menu; a combo arrow shows the
            // menu without firing one.
            fireClick();
            if (!self)
                return;
        }
        bool showMenu = m_dropdownMenu != nullptr;
        bool removeClicks = true;
        // onDropdown may decide whether the menu shows and whether a press on the button while the
        // menu is open is swallowed.
        if (onDropdown) {
            onDropdown(showMenu, removeClicks);
            if (!self)
                return;
        }
        if (m_dropdownMenu && showMenu) {
            showDropdown(removeClicks);
            if (!self)
                return;
        }
    } else {
        // The form's result is set before the handler runs, which may reset it.
        QPointer<QDialog> form = qobject_cast<QDialog*>(window());
        if (form)
            form->setProperty("ModalResult", m_modalResult);
        fireClick();
        // After the handler, a nonzero result closes a modal dialog that is still shown.
        if (form && form->isModal() && form->isVisible()) {
            const int result = form->property("ModalResult").toInt();
            if (result != 0)
                form->done(result);
        }
        if (!self)
            return;
    }
    // The click is over: the pressed look goes back to up, and the button becomes hot again if the
    // cursor is still on it.
    m_clickRunning = false;
    if (m_state == bdsDown)
        m_state = bdsUp;
    refresh();
    becomeHotIfUnderCursor(widgetUnderCursor());
}

void TToolbarButton::showDropdown(bool removeClicks)
{
    QPointer<TToolbarButton> self(this);
    QPointer<QMenu> menu = m_dropdownMenu.data();
    const int dock = DockPositionQuery ? DockPositionQuery(this) : 4;
    QPoint at;
    // With 2 the menu opens at the button's right edge, with 3 to its left by the menu's width,
    // and with any other value, including the 4 used when no query is set, below the button.
    if (dock == 2)
        at = mapToGlobal(QPoint(width(), 0));
    else if (dock == 3)
        at = mapToGlobal(QPoint(0, 0)) - QPoint(menu->sizeHint().width(), 0);
    else
        at = mapToGlobal(QPoint(0, height()));
    // The filter lets a press on the button close the menu without opening it again.
    if (removeClicks)
        menu->installEventFilter(this);
    menu->exec(at);
    // exec runs a nested event loop in which the button or the menu may be deleted, so both are
    // checked before the filter is removed.
    if (self && menu)
        menu->removeEventFilter(this);
}

bool TToolbarButton::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && watched == m_dropdownMenu.data()) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint global = me->globalPosition().toPoint();
        // A press outside the menu but on this button closes the menu: the menu is told not to
        // replay it, and its timestamp is kept so mousePressEvent ignores it too.
        if (!m_dropdownMenu->geometry().contains(global) && rect().contains(mapFromGlobal(global))) {
            m_dropdownMenu->setAttribute(Qt::WA_NoMouseReplay);
            m_swallowPress = true;
            m_swallowPressTime = me->timestamp();
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Keys the form passes on.

bool TToolbarButton::dialogKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Return or Enter clicks a default button, and Escape clicks a cancel button.
    const bool wanted
        = ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_default) || (key == Qt::Key_Escape && m_cancel);
    if (!wanted || !isEnabled() || !isVisible())
        return false;
    click();
    return true;
}

bool TToolbarButton::dialogChar(QChar c)
{
    if (m_displayMode == dmGlyphOnly || !isEnabled() || !isVisible())
        return false;
    const QKeySequence mnemonic = QKeySequence::mnemonic(m_caption);
    // Matches when the caption's underlined letter gives the same key sequence as the character
    // typed.
    if (mnemonic.isEmpty() || mnemonic != QKeySequence::mnemonic(QStringLiteral("&") + c))
        return false;
    click();
    return true;
}

// State changes from outside.

void TToolbarButton::changeEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::EnabledChange:
        // Disabling ends any press, hot state and auto-repeat; enabling again restores exclusive
        // or up from the latched flag.
        if (!isEnabled()) {
            m_state = bdsDisabled;
            m_isHot = false;
            m_leftButtonHeld = false;
            if (hot == this) {
                hot = nullptr;
                hotCheckTimer->stop();
            }
            m_repeatTimer.reset();
        } else if (m_state == bdsDisabled) {
            m_state = m_down ? bdsExclusive : bdsUp;
        }
        refresh();
        break;
    case QEvent::FontChange:
        refresh();
        break;
    case QEvent::ApplicationPaletteChange:
        // The shared dither pattern is dropped only when the colours it was built from have
        // changed; cached glyph images are cleared in every case.
        if (ditherPattern
            && (sysQColor(SysColor::BtnFace).rgb() != ditherFace
                || sysQColor(SysColor::BtnHighlight).rgb() != ditherHighlight)) {
            delete ditherPattern;
            ditherPattern = nullptr;
        }
        m_glyph.clearImages();
        refresh();
        break;
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            cancelMode();
        break;
    default:
        break;
    }
    QWidget::changeEvent(e);
}

void TToolbarButton::showEvent(QShowEvent* e)
{
    // The window a button ends up in learns the dialog keys then.
    InstallFormKeys(window());
    QWidget::showEvent(e);
}

void TToolbarButton::hideEvent(QHideEvent* e)
{
    // Hiding ends any press and auto-repeat.
    cancelMode();
    QWidget::hideEvent(e);
}

// Painting.

QString TToolbarButton::shownCaption() const
{
    return m_displayMode == dmGlyphOnly ? QString() : m_caption;
}

void TToolbarButton::drawArrow(QPainter& p, int x, int y, bool disabled)
{
    auto triangle = [&p](int cx, int top, const QColor& c) {
        // Rows of 5, 3 and 1 pixels, as the filled platform triangle.
        p.fillRect(QRect(cx - 2, top, 5, 1), c);
        p.fillRect(QRect(cx - 1, top + 1, 3, 1), c);
        p.fillRect(QRect(cx, top + 2, 1, 1), c);
    };
    // The arrow is centred in its width; a disabled arrow is etched, with highlight one pixel down
    // and right under the shadow.
    const int c = x + m_dropdownArrowWidth / 2;
    if (disabled) {
        triangle(c + 1, y + 1, sysQColor(SysColor::BtnHighlight));
        triangle(c, y, sysQColor(SysColor::BtnShadow));
    } else {
        triangle(c, y, palette().color(QPalette::ButtonText));
    }
}

void TToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    // Opaque or non-flat buttons fill their background; a transparent flat button leaves the
    // parent's painting showing.
    if (m_opaque || !m_flat)
        p.fillRect(r, toQColor(m_color));
    p.setFont(font());

    const bool isDown = m_state == bdsDown || m_state == bdsExclusive;
    const bool combo = m_dropdownCombo && m_hasDropdown;
    // In combo mode an arrow press sinks only the arrow part, not the main face.
    const bool paintDown = m_state == bdsExclusive || (m_state == bdsDown && (!combo || !m_arrowPressed));
    // A flat button shows its frame only when down, or when hot and not disabled.
    const bool paintFrame = !m_noBorder && (!m_flat || isDown || (m_isHot && m_state != bdsDisabled));
    auto edge = [this](bool sunken) {
        if (m_flat)
            return sunken ? Edge::SunkenOuter : Edge::RaisedInner;
        return sunken ? Edge::Sunken : Edge::Raised;
    };

    if (combo) {
        if (paintFrame) {
            const int right = width() - 2;
            // The arrow frame sits at the right, 2 pixels in. Example: 36 wide with an arrow of 11
            // puts it at x 23 to 33, and the main frame gets the first 23 pixels.
            drawEdge(p, QRect(right - m_dropdownArrowWidth, 0, m_dropdownArrowWidth, height()),
                     edge(isDown && m_arrowPressed));
        }
        r.setWidth(r.width() - (2 + m_dropdownArrowWidth));
    }
    if (paintFrame)
        drawEdge(p, r, edge(paintDown));
    if (!m_noBorder) {
        // Content sits inside the border: 1 pixel for a flat button, 2 for a raised one.
        const int d = m_flat ? 1 : 2;
        r.adjust(d, d, -d, -d);
    }
    QPoint offset(0, 0);
    if (paintDown) {
        offset = QPoint(1, 1);
        // The dither fill marks a latched button, except on a hot flat one or while its arrow is
        // pressed.
        if (m_state == bdsExclusive && m_highlightWhenDown && !m_arrowPressed && !(m_flat && m_isHot)) {
            p.setBrushOrigin(0, 0);
            p.fillRect(r, QBrush(dither()));
        }
    }

    const bool disabled = m_state == bdsDisabled || !isEnabled();
    const QString caption = shownCaption();
    const int textFlags = Qt::TextShowMnemonic | (m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    ButtonLayoutInput in;
    in.Client = r;
    in.Offset = offset;
    in.Layout = m_layout;
    in.Margin = m_margin;
    in.Spacing = m_spacing;
    in.GlyphSize = m_displayMode == dmTextOnly ? QSize(0, 0) : m_glyph.glyphSize();
    // The inline arrow is drawn only outside combo mode; a combo's arrow is drawn in its own part
    // at the end.
    in.ShowArrow = m_dropdownArrow && !m_dropdownCombo && m_hasDropdown;
    in.ArrowWidth = m_dropdownArrowWidth;
    in.WordWrap = m_wordWrap;
    if (!caption.isEmpty()) {
        const QFontMetrics fm(font());
        // ComputeLayout calls this with a width to get the caption's size when wrapped to it; a
        // negative width is measured as 0.
        in.MeasureText = [&fm, &caption, textFlags](int w) {
            return fm.boundingRect(QRect(0, 0, std::max(w, 0), 0), textFlags, caption).size();
        };
    }
    const ButtonLayoutResult lay = ComputeLayout(in);

    if (!in.GlyphSize.isEmpty())
        m_glyph.draw(p, lay.GlyphPos, disabled ? bdsDisabled : m_state);
    if (!caption.isEmpty()) {
        const int flags = textFlags | Qt::AlignVCenter | static_cast<int>(m_alignment);
        // Disabled text is etched: highlight one pixel down and right, then shadow on top.
        if (disabled) {
            p.setPen(sysQColor(SysColor::BtnHighlight));
            p.drawText(lay.TextBounds.translated(1, 1), flags, caption);
            p.setPen(sysQColor(SysColor::BtnShadow));
        } else {
            p.setPen(palette().color(QPalette::ButtonText));
        }
        p.drawText(lay.TextBounds, flags, caption);
    }
    if (in.ShowArrow)
        drawArrow(p, lay.ArrowPos.x(), lay.ArrowPos.y(), disabled);
    if (combo)
        drawArrow(p, width() - m_dropdownArrowWidth - 2, height() / 2 - 1, disabled);
}
