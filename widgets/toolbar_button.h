#pragma once
// The program's push button: a flat face that shows a frame when the mouse
// is over it or it is pressed, a glyph per state, a caption with an
// underlined accelerator, an optional drop-down arrow and menu, latched
// ("down") states in groups, auto-repeat and a modal result for its form.
#include "widgets/action.h"
#include "widgets/button_glyph.h"
#include "widgets/button_layout.h"
#include "widgets/control_drag.h"
#include "widgets/hook_hub.h"
#include "widgets/image_list.h"
#include "widgets/win_look.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;
class QTimer;
class TToolbarButton;

enum TButtonDisplayMode { dmBoth, dmGlyphOnly, dmTextOnly };

// Position of the dock holding the nearest enclosing bar: 0 top, 1 bottom,
// 2 left, 3 right, 4 none or not docked. Set by the tool windows.
extern std::function<int(QWidget*)> DockPositionQuery;

// A button's tie to its action: besides caption, state, hint and
// visibility, Checked follows Down, and HelpContext and ImageIndex their
// namesakes, each while the button still shows the action's value.
class TToolbarButtonActionLink : public TActionLink
{
public:
    explicit TToolbarButtonActionLink(TToolbarButton* client)
        : m_client(client)
    {
    }

    bool IsCaptionLinked() const override;
    bool IsCheckedLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHelpContextLinked() const override;
    bool IsHintLinked() const override;
    bool IsImageIndexLinked() const override;
    bool IsVisibleLinked() const override;
    void SetCaption(const QString& value) override;
    void SetChecked(bool value) override;
    void SetEnabled(bool value) override;
    void SetHelpContext(int value) override;
    void SetHint(const QString& value) override;
    void SetImageIndex(int value) override;
    void SetVisible(bool value) override;

private:
    TToolbarButton* m_client;
};

class TToolbarButton : public QWidget, public TDragControl
{
    Q_OBJECT
public:
    explicit TToolbarButton(QWidget* parent = nullptr);
    TToolbarButton(const QString& caption, QWidget* parent);
    ~TToolbarButton() override;

    TBasicAction* action() const;
    // The button takes over the action's values; nullptr unlinks it.
    void setAction(TBasicAction* action);
    // Takes the action's values; with CheckDefaults only into those the
    // button still has at their defaults.
    void ActionChange(TBasicAction* sender, bool CheckDefaults);
    // Gives an action the button's values, Down as Checked.
    void AssignTo(TBasicAction* dest) const;
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    bool allowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool on);
    bool cancel() const { return m_cancel; }
    void setCancel(bool on) { m_cancel = on; }
    WinColor color() const { return m_color; }
    void setColor(WinColor c);
    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int index);
    bool isDefault() const { return m_default; }
    void setDefault(bool on) { m_default = on; }
    TButtonDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(TButtonDisplayMode m);
    bool down() const { return m_down; }
    void setDown(bool on);
    bool dropdownAlways() const { return m_dropdownAlways; }
    void setDropdownAlways(bool on);
    bool dropdownArrow() const { return m_dropdownArrow; }
    void setDropdownArrow(bool on);
    int dropdownArrowWidth() const { return m_dropdownArrowWidth; }
    void setDropdownArrowWidth(int w);
    bool dropdownCombo() const { return m_dropdownCombo; }
    void setDropdownCombo(bool on);
    QMenu* dropdownMenu() const { return m_dropdownMenu; }
    void setDropdownMenu(QMenu* menu);
    QString text() const { return m_caption; }
    void setText(const QString& caption);
    bool flat() const { return m_flat; }
    void setFlat(bool on);
    const QImage& glyph() const { return m_glyph.glyph(); }
    // Derives the number of images; set an explicit count after this.
    void setGlyph(const QImage& strip);
    const QImage& glyphMask() const { return m_glyph.glyphMask(); }
    void setGlyphMask(const QImage& mask);
    int helpContext() const { return m_helpContext; }
    void setHelpContext(int context) { m_helpContext = context; }
    bool highlightWhenDown() const { return m_highlightWhenDown; }
    void setHighlightWhenDown(bool on);
    int imageIndex() const { return m_glyph.imageIndex(); }
    void setImageIndex(int index);
    // A list whose entry is drawn instead of the glyph strip; the button
    // follows its changes and forgets it when it goes.
    TCustomImageList* images() const { return m_glyph.imageList(); }
    void setImages(TCustomImageList* list);
    TButtonLayout layout() const { return m_layout; }
    void setLayout(TButtonLayout l);
    int margin() const { return m_margin; }
    void setMargin(int m);
    int modalResult() const { return m_modalResult; }
    void setModalResult(int r) { m_modalResult = r; }
    bool noBorder() const { return m_noBorder; }
    void setNoBorder(bool on);
    int numGlyphs() const { return m_glyph.numGlyphs(); }
    // 1 to 5; stays 1 while an image list is used.
    void setNumGlyphs(int n);
    bool oldDisabledStyle() const { return m_oldDisabledStyle; }
    void setOldDisabledStyle(bool on);
    bool opaque() const { return m_opaque; }
    void setOpaque(bool on);
    bool repeating() const { return m_repeating; }
    void setRepeating(bool on) { m_repeating = on; }
    int repeatDelay() const { return m_repeatDelay; }
    void setRepeatDelay(int ms) { m_repeatDelay = ms; }
    int repeatInterval() const { return m_repeatInterval; }
    void setRepeatInterval(int ms) { m_repeatInterval = ms; }
    bool showBorderWhenInactive() const { return m_showBorderWhenInactive; }
    void setShowBorderWhenInactive(bool on) { m_showBorderWhenInactive = on; }
    int spacing() const { return m_spacing; }
    void setSpacing(int s);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    QString version() const { return QStringLiteral("Toolbar version 1.0"); }
    void setVersion(const QString&) { }

    // OnDropdown: may keep the menu from showing, or let the press that
    // closes it reach the button again.
    std::function<void(bool& showMenu, bool& removeClicks)> onDropdown;

    TButtonDrawState drawState() const { return m_state; }
    bool isHot() const { return m_isHot; }
    // True from the start of a click to its end, the drop-down menu included.
    bool clickRunning() const { return m_clickRunning; }
    static TToolbarButton* hotButton();
    // The control under the cursor; tests replace it.
    static void setCursorProbe(std::function<QWidget*()> probe);
    static int instanceCount();

    // The form's Enter, Escape and accelerator keys: true when the key
    // clicked this button.
    bool dialogKey(int key, Qt::KeyboardModifiers modifiers);
    bool dialogChar(QChar c);

    QSize sizeHint() const override;

