#include "app/mdlIniIo.h"

#include "app/IniRecords.h"
#include "app/KirevoApp.h"
#include "app/SettingsLocation.h"
#include "display/ChimeiCtl_B.h"
#include "display/Form1.h"
#include "display/M_Degit.h"
#include "fare/frmCtl.h"
#include "options/ColourButton.h"
#include "options/frmOption.h"
#include "platform/MessageBox.h"
#include "platform/RunTimeError.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

const QString LoadModule = QStringLiteral("mdlIniIo.LoadIni()");

void report(int code, const QString &module = {})
{
    MessageBox::show(nullptr, RunTimeError::message(code, module), QString(), MessageBox::Ok);
}

} // namespace

mdlIniIo::mdlIniIo() = default;

mdlIniIo::~mdlIniIo() = default;

void mdlIniIo::setSaveFileFactory(SaveFileFactory factory)
{
    m_openSaveFile = std::move(factory);
}

void mdlIniIo::LoadIni(KirevoApp &app)
{
    const QString path = SettingsLocation::current().read;
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return; // the first run: the built-in values stay in force
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int code = RunTimeError::codeForFileError(errno, true);
        if (code != RunTimeError::FileNotFound && code != RunTimeError::BadFileName)
            report(code, LoadModule);
        return;
    }
    // No settings file is longer than this; what lies behind is not ours.
    const QByteArray bytes = file.read(IniRecords::MaxFileBytes);
    if (file.error() != QFileDevice::NoError) {
        report(RunTimeError::codeForFileError(errno, false), LoadModule);
        return;
    }
    file.close();

    const IniRecords::DecodeResult read = IniRecords::decode(bytes);
    if (!read.ok) {
        report(RunTimeError::InputPastEndOfFile, LoadModule);
        return;
    }
    const IniRecords::Settings &s = read.settings;

    Form1 &board = app.board();
    auto paint = [&s](M_Degit *box) {
        box->setColours(s.degit.Command8[0], s.degit.Command8[1], s.degit.Command8[2]);
    };
    for (int i = 1; i <= 32; ++i) {
        M_Degit *box = board.Degit(i);
        const IniRecords::DegitFormat &format = s.formats[std::size_t(i - 1)];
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
        report(code, LoadModule);
        return;
    }
    if (const int code = app.panel().SetCtrlDataInfo(s.ctrl)) {
        report(code, LoadModule);
        return;
    }
    board.SetFormInfo(s.form);
    app.SetProp();
}

void mdlIniIo::SaveIni(KirevoApp &app)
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
    // An installed program keeps its settings in the user's folder, which
    // may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The program writes as it ends, so a named pipe with no reader is
    // reported rather than waited for.
    const WholeFile::Result written
        = WholeFile::write(path, bytes, WholeFile::PipeReader::DoNotWait, m_openSaveFile);
    if (!written.ok)
        report(RunTimeError::codeForFileError(written.error, written.opening));
}
