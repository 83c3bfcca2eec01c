// The window's languages: the menu of the language files beside the program, and the captions
// of every menu item in the chosen one.
#include "TSkinNumber.h"
#include "about.h"
#include "main.h"
#include "mainShared.h"

#include <QFontMetrics>
#include <array>

namespace {

constexpr int MaxCaptionWidth = 320;

} // namespace

using MainShared::Caption;
using MainShared::Text;

void TForm1::FindLngFiles()
{
    languageNames = lng.LanguageNames();
    for (std::size_t i = 0; i < languageNames.size(); ++i) {
        QAction* item = la->addAction(Text(languageNames[i]));
        item->setCheckable(true);
        item->setActionGroup(languageGroup);
        const int index = static_cast<int>(i);
        QObject::connect(item, &QAction::triggered, [this, index] { Qwe(index); });
        languageItems.push_back(item);
    }
    const int current = TLngU::IndexOfPath(languageNames, languagePath);
    if (current >= 0) {
        Qwe(current);
    } else {
        setLng();
    }
}

void TForm1::Qwe(int index)
{
    languageItems[index]->setChecked(true);
    languagePath = TLngU::PathOfName(languageNames[index]);
    setLng();
    makefon();
}

void TForm1::setLng()
{
    // A file that cannot be read leaves the strings of the language shown so far, English at
    // start, and the captions are set from them: at the first show nothing has set them yet.
    lng.Load(languagePath);
    setWindowTitle("Quorrel");
    // A caption longer than any menu should be is cut, so that the menus stay on the screen.
    const QFontMetrics menuMetrics(PopupMenu2.font());
    const auto text = [&](const char* key) {
        return menuMetrics.elidedText(Text(lng.Value(key)), Qt::ElideRight, MaxCaptionWidth);
    };
    ne->setText(Caption(text("s2"), "F2"));
    ex->setText(Caption(text("s3"), "Alt+X"));
    la->setTitle(text("s5"));
    sk->setTitle(text("s6"));
    in2->setTitle(text("s7"));
    he->setText(Caption(text("s9"), "F1"));
    ab->setText(text("s10"));
    ba->setText(Caption(text("s11"), "Ctrl+F1"));
    me->setText(Caption(text("s12"), "Ctrl+F2"));
    ha->setText(Caption(text("s13"), "Ctrl+F3"));
    ma->setText(Caption(text("s69"), "Ctrl+F4"));
    ru->setTitle(text("s61"));
    fm->setTitle(text("s65"));
    for (std::size_t i = 0; i < 3; ++i) {
        ruleItems[i]->setText(text(std::array{"s62", "s63", "s64"}[i]));
        firstItems[i]->setText(text(std::array{"s66", "s67", "s68"}[i]));
    }
    skinItems[TSkinNumber::CycleTag - 1]->setText(Caption(text("s14"), "Ctrl+9"));
    si->setTitle(text("s15"));
    we->setText(text("s16"));
    vv->setTitle(text("s17"));
    mu->setText(Caption(text("s18"), "Alt+M"));
    kl1->setText(text("s19"));
    kv1->setText(text("s20"));
    kr1->setText(text("s21"));
    so->setText(Caption(text("s22"), "Alt+S"));
    un->setText(Caption(text("s24"), "Ctrl+Z"));
    hi->setText(Caption(text("s25"), "H"));
    sa->setText(Caption(text("s36"), "Ctrl+S"));
    op->setText(Caption(text("s37"), "Ctrl+O"));
    co->setText(Caption(text("s38"), "Ctrl+C"));
    pa->setText(Caption(text("s39"), "Ctrl+V"));
    rv->setText(Caption(text("s40"), "PgUp"));
    pf->setText(Caption(text("s41"), "Return"));
    nu->setText(Caption(text("s43"), "N"));
    st->setText(text("s42"));
    cc->setText(Caption(text("s44"), "C"));
    aForm->setWindowTitle(text("s10").remove('&'));
    mytile();
    ShowPlay();
}
