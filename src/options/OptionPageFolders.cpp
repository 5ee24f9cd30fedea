#include "options/frmOption.h"

#include "options/OptionPlacement.h"
#include "options/OptionsHost.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace OptionPlacement;

// Page 0: where the fare data and the announcement data are.
void frmOption::buildFoldersPage(QGroupBox *page)
{
    const QString captions[2] = {QStringLiteral("運賃データ(*.hy3)のあるフォルダー："),
        QStringLiteral("放送用データ(*****Tp.csv)のあるフォルダー：")};
    const QString open[2] = {QStringLiteral("上記運賃データの場所をエクスプローラで開く"),
        QStringLiteral("上記放送用データの場所をエクスプローラで開く")};
    for (int i = 0; i < 2; ++i) {
        const int top = 26 + 92 * i;
        QLabel *heading = label(page, captions[i], 12, top, 480, 16);
        Text2[i]
            = place(new QLineEdit(page), QStringLiteral("Text2(%1)").arg(i), 12, top + 18, 476, 20);
        Text2[i]->setAccessibleName(captions[i]);
        heading->setBuddy(Text2[i]);
        Command3[i]
            = browseButton(page, QStringLiteral("Command3(%1)").arg(i), captions[i], 492, top + 18);
        Command10[i] = place(new QPushButton(open[i], page), QStringLiteral("Command10(%1)").arg(i),
            12, top + 44, 300, 24);
    }
    // Below the page's own controls, where they leave room: a route of an
    // operator's open data becomes fare data and announcements here.
    auto *gtfsImport = place(new QPushButton(QStringLiteral("GTFS-JP から取り込む…"), page),
        QStringLiteral("cmdGtfsImport"), 12, 218, 300, 24);
    connect(gtfsImport, &QPushButton::clicked, this, [this] { m_app.openGtfsImport(); });
}
