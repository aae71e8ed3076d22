#pragma once
// A command shared by the controls that show it: its caption, state, hint
// and picture, and what runs when it is executed. A control follows its
// action through a link; each value passes on to the control only while
// the control still shows the action's old value.
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class TBasicAction;

// Ties one control to an action. The base tests say whether a value is
// linked at all; a control's own link adds that the values still agree.
class TActionLink
{
public:
    TActionLink() = default;
    virtual ~TActionLink();
    TActionLink(const TActionLink&) = delete;
    TActionLink& operator=(const TActionLink&) = delete;

    TBasicAction* Action() const { return m_action; }
    void setAction(TBasicAction* action);
    // Runs the action; false without one or without anything to run.
    bool Execute();

    virtual bool IsCaptionLinked() const { return m_action != nullptr; }
    virtual bool IsCheckedLinked() const { return m_action != nullptr; }
    virtual bool IsEnabledLinked() const { return m_action != nullptr; }
    virtual bool IsHelpContextLinked() const { return m_action != nullptr; }
    virtual bool IsHintLinked() const { return m_action != nullptr; }
    virtual bool IsImageIndexLinked() const { return m_action != nullptr; }
    virtual bool IsVisibleLinked() const { return m_action != nullptr; }

    // Called with the action's new value before the action stores it.
    virtual void SetCaption(const QString&) { }
    virtual void SetChecked(bool) { }
    virtual void SetEnabled(bool) { }
    virtual void SetHelpContext(int) { }
    virtual void SetHint(const QString&) { }
    virtual void SetImageIndex(int) { }
    virtual void SetVisible(bool) { }

    // The action changed (after any value): the control takes it over.
    std::function<void(TBasicAction*)> OnChange;

private:
    friend class TBasicAction;
    TBasicAction* m_action = nullptr;
};

class TBasicAction : public QObject
{
    Q_OBJECT
public:
    explicit TBasicAction(QObject* parent = nullptr);
    ~TBasicAction() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& value);
    bool Checked() const { return m_checked; }
    void setChecked(bool value);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool value);
    int HelpContext() const { return m_helpContext; }
    void setHelpContext(int value);
    QString Hint() const { return m_hint; }
    void setHint(const QString& value);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int value);
    bool Visible() const { return m_visible; }
    void setVisible(bool value);

    // Runs OnExecute; false when there is none.
    bool Execute();
    std::function<void(TBasicAction* sender)> OnExecute;

private:
    friend class TActionLink;
    void change();
    template <typename T, typename Set> void update(T& field, const T& value, Set passOn);

    QString m_caption;
    bool m_checked = false;
    bool m_enabled = true;
    int m_helpContext = 0;
    QString m_hint;
    int m_imageIndex = -1;
    bool m_visible = true;
    std::vector<TActionLink*> m_links;
};

using TAction = TBasicAction;
