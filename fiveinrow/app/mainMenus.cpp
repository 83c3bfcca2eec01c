// The game window's three menus and its keys: the headings, Alt with a heading's access letter
// and F10 open the menus, Left and Right go from one menu to the next, and the keys do what the menu items
// do.
#include "Cnst.h"
#include "OBoardOverlay.h"
#include "OWindowPlace.h"
#include "TMenuKeys.h"
#include "TSkinNumber.h"
#include "main.h"
#include "mainShared.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <array>
#include <string>

using MainShared::Caption;
using MainShared::Named;

// Creates the actions of the three popup menus, keeps pointers to them in members, and turns key
// presses into calls of the same handlers that those actions trigger. Most items start without
// text, and setLng fills their captions through the stored pointers, so BuildMenus has to run
// before FindLngFiles or setLng. Keys arrive by two paths: FormKeyDown takes them while the window
// has the focus, eventFilter while a menu is open. Both open menus through PopupByKeyboard, which
// relies on PopupAt for the place, as the mouse handlers do.
void TForm1::BuildMenus()
{
    // Owned by the window, so that the window system places them as its popups.
    for (const auto& [menu, name] :
         {std::pair{&PopupMenu1, "PopupMenu1"}, {&PopupMenu2, "PopupMenu2"}, {&PopupMenu3, "PopupMenu3"}}) {
        // setParent without flags would clear the window flags and make the popup an ordinary
        // child widget, so the menu's own flags are passed back in.
        menu->setParent(this, menu->windowFlags());
        menu->installEventFilter(this);
        menu->setObjectName(name);
    }
    // No shortcut is set on the action itself. The key named in a caption is written by setLng and
    // acted on in FormKeyDown, so changing a key means changing both.
    ne = Named(PopupMenu1.addAction(QString()), "ne");
    QObject::connect(ne, &QAction::triggered, [this] { Button1Click(); });
    un = Named(PopupMenu1.addAction(QString()), "un");
    QObject::connect(un, &QAction::triggered, [this] { unClick(); });
    hi = Named(PopupMenu1.addAction(QString()), "hi");
    QObject::connect(hi, &QAction::triggered, [this] { hiClick(); });
    PopupMenu1.addSeparator();
    sa = Named(PopupMenu1.addAction(QString()), "sa");
    QObject::connect(sa, &QAction::triggered, [this] { saClick(); });
    op = Named(PopupMenu1.addAction(QString()), "op");
    QObject::connect(op, &QAction::triggered, [this] { opClick(); });
    co = Named(PopupMenu1.addAction(QString()), "co");
    QObject::connect(co, &QAction::triggered, [this] { coClick(); });
    pa = Named(PopupMenu1.addAction(QString()), "pa");
    QObject::connect(pa, &QAction::triggered, [this] { paClick(); });
    PopupMenu1.addSeparator();
    rv = Named(PopupMenu1.addAction(QString()), "rv");
    QObject::connect(rv, &QAction::triggered, [this] { rvClick(); });
    pf = Named(PopupMenu1.addAction(QString()), "pf");
    QObject::connect(pf, &QAction::triggered, [this] { pfClick(); });
    PopupMenu1.addSeparator();
    st = Named(PopupMenu1.addAction(QString()), "st");
    QObject::connect(st, &QAction::triggered, [this] { stClick(); });
    PopupMenu1.addSeparator();
    ex = Named(PopupMenu1.addAction(QString()), "ex");
    QObject::connect(ex, &QAction::triggered, [this] { exClick(); });

    la = Named(PopupMenu2.addMenu(QString()), "la");
    // Stays empty here; FindLngFiles adds one checkable item for each language name. The group is
    // exclusive, so checking the chosen language unchecks the one before.
    languageGroup = new QActionGroup(la);
    PopupMenu2.addSeparator();
    vv = Named(PopupMenu2.addMenu(QString()), "vv");
    auto* forms = new QActionGroup(vv);
    // The inner lambda copies the tag, because it runs long after this function's locals are gone.
    // The outer one may capture by reference, as it is only called here.
    const auto formItem = [&](const char* name, int tag) {
        QAction* item = Named(vv->addAction(QString()), name);
        item->setCheckable(true);
        item->setActionGroup(forms);
        QObject::connect(item, &QAction::triggered, [this, tag] { kr1Click(tag); });
        return item;
    };
    // All three items lead to kr1Click, which tells the forms apart by the tag alone and checks
    // the matching item itself.
    kl1 = formItem("kl1", TFormLayout::FramedForm);
    kv1 = formItem("kv1", TFormLayout::RoundedForm);
    kr1 = formItem("kr1", TFormLayout::TabbedForm);
    PopupMenu2.addSeparator();
    si = Named(PopupMenu2.addMenu(QString()), "si");
    sizeGroup = new QActionGroup(si);
    // The tag gives both side and key: tag 3 is 15x15 on Shift+F3, kept in sizeItems[2]. s1Click
    // multiplies by 5 again, so the two places must agree.
    for (int tag = 1; tag <= 5; ++tag) {
        const QString side = QString::number(tag * 5);
        QAction* item = si->addAction(Caption(side + "x" + side, ("Shift+F" + std::to_string(tag)).c_str()));
        item->setObjectName(QString("s%1").arg(tag));
        item->setCheckable(true);
        item->setActionGroup(sizeGroup);
        QObject::connect(item, &QAction::triggered, [this, tag] { s1Click(tag); });
        sizeItems[tag - 1] = item;
    }
    sk = Named(PopupMenu2.addMenu(QString()), "sk");
    auto* skins = new QActionGroup(sk);
    for (int tag = 1; tag <= TSkinNumber::CycleTag; ++tag) {
        QAction* item = sk->addAction(QString());
        // N12..N82, and Cy for the cycling skins.
        item->setObjectName(tag < TSkinNumber::CycleTag ? QString("N%1").arg(tag) + "2" : QString("Cy"));
        item->setCheckable(true);
        item->setActionGroup(skins);
        QObject::connect(item, &QAction::triggered, [this, tag] { changeskin(tag); });
        skinItems[tag - 1] = item;
        // A numbered skin's caption is the same in any language and is set once here. The cycling
        // item has words for a caption, so setLng writes it.
        if (tag < TSkinNumber::CycleTag) {
            item->setText(Caption(QString::number(tag), ("Ctrl+" + std::to_string(tag)).c_str()));
        }
    }
    PopupMenu2.addSeparator();
    in2 = Named(PopupMenu2.addMenu(QString()), "in2");
    auto* levels = new QActionGroup(in2);
    // Takes a pointer to a member function, so that one helper serves the four handlers, which
    // have no parameters; each of them passes its own level to SetLevel.
    const auto levelItem = [&](const char* name, void (TForm1::*handler)()) {
        QAction* item = Named(in2->addAction(QString()), name);
        item->setCheckable(true);
        item->setActionGroup(levels);
        QObject::connect(item, &QAction::triggered, [this, handler] { (this->*handler)(); });
        return item;
    };
    ba = levelItem("ba", &TForm1::baClick);
    me = levelItem("me", &TForm1::meClick);
    ha = levelItem("ha", &TForm1::haClick);
    ma = levelItem("ma", &TForm1::maClick);
    // The position in the list, 0 to 2, is what the handler receives, and SetRules and
    // SetFirstMove cast it straight to the Cnst enumeration. The order of the names is therefore
    // tied to those enumerations and to the caption order in setLng.
    const auto radioMenu = [&](const char* name, const std::array<const char*, 3>& names,
                               std::array<QAction*, 3>& items, void (TForm1::*handler)(int)) {
        QMenu* menu = Named(PopupMenu2.addMenu(QString()), name);
        auto* group = new QActionGroup(menu);
        for (int i = 0; i < 3; ++i) {
            QAction* item = Named(menu->addAction(QString()), names[static_cast<std::size_t>(i)]);
            item->setCheckable(true);
            item->setActionGroup(group);
            QObject::connect(item, &QAction::triggered, [this, handler, i] { (this->*handler)(i); });
            items[static_cast<std::size_t>(i)] = item;
        }
        // setChecked does not emit triggered, so marking the default calls no handler and starts
        // no game.
        items[0]->setChecked(true);
        return menu;
    };
    ru = radioMenu("ru", {"fr", "sd", "rj"}, ruleItems, &TForm1::SetRules);
    fm = radioMenu("fm", {"fp", "fc", "fa"}, firstItems, &TForm1::SetFirstMove);
    PopupMenu2.addSeparator();
    nu = Named(PopupMenu2.addAction(QString()), "nu");
    // Qt flips a checkable item before it emits triggered, while the N key calls nuClick with no
    // flip. nuClick sets the check mark from numbersShown, so both ways end in the same state.
    nu->setCheckable(true);
    QObject::connect(nu, &QAction::triggered, [this] { nuClick(); });
    cc = Named(PopupMenu2.addAction(QString()), "cc");
    cc->setCheckable(true);
    QObject::connect(cc, &QAction::triggered, [this] { ccClick(); });
    PopupMenu2.addSeparator();
    mu = Named(PopupMenu2.addAction(QString()), "mu");
    mu->setCheckable(true);
    QObject::connect(mu, &QAction::triggered, [this] { muClick(); });
    so = Named(PopupMenu2.addAction(QString()), "so");
    so->setCheckable(true);
    QObject::connect(so, &QAction::triggered, [this] { soClick(); });

    he = Named(PopupMenu3.addAction(QString()), "he");
    QObject::connect(he, &QAction::triggered, [this] { heClick(); });
    PopupMenu3.addSeparator();
    we = Named(PopupMenu3.addAction(QString()), "we");
    QObject::connect(we, &QAction::triggered, [this] { weClick(); });
    PopupMenu3.addSeparator();
    ab = Named(PopupMenu3.addAction(QString()), "ab");
    QObject::connect(ab, &QAction::triggered, [this] { abClick(); });
    // eventFilter must see the keys of an open submenu too. It finds the menu a submenu belongs to
    // by its parent, which addMenu sets.
    for (QMenu* submenu : {la, vv, si, sk, in2, ru, fm}) {
        submenu->installEventFilter(this);
    }
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
}

