// The tally of the games won, lost and drawn at each level under the rules in play, in a small
// box of its own.
#include "Cnst.h"
#include "TMenuKeys.h"
#include "main.h"
#include "mainShared.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <array>

using MainShared::Text;

void TForm1::stClick()
{
    QDialog box(this);
    box.setObjectName("statistics");
    // A small box of the game's: a title and a close button, nothing to minimise or maximise.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    box.setWindowTitle(Text(TMenuKeys::WithoutMark(lng.Value("s42"))).remove("..."));
    auto* grid = new QGridLayout(&box);
    const std::array<const char*, 3> heads{"s57", "s58", "s59"};
    for (std::size_t column = 0; column < heads.size(); ++column) {
        auto* head = new QLabel(Text(lng.Value(heads[column])), &box);
        head->setAlignment(Qt::AlignRight);
        grid->addWidget(head, 0, static_cast<int>(column) + 1);
    }
    // Each rule keeps its own tally; the box shows the one of the rules chosen, named in its
    // corner.
    const int rule = static_cast<int>(Cnst::Rules);
    const std::string ruleName(TGameRecord::RuleName(static_cast<TGameRecord::TRule>(rule)));
    auto* rules =
        new QLabel(Text(TMenuKeys::WithoutMark(lng.Value(std::array{"s62", "s63", "s64"}[rule]))), &box);
    rules->setObjectName("tallyRule");
    grid->addWidget(rules, 0, 0);
    const std::array<const char*, 4> levels{"s11", "s12", "s13", "s69"};
    std::vector<std::array<QLabel*, 3>> cells;
    for (int level = 1; level <= 4; ++level) {
        grid->addWidget(new QLabel(Text(TMenuKeys::WithoutMark(lng.Value(levels[level - 1]))), &box), level,
                        0);
        std::array<QLabel*, 3> row{};
        for (std::size_t column = 0; column < row.size(); ++column) {
            row[column] = new QLabel(&box);
            row[column]->setAlignment(Qt::AlignRight);
            row[column]->setObjectName(QString("tally%1%2").arg(level).arg(column));
            grid->addWidget(row[column], level, static_cast<int>(column) + 1);
        }
        cells.push_back(row);
    }
    const auto fill = [&] {
        for (int level = 1; level <= 4; ++level) {
            const TTally::TCount count = tally.Of(level, ruleName);
            const std::array<int, 3> values{count.won, count.lost, count.drawn};
            for (std::size_t column = 0; column < values.size(); ++column) {
                cells[static_cast<std::size_t>(level - 1)][column]->setText(QString::number(values[column]));
            }
        }
    };
    fill();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &box);
    QPushButton* reset = buttons->addButton(Text(lng.Value("s60")), QDialogButtonBox::ResetRole);
    reset->setObjectName("reset");
    QObject::connect(reset, &QPushButton::clicked, [&] {
        tally.Reset();
        fill();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 4);
    box.exec();
}