public slots:
    void click();
    // The shared check that a hot button is still under the cursor.
    static void hotCheckTick();
    void repeatTick();

signals:
    void clicked();
    void dblClicked();
    void mouseEnter();
    void mouseExit();
    // Points in the button's coordinates.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    QWidget* dragWidget() override { return this; }
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class TToolbarButtonActionLink;
    static void hookProc(HookKind kind, QObject* window, qintptr wParam, qintptr lParam);
    void init();
    void refresh();
    void enterHot();
    void leaveHot();
    void becomeHotIfUnderCursor(QWidget* under);
    void cancelMode();
    void updateHasDropdown();
    void updateOpaqueStyle();
    bool insideButtonArea(QPoint p) const;
    void showDropdown(bool removeClicks);
    void drawArrow(QPainter& p, int x, int y, bool disabled);
    void groupUpdate();
    QString shownCaption() const;
    bool ownEnabled() const { return !testAttribute(Qt::WA_Disabled); }
    // Shown once its parent is, whether or not the parent is shown now.
    bool ownVisible() const { return parentWidget() ? isVisibleTo(parentWidget()) : isVisible(); }
    void fireClick();

    Qt::Alignment m_alignment = Qt::AlignHCenter;
    bool m_allowAllUp = false;
    bool m_cancel = false;
    WinColor m_color = clBtnFace;
    int m_groupIndex = 0;
    bool m_default = false;
    TButtonDisplayMode m_displayMode = dmBoth;
    bool m_down = false;
    bool m_dropdownAlways = false;
    bool m_dropdownArrow = true;
    int m_dropdownArrowWidth = 9;
    bool m_dropdownCombo = false;
    QPointer<QMenu> m_dropdownMenu;
    QString m_caption;
    bool m_flat = true;
    bool m_highlightWhenDown = true;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_modalResult = 0;
    bool m_noBorder = false;
    bool m_oldDisabledStyle = false;
    bool m_opaque = true;
    bool m_repeating = false;
    int m_repeatDelay = 400;
    int m_repeatInterval = 100;
    bool m_showBorderWhenInactive = false;
    int m_spacing = 4;
    bool m_wordWrap = false;

    TButtonDrawState m_state = bdsUp;
    bool m_isHot = false;
    bool m_leftButtonHeld = false;
    bool m_arrowPressed = false;
    bool m_clickRunning = false;
    bool m_hasDropdown = false;
    std::unique_ptr<QTimer> m_repeatTimer;
    TButtonGlyph m_glyph;
    int m_helpContext = 0;
    std::unique_ptr<TToolbarButtonActionLink> m_actionLink;
    QMetaObject::Connection m_actionGone;
    QMetaObject::Connection m_imagesChanged;
    QMetaObject::Connection m_imagesGone;
    // The press that closed this button's menu, dropped when Qt passes it on.
    quint64 m_swallowPressTime = 0;
    bool m_swallowPress = false;
    QPoint m_lastPos;
};
