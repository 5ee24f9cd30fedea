/*
 * Lays out the last page of the options dialog and keeps its controls in frmOption's members,
 * where the handlers find them. frmOption::buildWindow calls buildTicketPage after the other page
 * builders and connects this page's handlers afterwards, so values set here run none of them. The
 * date label stays blank until load fills it in. Qt parents own the controls: the check box
 * belongs to the page, the others to one of its two frames, so hiding a frame hides what it holds.
 */
#include "options/frmOption.h"

#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/OptionPlacement.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace OptionPlacement;

namespace {

// The clear button shows a cross, drawn here rather than taken from a
// symbol font that Linux desktops do not have.
QIcon crossIcon()
{
    // At a pixel ratio of 2 these 20 by 20 pixels give a drawing area of 10 by 10, so strokes from
    // 1.5 to 8.5 leave an equal margin on each side. The button's icon size of 10 matches this.
    QPixmap pixmap(QSize(20, 20));
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.4));
    p.drawLine(QPointF(1.5, 1.5), QPointF(8.5, 8.5));
    p.drawLine(QPointF(8.5, 1.5), QPointF(1.5, 8.5));
    // Painting must end before the pixmap is copied into the icon and drawn into the faded one.
    p.end();
    QIcon icon(pixmap);
    QPixmap disabled(pixmap.size());
    disabled.setDevicePixelRatio(2.0);
    disabled.fill(Qt::transparent);
    QPainter d(&disabled);
    d.setOpacity(0.4);
    d.drawPixmap(0, 0, pixmap);
    d.end();
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

} // namespace

// Page 5: the ticket preview, its plug-in and the date it prints.
void frmOption::buildTicketPage(QGroupBox *page)
{
    // The parent is the page, not a frame, so the box can still be reached while both frames are
    // hidden.
    chkUseSeiriPrev = place(new OptionCheck(QStringLiteral("整理券プレビュー機能を使用する"), page),
        QStringLiteral("chkUseSeiriPrev"), 12, 18, 300, 20);

    Frame10 = frame(
        page, QStringLiteral("整理券プラグイン設定"), QStringLiteral("Frame10"), 8, 40, 517, 162);
    const QString pluginCaption = QStringLiteral(
        "整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）：");
    QLabel *pluginLabel = label(Frame10, pluginCaption, 8, 16, 501, 16);
    txtSeiriPlgDir
        = place(new QLineEdit(Frame10), QStringLiteral("txtSeiriPlgDir"), 8, 34, 441, 20);
    txtSeiriPlgDir->setAccessibleName(QStringLiteral("整理券プラグイン"));
    pluginLabel->setBuddy(txtSeiriPlgDir);
    Command1 = browseButton(
        Frame10, QStringLiteral("Command1"), QStringLiteral("整理券プラグイン"), 453, 34);
    Command11 = place(new QPushButton(Frame10), QStringLiteral("Command11"), 483, 34, 26, 20);
    Command11->setIcon(crossIcon());
    Command11->setIconSize(QSize(10, 10));
    Command11->setAccessibleName(QStringLiteral("整理券プラグインの指定を解除"));
    Command11->setToolTip(Command11->accessibleName());

    QLabel *listLabel
        = label(Frame10, QStringLiteral("上記プラグインのプロパティ："), 8, 58, 245, 16);
    List1 = place(new QListWidget(Frame10), QStringLiteral("List1"), 8, 76, 245, 80);
    List1->setAccessibleName(listLabel->text());
    listLabel->setBuddy(List1);
    QLabel *commentLabel
        = label(Frame10, QStringLiteral("上記プラグインの特記事項："), 262, 58, 247, 16);
    txtPlginComment
        = place(new QPlainTextEdit(Frame10), QStringLiteral("txtPlginComment"), 262, 76, 247, 80);
    txtPlginComment->setReadOnly(true);
    txtPlginComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPlginComment->setAccessibleName(commentLabel->text());
    // Only Base, the background behind the text, is changed, to the same grey as the dialog's
    // window.
    QPalette grey = txtPlginComment->palette();
    grey.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    txtPlginComment->setPalette(grey);
    commentLabel->setBuddy(txtPlginComment);

    Frame7 = frame(page,
        QStringLiteral("日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）"),
        QStringLiteral("Frame7"), 8, 206, 517, 122);
    Option4[0] = place(
        new OptionChoice(
            QStringLiteral("システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）"),
            Frame7),
        QStringLiteral("Option4(0)"), 8, 16, 501, 18);
    Option4[1]
        = place(new OptionChoice(
                    QStringLiteral("システムの日付を使用（系統設定した時点の日付を保持）"), Frame7),
            QStringLiteral("Option4(1)"), 8, 36, 501, 18);
    note(Frame7,
        QStringLiteral("系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで"
                       "整理券の日付変更を行いません。"),
        28, 54, 481, 32);
    Option4[2] = place(new OptionChoice(QStringLiteral("右記の日付に固定"), Frame7),
        QStringLiteral("Option4(2)"), 8, 92, 130, 22);
    OptionChoice::makeGroup({Option4[0], Option4[1], Option4[2]});
    // -1 is the set state, and OptionValues starts its Option4 with the same choice.
    Option4[0]->setValue(-1);
    Label10 = place(new QLabel(Frame7), QStringLiteral("Label10"), 140, 92, 100, 22);
    Label10->setFrameShape(QFrame::Box);
    Label10->setAlignment(Qt::AlignCenter);
    Label10->setAccessibleName(QStringLiteral("固定する日付"));
    Command7 = place(new QPushButton(QStringLiteral("日付選択..."), Frame7),
        QStringLiteral("Command7"), 246, 91, 90, 24);

    // Both frames start hidden by hand because the check box's handler is not connected yet. Later
    // chkUseSeiriPrev_Click switches the two together.
    for (QGroupBox *f : {Frame10, Frame7}) {
        f->setEnabled(false);
        f->setVisible(false);
    }
}
