#include "form_keys.h"

#include "toolbar_button.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

constexpr const char* kInstalled = "wirgoFormKeys";

class FormKeys : public QObject
{
public:
    explicit FormKeys(QWidget* form)
        : QObject(form)
        , m_form(form)
    {
        form->setProperty(kInstalled, true);
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_form || e->type() != QEvent::KeyPress)
            return false;
        return keyPress(static_cast<QKeyEvent*>(e));
    }

private:
    // The form's own buttons in creation order; buttons of floating bars
    // belong to their own windows.
    QList<QPointer<TToolbarButton>> buttons() const
    {
        QList<QPointer<TToolbarButton>> out;
        for (TToolbarButton* b : m_form->findChildren<TToolbarButton*>())
            if (b->window() == m_form)
                out.append(b);
        return out;
    }

    bool keyPress(QKeyEvent* e)
    {
        const int key = e->key();
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // A button's handler may close or delete the form: QPointer.
            for (const QPointer<TToolbarButton>& b : buttons())
                if (b && b->dialogKey(key, mods))
                    return true;
            // Qt's dialog would close itself on Escape; here only a cancel
            // button may.
            return key == Qt::Key_Escape && qobject_cast<QDialog*>(m_form) != nullptr;
        }
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // Alt and the letter are the button's own shortcut
        const QString text = e->text();
        if (text.size() != 1 || !text.at(0).isPrint() || text.at(0).isSpace())
            return false;
        // A text box keeps the letters typed into it, a read-only one too, so
        // that a letter there is never a button's accelerator.
        const QWidget* fokus = QApplication::focusWidget();
        if (qobject_cast<const QLineEdit*>(fokus) || qobject_cast<const QPlainTextEdit*>(fokus)
            || qobject_cast<const QTextEdit*>(fokus))
            return false;
        for (const QPointer<TToolbarButton>& b : buttons())
            if (b && b->dialogChar(text.at(0)))
                return true;
        return false;
    }

    QWidget* m_form;
};

} // namespace

void InstallFormKeys(QWidget* form)
{
    if (!form || form->property(kInstalled).toBool())
        return;
    new FormKeys(form);
}
