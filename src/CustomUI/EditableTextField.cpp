#include "EditableTextField.h"

#include <QApplication>
#include <QKeyEvent>

EditableTextField::EditableTextField(QWidget *parent)
    : QLineEdit(parent)
{}

std::optional<EditableTextField::EditAction> EditableTextField::editActionFor(const QKeyEvent &event)
{
    // The keypad flag says where a key is, not which modifiers are held.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == commandKey) {
        switch (event.key()) {
        case Qt::Key_X:
            return EditAction::cut;
        case Qt::Key_C:
            return EditAction::copy;
        case Qt::Key_V:
            return EditAction::paste;
        case Qt::Key_Z:
            return EditAction::undo;
        case Qt::Key_A:
            return EditAction::selectAll;
        default:
            return std::nullopt;
        }
    }
    if (modifiers == commandShiftKey && event.key() == Qt::Key_Z)
        return EditAction::redo;
    return std::nullopt;
}

bool EditableTextField::event(QEvent *event)
{
    // Claim the keys of the table before any shortcut of the window or the application sees them.
    if (event->type() == QEvent::ShortcutOverride && editActionFor(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void EditableTextField::keyPressEvent(QKeyEvent *event)
{
    const std::optional<EditAction> action = editActionFor(*event);
    if (action) {
        perform(*action);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EditableTextField::perform(EditAction action)
{
    // The action goes to whichever editor has the focus, as a menu command would.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor)
        editor = this;
    switch (action) {
    case EditAction::cut:
        editor->cut();
        break;
    case EditAction::copy:
        editor->copy();
        break;
    case EditAction::paste:
        editor->paste();
        break;
    case EditAction::undo:
        editor->undo();
        break;
    case EditAction::selectAll:
        editor->selectAll();
        break;
    case EditAction::redo:
        editor->redo();
        break;
    }
}
