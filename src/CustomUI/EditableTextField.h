#pragma once

#include <QLineEdit>

#include <optional>

// A text field that performs the standard editing shortcuts itself, with exact modifiers: Ctrl+X
// cut, Ctrl+C copy, Ctrl+V paste, Ctrl+Z undo, Ctrl+A select all, Ctrl+Shift+Z redo. Any other
// combination (Ctrl+Alt+C, Ctrl+Shift+C, ...) is left to the field's ordinary key handling, so an
// application shortcut or a menu cannot take these keys away from the field either.
class EditableTextField final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditableTextField)

public:
    enum class EditAction { cut, copy, paste, undo, selectAll, redo };

    static constexpr Qt::KeyboardModifiers commandKey{Qt::ControlModifier};
    static constexpr Qt::KeyboardModifiers commandShiftKey{Qt::ControlModifier | Qt::ShiftModifier};

    explicit EditableTextField(QWidget *parent = nullptr);

    // The editing action a key event stands for, if any.
    static std::optional<EditAction> editActionFor(const QKeyEvent &event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Performs the action on the focused editor (normally this field).
    void perform(EditAction action);
};