void TForm1::FormKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    // A hint is shown until the player does something: any key but a lone modifier, which
    // only begins a key.
    if (key != Qt::Key_Alt && key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Meta &&
        key != Qt::Key_AltGr) {
        overlay->ClearHint();
    }
    // The first modifier group that applies decides; the keys of the others do nothing.
    if (mods & Qt::ControlModifier) {
        // Control is tested before Shift, so a plus sign that needs Shift on the player's keyboard
        // still reaches the zoom below.
        if (key == Qt::Key_F1) {
            baClick();
        } else if (key == Qt::Key_F2) {
            meClick();
        } else if (key == Qt::Key_F3) {
            haClick();
        } else if (key == Qt::Key_F4) {
            maClick();
        } else if (key >= Qt::Key_1 && key <= Qt::Key_9) {
            // The digit is the skin's tag: Ctrl+4 gives 4, and changeskin checks skinItems[3].
            changeskin(key - Qt::Key_0);
        } else if (key == Qt::Key_Z) {
            // The key gets here even while ShowPlay has the menu item disabled, so unClick itself
            // refuses during a review or when there is nothing to undo.
            unClick();
        } else if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
            ZoomBy(5);
        } else if (key == Qt::Key_Minus) {
            ZoomBy(-5);
        } else if (key == Qt::Key_S) {
            saClick();
        } else if (key == Qt::Key_O) {
            opClick();
        } else if (key == Qt::Key_C) {
            coClick();
        } else if (key == Qt::Key_V) {
            paClick();
        }
    } else if (mods & Qt::ShiftModifier) {
        if (key >= Qt::Key_F1 && key <= Qt::Key_F5) {
            // Turns the key into a tag from 1 to 5: Shift+F1 gives 1, the 5x5 board, and Shift+F5
            // gives 5, the 25x25 one.
            s1Click(key - Qt::Key_F1 + 1);
        }
    } else if (mods & Qt::AltModifier) {
        // The window's own keys first; the headings' letters never take theirs.
        if (key == Qt::Key_X) {
            exClick();
        } else if (key == Qt::Key_S) {
            soClick();
        } else if (key == Qt::Key_M) {
            muClick();
        } else if (const int heading = HeadingOfKey(event); heading >= 0) {
            PopupByKeyboard(heading);
        }
    } else if (key == Qt::Key_F2) {
        Button1Click();
    } else if (key == Qt::Key_F1) {
        heClick();
    } else if (key == Qt::Key_Escape) {
        showMinimized();
    } else if (key == Qt::Key_H) {
        hiClick();
    } else if (key == Qt::Key_N) {
        nuClick();
    } else if (key == Qt::Key_C) {
        ccClick();
    } else if (key == Qt::Key_F10) {
        PopupByKeyboard(0);
    } else if (key == Qt::Key_PageUp) {
        // From play, the step back is the first step of looking back.
        if (review) {
            StepReview(reviewShown - 1);
        } else if (Cnst::TurnsPlayed() > 0) {
            // Guarded by the condition under which ShowPlay enables rv: a turn has been played and
            // no review is open.
            rvClick();
            StepReview(reviewShown - 1);
        }
    } else if (key == Qt::Key_PageDown) {
        StepReview(reviewShown + 1);
    } else if (key == Qt::Key_Home) {
        StepReview(0);
    } else if (key == Qt::Key_End) {
        // Positions are counted in moves shown, so the size of the list is the position after the
        // last move. Without a review its moves must not be read, and 0 is passed.
        StepReview(review ? static_cast<int>(review->moves.size()) : 0);
    } else if (key == Qt::Key_Left) {
        MoveCursor(-1, 0);
    } else if (key == Qt::Key_Right) {
        MoveCursor(1, 0);
    } else if (key == Qt::Key_Up) {
        MoveCursor(0, -1);
    } else if (key == Qt::Key_Down) {
        MoveCursor(0, 1);
    } else if (review && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Has to come before the next branch, which also tests Return and Enter; there, Space
        // during a review does nothing.
        pfClick();
    } else if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (review) {
            // The board shows a position of the past: no stone goes on it.
        } else if (cursorShown) {
            PlayAt(cursor.x(), cursor.y());
        } else {
            // With the cursor hidden, the first press only brings it back, so no stone is placed
            // on a point the player cannot see. On a 15x15 board it first appears at 8, 8.
            MoveCursor(0, 0);
        }
    }
    // Keys with no meaning here are accepted as well, so none is passed on to a parent widget.
    event->accept();
}

