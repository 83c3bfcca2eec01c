#pragma once

#include "OWindowPlace.h"
#include "TFormLayout.h"

#include <QMessageBox>
#include <QString>
#include <string>

// What the source files of the game window share.
namespace MainShared {

// The side of a board cell, in pixels.
constexpr int Cell = TFormLayout::CellSize;

inline QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Gives a component or menu item the name it goes by, so that tests and the toolkit's inspectors
// find it by that name.
template <typename T> T* Named(T* component, const char* name)
{
    component->setObjectName(name);
    return component;
}

// A menu caption with its shortcut shown in the menu's shortcut column.
inline QString Caption(const QString& text, const char* shortcut)
{
    return shortcut[0] == '\0' ? text : text + '\t' + shortcut;
}

// A message box that opens over the game window, where the player looks, rather than wherever
// the window system would put it.
class TCentredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // gives the box its final size, before it is mapped
        // Over where the game window really is: the toolkit's own idea of it can be stale.
        if (const QWidget* over = parentWidget()) {
            const QRect game(OWindowPlace::ClientOrigin(*over), over->size());
            move(game.center() - rect().center());
        }
    }
};

} // namespace MainShared
