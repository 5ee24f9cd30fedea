#include "app/mdlIniIo.h"

#include "app/KirevoApp.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "options/ColourButton.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "platform/RunTimeError.h"
#include "platform/WholeFile.h"
#include "settings/IniRecords.h"
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

const QString LoadModule = QStringLiteral("mdlIniIo.LoadIni()");

void report(int code, const QString &module = {}, const QString &detail = {})
{
    MessageBox::show(nullptr, RunTimeError::message(code, module), QString(), MessageBox::Ok,
        MessageBox::NoIcon, MessageBox::NoButton, detail);
}

// The names a damaged file is kept under: .damaged, then .damaged.1, .damaged.2, ...
QString keptName(const QString &path, int n)
{
    const QString first = path + QStringLiteral(".damaged");
    return n == 0 ? first : first + u'.' + QString::number(n);
}

// The first lines of a detail text: the settings file and, when known, why it failed.
QString fileDetail(const QString &path, const QString &reason)
{
    QString detail = QStringLiteral("設定ファイル：%1")
                         .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    if (!reason.isEmpty())
        detail += QStringLiteral("\n理由：%1").arg(reason);
    return detail;
}

bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

mdlIniIo::mdlIniIo() = default;

mdlIniIo::~mdlIniIo() = default;

void mdlIniIo::setSaveFileFactory(SaveFileFactory factory)
{
    m_openSaveFile = std::move(factory);
}

QString mdlIniIo::keepDamaged(const QString &path)
{
    const SettingsLocation::Paths where = SettingsLocation::current();
    // Read from a file the exit does not write: it stays as it is.
    if (QFileInfo(where.write).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        return QStringLiteral("読み込めなかった設定ファイルはそのまま残ります：\n%1\n"
                              "設定は終了時に次のファイルへ書き込まれます：\n%2")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(where.write));

    // Moved aside at once, under a name of its own, so that nothing written
    // later can take the user's bytes.
    QString reason;
    for (int n = 0; n < MaxKeptFiles; ++n) {
        const QString kept = keptName(path, n);
        if (taken(kept))
            continue;
        QFile file(path);
        if (file.rename(kept))
            return QStringLiteral("読み込めなかった設定ファイルは次の名前で残してあります：\n%1\n"
                                  "終了時には新しい設定ファイルが書き込まれます。")
                .arg(QDir::toNativeSeparators(kept));
        reason = file.errorString();
        if (!taken(kept))
            break;
    }
    m_keepInPlace = path;
    return QStringLiteral("読み込めなかった設定ファイルを別の名前で残せませんでした（%1）：\n%2\n"
                          "このファイルは終了時にも書き換えません。")
        .arg(reason.isEmpty() ? QStringLiteral("空いている名前がありません") : reason,
            QDir::toNativeSeparators(path));
}

void mdlIniIo::LoadIni(KirevoApp &app)
{
    m_keepInPlace.clear();
    const QString path = SettingsLocation::current().read;
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return; // the first run: the built-in values stay in force
    // The file was not taken in whole: it is kept before anything can
    // replace it, and the message says which file, why, and where it went.
    auto damaged = [&](int code, const QString &reason = {}) {
        file.close();
        report(code, LoadModule, fileDetail(path, reason) + u'\n' + keepDamaged(path));
    };
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int code = RunTimeError::codeForFileError(errno, true);
        if (code != RunTimeError::FileNotFound && code != RunTimeError::BadFileName)
            damaged(code, file.errorString());
        return;
    }
    // No settings file is longer than this; what lies behind is not ours.
    const QByteArray bytes = file.read(IniRecords::MaxFileBytes);
    if (file.error() != QFileDevice::NoError) {
        damaged(RunTimeError::codeForFileError(errno, false), file.errorString());
        return;
    }
    file.close();

    const IniRecords::DecodeResult read = IniRecords::decode(bytes);
    if (!read.ok) {
        damaged(RunTimeError::InputPastEndOfFile,
            QStringLiteral("%1 バイト目からの項目の途中でファイルが終わっています"
                           "（ファイルは %2 バイト）")
                .arg(read.failedAt)
                .arg(bytes.size()));
        return;
    }
    const IniRecords::Settings &s = read.settings;

    Form1 &board = app.board();
    auto paint = [&s](M_Degit *box) {
        box->setColours(s.degit.Command8[0], s.degit.Command8[1], s.degit.Command8[2]);
    };
    // The file holds the rules of boxes 1 to 32; the boxes of a larger
    // model repeat them, box k taking those of box (k - 1) mod 32 + 1.
    for (int i = 1; i <= board.boxCount(); ++i) {
        M_Degit *box = board.Degit(i);
        const IniRecords::DegitFormat &format = s.formats[std::size_t((i - 1) % 32)];
        box->setZeroMode(format.ZeroMode);
        box->setShift(format.Shift);
        box->setFillZero(format.FillZero);
        paint(box);
        box->setValue(QStringLiteral(" "));
    }
    paint(board.TimeDegit(0));
    paint(board.TimeDegit(1));
    board.ChimeiCtl()->setBackColor(s.chimei.Command9[0]);
    board.ChimeiCtl()->setForeColor(s.chimei.Command9[1]);
    CustColors = s.custColors;

    if (const int code = app.SetOptionInfo(s)) {
        damaged(code, QStringLiteral("オプションの値に、受け付けられないものがあります"));
        return;
    }
    if (const int code = app.panel().SetCtrlDataInfo(s.ctrl)) {
        damaged(code, QStringLiteral("集中操作盤の値に、受け付けられないものがあります"));
        return;
    }
    board.SetFormInfo(s.form);
    app.SetProp();
}

bool mdlIniIo::SaveIni(KirevoApp &app, Report how)
{
    IniRecords::Settings s;
    Form1 &board = app.board();
    for (int i = 1; i <= 32; ++i) {
        const M_Degit *box = board.Degit(i);
        IniRecords::DegitFormat &format = s.formats[std::size_t(i - 1)];
        format.ZeroMode = box->ZeroMode();
        format.Shift = box->Shift();
        format.FillZero = box->FillZero();
    }
    app.GetOptionInfo(s);
    app.panel().GetCtrlDataInfo(s.ctrl);
    board.GetFormInfo(s.form);
    s.custColors = CustColors;
    const QByteArray bytes = IniRecords::encode(s);

    const QString path = SettingsLocation::current().write;
    // A damaged file that could not be moved aside is the user's only copy.
    if (!m_keepInPlace.isEmpty()
        && QFileInfo(m_keepInPlace).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return true;
    // An installed program keeps its settings in the user's folder, which
    // may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The program writes as it ends, so a named pipe with no reader is
    // reported rather than waited for.
    const WholeFile::Result written
        = WholeFile::write(path, bytes, WholeFile::PipeReader::DoNotWait, m_openSaveFile);
    if (written.ok)
        return true;
    if (how == Report::StandardError) {
        const QByteArray where
            = QFile::encodeName(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
        const QByteArray why = written.reason.toLocal8Bit();
        std::fprintf(stderr,
            "KirevoVoz4: 設定ファイルを書き込めませんでした：%s（理由：%s）"
            " (the settings file could not be written: %s: %s)\n",
            where.constData(), why.constData(), where.constData(), why.constData());
        std::fflush(stderr);
    } else {
        report(RunTimeError::codeForFileError(written.error, written.opening), QString(),
            fileDetail(path, written.reason));
    }
    return false;
}