// Returns the index of the first heading whose access letter matches, or -1. The captions are
// looked up at each call, so the letters follow a change of language.
int TForm1::HeadingOfKey(const QKeyEvent* event) const
{
    // The key's letter, as the layout gives it: upper case for a letter, with the text as
    // typed for the few keys the toolkit gives no letter code.
    const QString typed = event->text().toUpper();
    const int key = event->key();
    for (std::size_t i = 0; i < TMenuKeys::HeadingKeys().size(); ++i) {
        const std::string caption = lng.Value(std::string(TMenuKeys::HeadingKeys()[i]));
        const QString letter = QString::fromStdString(TMenuKeys::AccessLetter(caption)).toUpper();
        // A caption without an access letter gives an empty string, on which at(0) below would be
        // invalid. A letter whose upper case takes two characters is skipped as well.
        if (letter.size() != 1) {
            continue;
        }
        if (key == letter.at(0).unicode() || typed == letter) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TForm1::PopupAt(QMenu& menu, const OImage& heading)
{
    const QPoint window = OWindowPlace::ClientOrigin(*this);
    // popup takes screen coordinates, hence the sum with the window's origin. It returns at once,
    // unlike exec, which lets PopupByKeyboard send a key to the open menu.
    menu.popup(QPoint(window.x() + heading.x(), window.y() + contentOrigin.y() + Z(25)));
}

void TForm1::PopupByKeyboard(int index)
{
    const std::array<std::pair<QMenu*, OImage*>, 3> menus{
        {{&PopupMenu1, M1}, {&PopupMenu2, M2}, {&PopupMenu3, M3}}};
    // Wraps round at both ends: -1 becomes 2, the last menu, and 3 becomes 0, the first.
    const int at = (index + 3) % 3;
    PopupAt(*menus[at].first, *menus[at].second);
    // As the Down key chooses it: choosing it directly would open a submenu it leads to.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event may live on the stack. The key passes
    // through eventFilter, which leaves Down to the menu.
    QCoreApplication::sendEvent(menus[at].first, &down);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* menu = qobject_cast<QMenu*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const std::array<QMenu*, 3> tops{&PopupMenu1, &PopupMenu2, &PopupMenu3};
    int top = -1;
    for (int i = 0; i < 3; ++i) {
        // A submenu counts as the top menu that is its parent; this covers one level of nesting,
        // which is all BuildMenus creates.
        if (menu == tops[i] || (menu != nullptr && menu->parent() == tops[i])) {
            top = i;
        }
    }
    if (menu == nullptr || top < 0) {
        return QWidget::eventFilter(watched, event);
    }
    const bool isTop = menu == tops[top];
    const QAction* active = menu->activeAction();
    const bool opensSubmenu = active != nullptr && active->menu() != nullptr;
    int step = 0;
    // On an item that leads to a submenu, Right is left to QMenu, which opens it. Elsewhere, also
    // inside a submenu, it moves to the next top menu.
    if (key == Qt::Key_Right && !opensSubmenu) {
        step = 1;
    } else if (key == Qt::Key_Left && isTop) {
        // Only in a top menu: inside a submenu, Left keeps its usual meaning of going back to the
        // parent menu.
        step = -1;
    } else if (key == Qt::Key_F10) {
        tops[top]->close();
        return true;
    }
    if (step == 0) {
        return QWidget::eventFilter(watched, event);
    }
    // As in a menu bar: the open menu closes, with its submenu, and its neighbour opens.
    if (!isTop) {
        menu->close();
    }
    tops[top]->close();
    // The sum may be -1 or 3, which PopupByKeyboard wraps. Returning true afterwards keeps the key
    // from the menu just closed.
    PopupByKeyboard(top + step);
    return true;
}

void TForm1::M1Click()
{
    // Opened by the mouse, the menu gets no Down key, so no item is chosen in advance.
    PopupAt(PopupMenu1, *M1);
}

void TForm1::M2Click()
{
    PopupAt(PopupMenu2, *M2);
}

void TForm1::M3Click()
{
    PopupAt(PopupMenu3, *M3);
}
